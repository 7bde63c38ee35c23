/*
 * Finds the previous-version folder of a database under whatever letter case it has on the disk,
 * and lists the record-type names from the definitions.
 */
#include "maintenance/rebuild_files.h"

#include "app/rec_data.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav {

std::string PrevFolderOf(FileSystem& files, const std::string& dbFolder) {
  const std::string folder = JoinPath(dbFolder, FindName(files, dbFolder, kPrevFolderName).value_or(kPrevFolderName));
  const EntryKind kind = files.KindOf(folder);
  // An absent entry is accepted, so the path can still be created later.
  if (kind != EntryKind::None && kind != EntryKind::Folder) throw InOutError(folder + " is not a folder");
  return folder;
}

std::vector<std::string> RecordTypeNames(const TDBDef& defs) {
  std::vector<std::string> names;
  for (int i = 0; i < kMaxRecordTypes; ++i) {
    std::string name = defs.DefName(i);
    // Stops at the first empty name, so names after a gap are left out.
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace rav
