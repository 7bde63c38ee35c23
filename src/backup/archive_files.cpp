/*
 * Copies, exports, deletes or trashes a single archive file through the FileSystem layer. Errors
 * become a result line, a boolean or a TrashResult, depending on what the backup frame needs.
 * ExportArchive builds its target with ExportTarget, so the path it returns is the one a caller
 * can compute beforehand.
 */
#include "backup/archive_files.h"

#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav {

std::string AddZipToBackups(const std::string& file, const std::string& backupFolder, std::string* reason,
                            FileSystem& files) {
  // Every rav::Error from the copy is caught, so the caller always gets one of the two result
  // lines; Reason is filled only when a pointer is given.
  try {
    CopyFileReplacing(files, file, JoinPath(backupFolder, LastComponent(file)));
    return kZipAdded;
  } catch (const Error& e) {
    if (reason) *reason = e.what();
    return kZipFailed;
  }
}

std::string ExportTarget(const std::string& archive, const std::string& folder) {
  return JoinPath(folder, LastComponent(archive));
}

std::string ExportArchive(const std::string& archive, const std::string& folder, FileSystem& files) {
  const std::string target = ExportTarget(archive, folder);
  CopyFileReplacing(files, archive, target);
  return target;
}

bool DeleteArchive(const std::string& path, FileSystem& files) {
  try {
    const EntryKind kind = files.KindOf(path);
    // A missing path or a folder is refused without touching the disk; any other kind of entry is
    // removed.
    if (kind == EntryKind::None || kind == EntryKind::Folder) return false;
    files.Remove(path);
    return true;
  } catch (const Error&) {
    return false;
  }
}

TrashResult TrashArchive(const std::string& path, FileSystem& files, TrashPlaces& places) {
  if (files.KindOf(path) != EntryKind::File) return {false, "", path + " is no plain file"};
  return MoveToTrash(path, files, places);
}

std::string TrashedText(const std::string& archive, const std::string& trashedAs) {
  return LastComponent(archive) + " was moved to the trash: " + trashedAs;
}

std::string NoTrashText(const std::string& archive, const std::string& reason) {
  return LastComponent(archive) + " cannot be moved to the trash (" + reason + ").\rDelete it for good?";
}

}  // namespace rav
