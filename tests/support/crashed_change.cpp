#include "support/crashed_change.h"

#include <string>

#include "undo/journalled_change.h"

namespace rav::test {

namespace fs = std::filesystem;

fs::path WriteCrashedWithControlGedAside(const DatabaseBuilder& db, const fs::path& parent) {
  const fs::path folder = db.Write(parent);
  const fs::path image = parent / (db.FolderName() + ".crashed");
  {
    UndoJournal journal(folder.string());
    JournalledChange change(journal, ChangeKind::RestoreControlGed);
    change.Whole("control.ged", true, std::string("0 HEAD\r\n0 EOF\r\n"));
    change.Begin();
    change.SetAside("control.ged");
    fs::copy(folder, image, fs::copy_options::recursive);
  }  // the change is taken back here; the copy keeps the moment of the crash
  fs::remove_all(folder);
  fs::rename(image, folder);
  return folder;
}

}  // namespace rav::test
