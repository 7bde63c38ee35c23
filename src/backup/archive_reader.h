#pragma once
// An archive opened for reading through the file layer: the archive
// library reads the file through a handle of its own, a stretch at a time,
// however large the archive is.
#include <zip.h>

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace rav {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// Opens the archive at Path. Throws FileError when the file cannot be
// opened, ArchiveError with the archive library's message when it is no
// readable archive.
ArchivePtr OpenArchive(FileSystem& files, const std::string& path);

}  // namespace rav
