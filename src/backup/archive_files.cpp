#include "backup/archive_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "backup/file_copy.h"
#include "backup/folder_entries.h"
#include "platform/errors.h"

namespace rav {

std::string AddZipToBackups(const std::string& file, const std::string& backupFolder, std::string* reason) {
  try {
    CopyFileReplacing(file, JoinPath(backupFolder, LastComponent(file)));
    return kZipAdded;
  } catch (const Error& e) {
    if (reason) *reason = e.what();
    return kZipFailed;
  }
}

std::string ExportTarget(const std::string& archive, const std::string& folder) {
  return JoinPath(folder, LastComponent(archive));
}

std::string ExportArchive(const std::string& archive, const std::string& folder) {
  const std::string target = ExportTarget(archive, folder);
  CopyFileReplacing(archive, target);
  return target;
}

bool DeleteArchive(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

}  // namespace rav
