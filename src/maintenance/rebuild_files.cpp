#include "maintenance/rebuild_files.h"

#include <filesystem>

#include "app/rec_data.h"
#include "platform/errors.h"
#include "platform/file_actions.h"

namespace rav {

std::string FolderFile(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || last == static_cast<char>(std::filesystem::path::preferred_separator)) return folder + name;
  return folder + static_cast<char>(std::filesystem::path::preferred_separator) + name;
}

std::string PrevFolderOf(FileSystem& files, const std::string& dbFolder) {
  const std::string folder = FolderFile(dbFolder, FindName(files, dbFolder, kPrevFolderName).value_or(kPrevFolderName));
  const EntryKind kind = files.KindOf(folder);
  if (kind != EntryKind::None && kind != EntryKind::Folder) throw InOutError(folder + " is not a folder");
  return folder;
}

std::vector<std::string> RecordTypeNames(const TDBDef& defs) {
  std::vector<std::string> names;
  for (int i = 0; i < kMaxRecordTypes; ++i) {
    std::string name = defs.DefName(i);
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace rav
