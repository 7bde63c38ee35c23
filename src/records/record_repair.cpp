#include "records/record_repair.h"

#include <algorithm>

#include "app/database_state.h"
#include "platform/errors.h"
#include "platform/file_patch.h"
#include "records/index_file.h"

namespace rav {

namespace {

std::string Word(uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

bool Confirmed(Prompter& prompter, const std::string& text, std::vector<Button> buttons, int help) {
  const Button accept = buttons.front();
  return prompter.Ask(Question{NoticeKind::Confirmation, text, std::move(buttons), help}) == accept;
}

}  // namespace

bool TRecordRepair::Write(const std::string& path, int64_t offset, const std::string& bytes, const char* prefix) {
  try {
    PatchFile(path, offset, bytes, files_);
    return true;
  } catch (const std::exception& e) {
    prompter_.Notify(Notice{NoticeKind::Error, std::string(prefix) + e.what(), 100});
    return false;
  }
}

void TRecordRepair::MarkChanged() {
  state_.RecordsChanged = true;
  state_.Reorganised = false;
  sheet_.Refresh();
}

RepairOutcome TRecordRepair::EraseRecord(int64_t key, int32_t rin) {
  const uint16_t entry = sheet_.IndexEntry(rin);
  if (entry == kNoRecord) {
    prompter_.Notify(Notice{NoticeKind::Error, "Record already erased", 100});
    return RepairOutcome::NotDone;
  }
  if (key != kKeyMissing) view_.ShowFields(sheet_.ShowRecord(static_cast<int64_t>(entry) * state_.ChunkSize(), rin));
  if (!Confirmed(prompter_, "Erase record RIN " + std::to_string(rin) + "?\r(Note: Re-scan to update record-counts)",
                 {Button::Ok, Button::Cancel}, 55))
    return RepairOutcome::NotDone;
  view_.RemoveRow();
  const bool ok = Write(sheet_.BasePath() + ".ind", 2 * (static_cast<int64_t>(rin) - 1), Word(kNoRecord),
                        "Error in Erase Index entry: ");
  MarkChanged();
  return ok ? RepairOutcome::Written : RepairOutcome::Failed;
}

RepairOutcome TRecordRepair::UseSpareRecord(int64_t key, int32_t rin) {
  if (key < 0) return RepairOutcome::NotDone;
  const auto& rows = sheet_.Rows();
  const bool spare = std::any_of(rows.begin(), rows.end(), [&](const TRecordRow& row) {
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
  const std::string indexPath = sheet_.BasePath() + ".ind";
  const int64_t entryAt = 2 * (static_cast<int64_t>(rin) - 1);
  const uint16_t oldEntry = sheet_.IndexEntry(rin);
  bool ok = Write(indexPath, entryAt, Word(static_cast<uint16_t>(key / chunk)), "Error in Update Index entry: ");
  if (ok) {
    try {
      const std::string path = sheet_.BasePath() + ".dat";
      std::string mark = ReadFileBytesAt(path, key + 3, 1, files_);
      mark[0] = static_cast<char>(mark[0] & 0x7F);
      PatchFile(path, key + 3, mark, files_);
    } catch (const std::exception& e) {
      prompter_.Notify(
          Notice{NoticeKind::Error, std::string("Error in clear data deleted-flag entry: ") + e.what(), 100});
      // The index must not point at a record that is still marked deleted.
      try {
        PatchFile(indexPath, entryAt, Word(oldEntry), files_);
      } catch (const std::exception&) {
      }
      ok = false;
    }
  }
  MarkChanged();
  return ok ? RepairOutcome::Written : RepairOutcome::Failed;
}

}  // namespace rav
