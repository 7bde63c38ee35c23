#pragma once
// What the check, the lost-record search and the repairs of one record type
// need of the open database, and what they tell it back. The database state
// of the program implements it; the record types know nothing more of it.
#include <cstdint>
#include <string>

namespace rav {

// How the record types of a database are scanned: the scan alone, the scan
// after testing whether the files fit the size type, or no more scans (the
// files fit another size type).
inline constexpr uint8_t kScanOnly = 0;
inline constexpr uint8_t kScanTestSize = 1;
inline constexpr uint8_t kScanStop = 2;

// Part of Whole in whole percent, rounded half up (Whole > 0).
inline int32_t Percent(int32_t part, int32_t whole) {
  return static_cast<int32_t>((static_cast<int64_t>(part) * 100 + whole / 2) / whole);
}

class ScanState {
 public:
  virtual ~ScanState() = default;

  // The index of the database's size type, and its chunk size in bytes.
  virtual int32_t CurrentSizeType() const = 0;
  virtual int32_t ChunkSize() const = 0;
  // Expert mode lists more columns, tests the size type and searches for
  // lost records.
  virtual bool ExpertMode() const = 0;
  // False once the database's scan was stopped for the wrong size type.
  virtual bool ScanNotStopped() const = 0;

  // The record statistics of a record type, cleared before its scan and
  // added to record by record.
  virtual void ResetRecordStats(int recType) = 0;
  virtual void AddRecordStats(int recType, int32_t length) = 0;
  // The chunks the record type's records take at the database's size type.
  virtual int32_t ChunksInUse(int recType) const = 0;

  // The record type's line of the summary, with the usage note.
  virtual void ShowSummaryLine(int recType, int32_t records, int32_t errors, int32_t warnings,
                               const std::string& note) = 0;
  // The record type has no space file: only Reorganise makes one.
  virtual void SpaceFileMissing() = 0;
  // A repair changed the record type's files.
  virtual void RecordsRepaired() = 0;

 protected:
  ScanState() = default;
  ScanState(const ScanState&) = default;
  ScanState& operator=(const ScanState&) = default;
  ScanState(ScanState&&) = default;
  ScanState& operator=(ScanState&&) = default;
};

}  // namespace rav
