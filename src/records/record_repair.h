#pragma once
// Repairs of one RIN from its record-type sheet: erasing the RIN (its index
// entry becomes NoRecord; the record's bytes stay where the lost-record
// search will find them) or pointing the RIN at a spare copy of its record.
// Each writes single index entries and bytes in place.
#include <cstdint>

#include "platform/file_system.h"
#include "records/record_type_scan.h"

namespace rav {

class Prompter;

// What the sheet shows while a repair asks and writes.
class RepairView {
 public:
  virtual ~RepairView() = default;
  // The record's fields, shown before the erase question.
  virtual void ShowFields(const TFieldListing& /*listing*/) {}
  // The selected row goes (the field list is hidden with it).
  virtual void RemoveRow() {}
};

enum class RepairOutcome {
  NotDone,  // refused, answered No/Cancel, or nothing to do
  Written,  // the files were changed
  Failed,   // a write failed and was reported
};

class TRecordRepair {
 public:
  // Each repair is recorded in the database's undo journal, and written
  // whole or not at all.
  TRecordRepair(TRecordTypeScan& sheet, ScanState& state, Prompter& prompter, RepairView& view,
                FileSystem& files = SystemFiles())
      : sheet_(sheet), state_(state), prompter_(prompter), view_(view), files_(files) {}

  // Erases Rin; Key is the row's key (the record's position, or -1 for a
  // record beyond the end of the data file).
  RepairOutcome EraseRecord(int64_t key, int32_t rin);
  // Points Rin at the spare copy at Key and clears the copy's deleted mark.
  // Key must be a "spare" row of the sheet's last scan.
  RepairOutcome UseSpareRecord(int64_t key, int32_t rin);

 private:
  std::string DatabaseFolder() const;
  void MarkChanged();

  TRecordTypeScan& sheet_;
  ScanState& state_;
  Prompter& prompter_;
  RepairView& view_;
  FileSystem& files_;
};

}  // namespace rav
