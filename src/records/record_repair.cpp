/*
 * Carries out the two RIN repairs offered on a record-type sheet: erasing a RIN's index entry, or
 * pointing it at a spare copy found by the last scan. Each checks the index entry as the file
 * holds it now, asks through the Prompter, takes the row out of the view and then writes through a
 * JournalledChange in the database's undo journal. The order there is fixed: patches registered,
 * Begin, each patch applied by its number, Finish. Whether the write succeeded or not, MarkChanged
 * tells the scan state that records were repaired and refreshes the sheet's data size.
 */
#include "records/record_repair.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/path.h"
#include "platform/prompter.h"
#include "records/index_file.h"
#include "records/scan_state.h"
#include "undo/journalled_change.h"

namespace rav {

namespace {

// Two bytes, low byte first, the form an index entry is patched in: 0x1234 gives the bytes 0x34
// then 0x12.
std::string Word(uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

bool Confirmed(Prompter& prompter, const std::string& text, std::vector<Button> buttons, int help) {
  // The first button counts as the accepting answer; it is copied before the buttons are moved
  // into the question.
  const Button accept = buttons.front();
  return prompter.Ask(Question{NoticeKind::Confirmation, text, std::move(buttons), help}) == accept;
}

}  // namespace

std::string TRecordRepair::DatabaseFolder() const { return sheet_.Folder(); }

void TRecordRepair::MarkChanged() {
  state_.RecordsRepaired();
  sheet_.Refresh();
}

RepairOutcome TRecordRepair::EraseRecord(int64_t key, int32_t rin) {
  // Read from the index file, not the scan's rows, so a RIN erased since the scan is refused here.
  const uint16_t entry = sheet_.IndexEntry(rin);
  if (entry == kNoRecord) {
    prompter_.Notify(Notice{NoticeKind::Error, "Record already erased", 100});
    return RepairOutcome::NotDone;
  }
  // A kKeyMissing row has no bytes inside the data file to show; for others the record sits at
  // entry times chunk size, e.g. entry 5 with 16-byte chunks is byte 80.
  if (key != kKeyMissing) view_.ShowFields(sheet_.ShowRecord(static_cast<int64_t>(entry) * state_.ChunkSize(), rin));
  if (!Confirmed(prompter_, "Erase record RIN " + std::to_string(rin) + "?\r(Note: Re-scan to update record-counts)",
                 {Button::Ok, Button::Cancel}, 55))
    return RepairOutcome::NotDone;
  // The row leaves the view before writing, so it is gone even when the write then fails.
  view_.RemoveRow();
  bool ok = true;
  try {
    UndoJournal journal(DatabaseFolder(), files_);
    JournalledChange change(journal, ChangeKind::Erase, sheet_.Name(), rin);
    // Entries are two bytes each, so RIN n sits at byte 2*(n-1): RIN 1 at 0, RIN 3 at 4.
    change.Patch(LastComponent(sheet_.IndexPath()), 2 * (static_cast<uint64_t>(rin) - 1), Word(kNoRecord));
    change.Begin();
    change.ApplyPatch(0);
    change.Finish();
  } catch (const std::exception& e) {
    prompter_.Notify(Notice{NoticeKind::Error, std::string("Error in Erase Index entry: ") + e.what(), 100});
    ok = false;
  }
  // Runs after a failure too, so the sheet re-reads the data size in either case.
  MarkChanged();
  return ok ? RepairOutcome::Written : RepairOutcome::Failed;
}

RepairOutcome TRecordRepair::UseSpareRecord(int64_t key, int32_t rin) {
  // Negative keys are the kKey rows, which name no position in the data file.
  if (key < 0) return RepairOutcome::NotDone;
  const auto& rows = sheet_.Rows();
  const bool spare = std::any_of(rows.begin(), rows.end(), [&](const TRecordRow& row) {
    // The caption is the "%5d" RIN; atoi skips its leading spaces, so "   42" matches RIN 42.
    return row.key == key && row.status == "spare" && std::atoi(row.caption.c_str()) == rin;
  });
  const int64_t chunk = state_.ChunkSize();
  // Only a copy the lost-record search found may take an index entry: any
  // other position could point the RIN into the middle of another record.
  if (!spare || key % chunk != 0 || key / chunk >= kNoRecord) {
    prompter_.Notify(Notice{NoticeKind::Error, "No spare record at position " + std::to_string(key), 0});
    return RepairOutcome::NotDone;
  }
  if (!Confirmed(prompter_, "Use spare record, Rin " + std::to_string(rin) + "?\r(Note: Re-scan to update display)",
                 {Button::Ok, Button::Cancel}, 0))
    return RepairOutcome::NotDone;
  if (sheet_.IndexEntry(rin) != kNoRecord &&
      !Confirmed(prompter_, "Replace existing record, Rin " + std::to_string(rin) + "?", {Button::Yes, Button::No}, 0))
    return RepairOutcome::NotDone;
  view_.RemoveRow();
  // The index entry and the deleted mark change together or not at all: a
  // RIN pointed at a copy still marked deleted would be a new fault.
  const char* prefix = "Error in Update Index entry: ";
  bool ok = true;
  try {
    UndoJournal journal(DatabaseFolder(), files_);
    JournalledChange change(journal, ChangeKind::UseSpare, sheet_.Name(), rin);
    const std::string index = LastComponent(sheet_.IndexPath());
    // The entry stores the chunk number: with 16-byte chunks a key of 160 becomes entry 10.
    change.Patch(index, 2 * (static_cast<uint64_t>(rin) - 1), Word(static_cast<uint16_t>(key / chunk)));
    prefix = "Error in clear data deleted-flag entry: ";
    // The deleted mark is the top bit of byte 3 of the record header; masking with 0x7F clears it
    // and keeps the other bits, e.g. 0x85 becomes 0x05.
    const uint64_t markAt = static_cast<uint64_t>(key) + 3;
    char mark = 0;
    // The byte is read from the file as it is now rather than from the scan, so only bit 7
    // changes.
    files_.Open(sheet_.DataPath(), OpenMode::Read).ReadExactlyAt(markAt, &mark, 1);
    change.Patch(LastComponent(sheet_.DataPath()), markAt, std::string(1, static_cast<char>(mark & 0x7F)));
    prefix = "Error in Update Index entry: ";
    change.Begin();
    change.ApplyPatch(0);
    // Prefix is switched before each step so the notice names the patch that threw.
    prefix = "Error in clear data deleted-flag entry: ";
    change.ApplyPatch(1);
    change.Finish();
  } catch (const std::exception& e) {
    prompter_.Notify(Notice{NoticeKind::Error, std::string(prefix) + e.what(), 100});
    ok = false;
  }
  MarkChanged();
  return ok ? RepairOutcome::Written : RepairOutcome::Failed;
}

}  // namespace rav
