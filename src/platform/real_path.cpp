/*
 * Resolves paths through std::filesystem, following every link, and turns its error codes into
 * results.
 */
#include "platform/real_path.h"

#include <filesystem>

#include "platform/errors.h"
#include "platform/path.h"

namespace rav {

namespace fs = std::filesystem;

EntryKind KindFollowingLinks(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(FileSystemPath(path), ec);
  // Any error, or nothing at the path, gives None; fs::status follows links, so a link's target
  // decides the kind.
  if (ec || !fs::exists(status)) return EntryKind::None;
  if (fs::is_directory(status)) return EntryKind::Folder;
  // Devices, pipes and sockets come out as Other.
  return fs::is_regular_file(status) ? EntryKind::File : EntryKind::Other;
}

std::string RealPath(const std::string& path) {
  std::error_code ec;
  const fs::path real = fs::canonical(FileSystemPath(path), ec);
  // The system error number goes into FileError together with the path as it was given.
  if (ec) throw FileError(ec.value(), path);
  return Utf8Path(real);
}

}  // namespace rav
