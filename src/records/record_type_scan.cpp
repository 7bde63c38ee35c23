/*
 * Checks one record type of a database: finds its index, data and space files, may test which size
 * type the data fits, then walks the index entry by entry and checks each record it points at.
 * TRecordCheck does the per-record work and fills the space map, warning list, gap list and
 * maxEnd_ that the scan shares with it. The scan leaves rows for the record list, counts, and a
 * summary line sent through the held reports. OpenRecords must succeed before ScanOpened, ReScan
 * or the lookups, which all use the opened index_ and data_.
 */
#include "records/record_type_scan.h"

#include <algorithm>
#include <cstdio>

#include "definitions/db_defs.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/folder_listings.h"
#include "records/data_file.h"
#include "records/index_file.h"
#include "records/record_check.h"
#include "records/scan_state.h"
#include "records/size_types.h"

namespace rav {

namespace {

// Highest RIN the index format holds; also the base of the "left" warning.
constexpr int32_t kMaxRin = 32767;
// The longest index the reorganiser writes: the highest RIN rounded up to
// whole blocks of 128 entries.
constexpr int64_t kMaxIndexEntries = 32768;
// Taken as 100% when UsageText turns chunk counts into percentages.
constexpr int32_t kAddressableChunks = 65535;

std::string RinCaption(int32_t rin) {
  char text[16];
  // Right-aligned in five places, captions compare as strings in numeric order: "   42" sorts
  // before "  100" because a space sorts before a digit.
  std::snprintf(text, sizeof text, "%5d", rin);
  return text;
}

// Sorts Rows by caption, keeping rows of equal captions in their order.
// The first Sorted rows (the checked records, in index order) are nearly
// always in order already: then only the lost records found after them are
// sorted, and the two runs merged.
void SortByCaption(std::vector<TRecordRow>& rows, size_t sorted) {
  const auto byCaption = [](const TRecordRow& a, const TRecordRow& b) { return a.caption < b.caption; };
  const auto middle = rows.begin() + static_cast<std::ptrdiff_t>(sorted);
  // If the checked rows are out of order, a full stable sort replaces the cheaper sort-and-merge.
  if (!std::is_sorted(rows.begin(), middle, byCaption)) {
    std::stable_sort(rows.begin(), rows.end(), byCaption);
    return;
  }
  std::stable_sort(middle, rows.end(), byCaption);
  // inplace_merge is stable, so for equal captions the checked row stays ahead of a lost-record
  // row.
  std::inplace_merge(rows.begin(), middle, rows.end(), byCaption);
}

void CheckFileName(const std::string& name) {
  if (!IsPlainRecordTypeName(name)) throw InOutError("Invalid filename");
}

// Ends a scan in order whatever happens inside it.
class ScanScope {
 public:
  ScanScope(TDataFile& data, TFileImage& spare, ScanProgress* progress)
      : data_(data), spare_(spare), progress_(progress) {}
  // A copy would end the scan twice.
  ScanScope(const ScanScope&) = delete;
  ScanScope& operator=(const ScanScope&) = delete;
  ~ScanScope() {
    // Hands the data file's memory back to the scan for the next file, even when the scan threw.
    spare_ = data_.Unload();
    if (progress_) progress_->ScanEnded();
  }

 private:
  TDataFile& data_;
  TFileImage& spare_;
  ScanProgress* progress_;
};

}  // namespace

bool IsPlainRecordTypeName(const std::string& name) {
  // The literal needs its explicit length of 3, or the NUL would end the string and only the
  // slashes would be searched.
  return name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

TRecordTypeScan::TRecordTypeScan(ScanState& state, Prompter& prompter)
    : reports_(state, prompter), state_(reports_), prompter_(reports_) {}

TRecordTypeScan::~TRecordTypeScan() = default;

bool TRecordTypeScan::CheckRecords(const std::string& folder, int recType, uint8_t& scanMode, const TDBDef& defs,
                                   FolderListings* listings) {
  // ScanOpened runs only when OpenRecords succeeded.
  return OpenRecords(folder, recType, scanMode, defs, listings) && ScanOpened();
}

bool TRecordTypeScan::OpenRecords(const std::string& folder, int recType, uint8_t& scanMode, const TDBDef& defs,
                                  FolderListings* listings) {
  recType_ = recType;
  defs_ = &defs;
  const size_t slash = folder.find_last_of("/\\");
  // Keeps the trailing separator: "db/people" gives "db/"; a folder with no separator gives an
  // empty path.
  parentPath_ = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  folder_ = folder;
  name_ = defs.DefName(recType);
  try {
    CheckFileName(name_);
    // Built on every call, but used only when Listings is null.
    FolderListings once(SystemFiles());
    FindFiles(listings ? *listings : once);
    index_ = std::make_unique<TIndexFile>(indexPath_);
    // One flag per RIN from 0 to kMaxRin; AddRinInUse grows the vector for anything higher.
    rinsInUse_.assign(kMaxRin + 1, false);
    data_ = std::make_unique<TDataFile>(dataPath_, prompter_);
    if (scanMode == kScanTestSize) {
      // ScanMode is both input and output: the detected mode is passed back to the caller.
      scanMode = DetectSizeType();
      if (scanMode == kScanStop) return false;
    }
    // Taken before the scan: a record type tested after this one, but
    // scanned beside it, may stop the database's scans meanwhile.
    reScanEnabled_ = state_.ScanNotStopped();
    return true;
  } catch (const std::exception& e) {
    ReportFailure(e);
    return false;
  }
}

bool TRecordTypeScan::ScanOpened() {
  try {
    ScanRecordType();
    return true;
  } catch (const std::exception& e) {
    ReportFailure(e);
    return false;
  }
}

// A database copied from a file system that ignores letter case may name
// its files "person.dat" or "PERSON.IND"; two that differ only in case are
// an error naming both.
void TRecordTypeScan::FindFiles(FolderListings& listings) {
  indexPath_ = listings.PathOf(folder_, name_ + ".ind");
  dataPath_ = listings.PathOf(folder_, name_ + ".dat");
  spacePath_ = listings.PathOf(folder_, name_ + ".spc");
}

void TRecordTypeScan::ReportFailure(const std::exception& e) {
  prompter_.Notify(Notice{
      NoticeKind::Error,
      std::string("CheckRecords error : ") + e.what() + " in " + defs_->DefName(recType_) + " record-type", 120});
  state_.ShowSummaryLine(recType_, 0, 1, 0, "");
}

void TRecordTypeScan::ReScan() {
  if (!state_.ScanNotStopped()) {
    // A stopped database scan disables Re-scan for this sheet from now on.
    reScanEnabled_ = false;
    return;
  }
  if (!data_) return;
  try {
    ScanRecordType();
  } catch (const std::exception& e) {
    ReportFailure(e);
  }
  // The memory went back into spareImage_ when the scope ended; a re-scan frees it.
  spareImage_ = TFileImage();  // no next file to read into it
}

void TRecordTypeScan::Refresh() {
  if (data_) data_->RefreshSize();
}

bool TRecordTypeScan::RinInUse(int64_t rin) const {
  // Any RIN outside the vector, negative or beyond it, counts as not in use.
  return rin >= 0 && rin < static_cast<int64_t>(rinsInUse_.size()) && rinsInUse_[static_cast<size_t>(rin)];
}

uint16_t TRecordTypeScan::IndexEntry(int64_t rin) const { return index_->Entry(rin); }

int64_t TRecordTypeScan::IndexEntryCount() const { return index_->EntryCount(); }

uint32_t TRecordTypeScan::ReadOwnRin(int64_t pos) {
  data_->RefreshSize();
  return data_->ReadNumber(pos, 2);
}

int64_t TRecordTypeScan::DataSize() const {
  data_->RefreshSize();
  return data_->Size();
}

void TRecordTypeScan::AddRinInUse(int64_t rin) {
  if (rin >= static_cast<int64_t>(rinsInUse_.size())) rinsInUse_.resize(static_cast<size_t>(rin) + 1, false);
  rinsInUse_[static_cast<size_t>(rin)] = true;
}

uint8_t TRecordTypeScan::DetectSizeType() {
  data_->RefreshSize();
  int32_t best = 0;
  int bestType = 0;
  int32_t score = 0;
  for (int s = 0; s < kSizeTypeCount; ++s) {
    score = SampleScore(kSizeTypes[s].chunkSize);
    // A strictly greater score is needed, so on a tie the earlier size type wins.
    if (score > best) {
      best = score;
      bestType = s;
    }
  }
  // Score is the last size type's own score: when no type scored and that last one had too few
  // samples, the size type stays undecided.
  if (best == 0 && score == -1) return kScanTestSize;
  if (bestType == state_.CurrentSizeType()) return kScanOnly;
  prompter_.Notify(Notice{NoticeKind::Error,
                          "This database appears to have the wrong size-type\rit should have extension " +
                              std::string(kSizeTypes[bestType].extension),
                          0});
  return kScanStop;
}

// Up to ten index entries that point inside the data file are sampled; a hit is a record whose
// first two bytes hold the RIN that points at it. Ten samples with seven hits score 70; fewer than
// two samples give -1.
int32_t TRecordTypeScan::SampleScore(int32_t chunk) {
  curRin_ = 0;
  int32_t samples = 0, hits = 0;
  TIndexFile::Cursor entries(*index_);
  while (!entries.AtEnd() && samples < 10 && curRin_ < kMaxIndexEntries) {
    const uint16_t entry = entries.Next();
    ++curRin_;
    if (entry == kNoRecord) continue;
    const int64_t p = static_cast<int64_t>(entry) * chunk;
    if (p < data_->Size()) {
      ++samples;
      if (static_cast<int64_t>(data_->ReadNumber(p, 2)) == curRin_) ++hits;
    }
  }
  return samples >= 2 ? hits * 100 / samples : -1;
}

void TRecordTypeScan::ScanRecordType() {
  // The read-ahead is used when present; Take empties it, so only the first scan uses it and later
  // scans read into the spare image.
  data_->Load(readAhead_.Valid() ? readAhead_.Take() : std::move(spareImage_));
  const int64_t size = data_->Size();
  TIndexFile::Cursor entries(*index_);
  // Entries past the longest index belong to no record: they are not read.
  const int64_t entryCount = std::min(index_->EntryCount(), kMaxIndexEntries);
  // The maximum is in hundreds, matching one ScanStep per 100 RINs.
  if (progress_) progress_->ScanStarted(entryCount / 100);
  // Declared after ScanStarted, so ScanEnded and the unload follow every start, even when a check
  // throws.
  ScanScope scope(*data_, spareImage_, progress_);

  curRin_ = 0;
  counts_ = TScanCounts{};
  maxEnd_ = 0;
  rows_.clear();
  // Listing every record, the list holds a row per index entry and a few
  // more; room for them at once spares moving them as the list grows.
  if (showAll_) {
    const size_t expected = static_cast<size_t>(std::min<int64_t>(entryCount, kMaxRin + 1));
    // E.g. 1000 entries reserve 1000 + 62 + 16 = 1078 rows.
    rows_.reserve(expected + expected / 16 + 16);
  }
  spaceMap_.Clear();
  warnList_.Clear();
  gapList_.Clear(state_.ChunkSize());
  state_.ResetRecordStats(recType_);
  const bool expert = state_.ExpertMode();
  if (expert) gapList_.AddEnd(0);

  while (curRin_ < entryCount) {
    const uint16_t entry = entries.Next();
    ++curRin_;
    if (curRin_ % 100 == 0 && progress_) progress_->ScanStep();
    // A NoRecord entry is neither counted nor marked in use.
    if (entry != kNoRecord) CheckIndexedRecord(entry, size);
  }
  // Every index entry read marks the file's end; the list holds it once.
  if (expert && entryCount > 0) gapList_.AddStart(size);
  if (expert) {
    // Rows so far come from the index walk; FindLostRecords appends its rows after them, which is
    // the split SortByCaption relies on.
    const size_t checked = rows_.size();
    FindLostRecords();
    SortByCaption(rows_, checked);
  }
  CheckSpaceFile();
  CheckIndexLength();
  // With lastRin 32760, seven RINs remain and a warning row "7 left" is added.
  if (kMaxRin - counts_.lastRin < 10) {
    ++counts_.warnings;
    AddRecordRow(kKeyRins, std::to_string(kMaxRin - counts_.lastRin) + " left", "", -1, 0);
  }
  state_.ShowSummaryLine(recType_, counts_.records, counts_.errors, counts_.warnings, UsageText());
}

void TRecordTypeScan::CheckIndexLength() {
  // E.g. 32800 entries leave an excess of 32: the row starts at byte 65536 of the index and covers
  // 64 bytes.
  const int64_t excess = index_->EntryCount() - kMaxIndexEntries;
  if (excess <= 0) return;
  ++counts_.errors;
  AddRecordRow(kKeyRins, "too long", "beyond format", kMaxIndexEntries * 2, excess * 2);
}

void TRecordTypeScan::CheckIndexedRecord(uint16_t entry, int64_t size) {
  AddRinInUse(curRin_);
  counts_.lastRin = curRin_;
  ++counts_.records;
  const int64_t p = static_cast<int64_t>(entry) * state_.ChunkSize();
  // The first six bytes must lie inside the file; otherwise the record is still counted and its
  // RIN marked in use, but its row gets kKeyMissing and no check runs.
  if (p + 6 > size) {
    ++counts_.errors;
    AddRecordRow(kKeyMissing, "missing", "beyond EOF", p, -1);
    return;
  }
  // The check adds to the space map, lists and maxEnd_ that this scan later judges and reports.
  TRecordCheck check({state_, *defs_, *data_, spaceMap_, warnList_, gapList_, maxEnd_}, recType_);
  const TRecordVerdict v = check.CheckRecord(p, curRin_, false);
  if (v.errors > 0) ++counts_.errors;
  if (v.warnings > 0) ++counts_.warnings;
  // Clean records get a row only when listing all; otherwise one row names the first problem by
  // precedence: header, fields, error count, then warning count.
  if (v.errors == 0 && v.warnings == 0) {
    if (showAll_) AddRecordRow(p, "OK", "", p, v.length);
  } else if (!v.headerSound) {
    AddRecordRow(p, "Corrupt", "Header Errors", p, v.length);
  } else if (!v.fieldsSound) {
    AddRecordRow(p, "Corrupt", "Field Errors", p, v.length);
  } else if (v.errors > 0) {
    AddCountRow("error", v.errors, p, v.length);
  } else {
    AddCountRow("warning", v.warnings, p, v.length);
  }
}

void TRecordTypeScan::AddRecordRow(int64_t key, std::string status, std::string remarks, int64_t start, int64_t size) {
  // The RIN caption comes from curRin_, so the caller sets it before adding a RIN row.
  std::string caption = key == kKeySpace ? "space" : key == kKeyRins ? "RINs" : RinCaption(curRin_);
  rows_.push_back(TRecordRow{key, std::move(caption), std::move(status), std::move(remarks), start, size});
}

void TRecordTypeScan::AddCountRow(const char* word, int32_t n, int64_t pos, int64_t size) {
  // "1 error" for one, "3 errors" for three.
  const std::string status = n == 1 ? std::string("1 ") + word : std::to_string(n) + " " + word + "s";
  AddRecordRow(pos, status, "", pos, size);
}

std::string TRecordTypeScan::UsageText() const {
  const int32_t used = Percent(static_cast<int32_t>(maxEnd_), kAddressableChunks);
  const int32_t needed = Percent(state_.ChunksInUse(recType_), kAddressableChunks);
  // Equal percentages print once, e.g. "40%"; otherwise both, e.g. "40%/35%".
  if (used == needed) return std::to_string(used) + "%";
  return std::to_string(used) + "%/" + std::to_string(needed) + "%";
}

TFieldListing TRecordTypeScan::ShowRecord(int64_t key, int32_t rin) {
  TFieldListing listing;
  // Overwrites the scan's RIN counter; the next scan resets it before its walk.
  curRin_ = rin;
  if (key == kKeyMissing) {
    listing.title = "RIN " + std::to_string(rin) + " missing";
  } else if (key >= 0 && data_) {
    listing.title = "Text for RIN " + std::to_string(rin);
    data_->RefreshSize();
    TRecordCheck check({state_, *defs_, *data_, spaceMap_, warnList_, gapList_, maxEnd_}, recType_);
    check.CheckRecord(key, rin, true, &listing.rows);
  }
  // Shown for missing records and real positions, not for the "space" or "RINs" rows.
  listing.shown = key >= kKeyMissing;
  return listing;
}

}  // namespace rav
