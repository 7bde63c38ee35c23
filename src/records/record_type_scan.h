#pragma once
// The check of one record type: opens its index and data files, may test
// whether they fit the database's size type, walks the index RIN by RIN,
// checks every record, searches the gaps for lost records (Expert mode) and
// judges the space file. The record list and the counts it leaves are what
// the record-type sheet shows; the summary line goes to the database state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/file_image.h"
#include "records/gap_list.h"
#include "records/held_scan_reports.h"
#include "records/rows.h"
#include "records/space_map.h"

namespace rav {

class FolderListings;
class ScanState;
class TDBDef;
class TDataFile;
class TIndexFile;
class Prompter;

// Told about a scan's progress: the bar steps once per 100 RINs.
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  virtual void ScanStarted(int64_t /*maximum*/) {}
  virtual void ScanStep() {}
  virtual void ScanEnded() {}
};

struct TScanCounts {
  int32_t records = 0;
  int32_t lastRin = 0;
  int32_t errors = 0;
  int32_t warnings = 0;
};

struct TFieldListing {
  std::string title;  // caption of the field list's text column
  std::vector<TFieldRow> rows;
  bool shown = false;  // the field list is shown for this row
};

class TRecordTypeScan {
 public:
  TRecordTypeScan(ScanState& state, Prompter& prompter);
  ~TRecordTypeScan();
  // Repairs and the opening of a database hold on to the one scan of a
  // record type, which keeps its files open: it is neither copied nor moved.
  TRecordTypeScan(const TRecordTypeScan&) = delete;
  TRecordTypeScan& operator=(const TRecordTypeScan&) = delete;

  void SetProgress(ScanProgress* progress) { progress_ = progress; }
  void SetShowAll(bool showAll) { showAll_ = showAll; }
  // The data file as read in the background, for the first scan to use.
  void SetReadAhead(TReadAhead readAhead) { readAhead_ = std::move(readAhead); }
  // The memory the last scan held its data file in, for the next file.
  TFileImage TakeSpareImage() { return std::move(spareImage_); }
  // Memory a scan without a read-ahead reads its data file into.
  void SetSpareImage(TFileImage image) { spareImage_ = std::move(image); }
  // From HoldReports on, the notices and the summary line of the scans are
  // kept until TellHeldReports passes them on (a scan on a worker thread).
  void HoldReports() { reports_.Hold(); }
  void TellHeldReports() { reports_.Release(); }
  bool ShowAll() const { return showAll_; }

  // Opens and scans the record type; false when the database has the wrong
  // size type or an error was reported (the sheet is then dropped).
  // Its files are looked up in Listings when given (one listing of the
  // folder for every record type), else in a listing of its own.
  bool CheckRecords(const std::string& folder, int recType, uint8_t& scanMode, const TDBDef& defs,
                    FolderListings* listings = nullptr);
  // CheckRecords in two steps, so that the size type can be settled record
  // type by record type before the scans run side by side: OpenRecords
  // opens the files and, with ScanMode kScanTestSize, tests the size type
  // (a few numbers read); ScanOpened then scans what OpenRecords opened.
  // Each is false where CheckRecords would be.
  bool OpenRecords(const std::string& folder, int recType, uint8_t& scanMode, const TDBDef& defs,
                   FolderListings* listings = nullptr);
  bool ScanOpened();
  // Scans again from scratch (Re-scan, a change of what the list shows).
  // An error ends it in order with the "CheckRecords error" notice.
  void ReScan();
  // Whether Re-scan may run: the database's scan was not stopped.
  bool ReScanEnabled() const { return reScanEnabled_; }

  // The field list for the record-list row Key with the RIN of its caption.
  TFieldListing ShowRecord(int64_t key, int32_t rin);
  // Re-reads the files after they were changed on disk (a repair).
  void Refresh();

  const std::vector<TRecordRow>& Rows() const { return rows_; }
  const TScanCounts& Counts() const { return counts_; }
  std::string UsageText() const;
  int RecType() const { return recType_; }
  const std::string& ParentPath() const { return parentPath_; }
  // The database folder and the record type's files as named on the disk,
  // whatever their letter case (the plain names when a file is missing).
  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return name_; }
  const std::string& IndexPath() const { return indexPath_; }
  const std::string& DataPath() const { return dataPath_; }
  const std::string& SpacePath() const { return spacePath_; }
  bool RinInUse(int64_t rin) const;
  // The index entry of Rin as the file holds it now.
  uint16_t IndexEntry(int64_t rin) const;
  int64_t IndexEntryCount() const;
  // The RIN stored in the header of the record at Pos.
  uint32_t ReadOwnRin(int64_t pos);
  // The data file's size as it is now.
  int64_t DataSize() const;

 private:
  void ScanRecordType();
  uint8_t DetectSizeType();
  int32_t SampleScore(int32_t chunk);
  void CheckIndexedRecord(uint16_t entry, int64_t size);
  void CheckSpaceFile();
  // An index longer than the format allows: the entries beyond are damage.
  void CheckIndexLength();
  void FindLostRecords();
  void ScanGap(int64_t start, int64_t len);
  void AddRecordRow(int64_t key, std::string status, std::string remarks, int64_t start, int64_t size);
  void AddCountRow(const char* word, int32_t n, int64_t pos, int64_t size);
  void FindFiles(FolderListings& listings);
  void ReportFailure(const std::exception& e);
  void AddRinInUse(int64_t rin);

  HeldScanReports reports_;
  ScanState& state_;
  Prompter& prompter_;
  const TDBDef* defs_ = nullptr;
  int recType_ = 0;
  std::string parentPath_;
  std::string folder_;
  std::string name_;
  std::string indexPath_;
  std::string dataPath_;
  std::string spacePath_;
  std::unique_ptr<TIndexFile> index_;
  std::unique_ptr<TDataFile> data_;
  std::vector<bool> rinsInUse_;
  int32_t curRin_ = 0;
  int64_t maxEnd_ = 0;
  bool showAll_ = false;
  bool reScanEnabled_ = true;
  TSpaceMap spaceMap_;
  TWarnList warnList_;
  TGapList gapList_;
  std::vector<TRecordRow> rows_;
  TScanCounts counts_;
  ScanProgress* progress_ = nullptr;
  TReadAhead readAhead_;
  TFileImage spareImage_;
};

// Whether a record type called Name names files inside its database's
// folder, as it must to be opened.
bool IsPlainRecordTypeName(const std::string& name);

}  // namespace rav
