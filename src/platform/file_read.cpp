/*
 * Turns file-layer failures into InOutError for the database reader: opening keeps only the
 * system's message, and a read reports fixed words.
 */
#include "platform/file_read.h"

#include "platform/errors.h"

namespace rav {

std::string NotRegularText(const std::string& path) { return path + " is not a regular file"; }

File OpenForReading(const std::string& path, FileSystem& files) {
  try {
    return files.Open(path, OpenMode::Read);
  } catch (const FileError& e) {
    throw InOutError(e.SystemMessage());
  }
}

void ReadExactly(File& file, int64_t offset, void* out, int64_t len) {
  size_t got = 0;
  try {
    got = file.ReadAt(static_cast<uint64_t>(offset), out, static_cast<size_t>(len));
  } catch (const FileError&) {
    throw InOutError("Disk read error");
  }
  // A short count means the file ended before Len bytes, since reads fall short only at the end.
  if (got != static_cast<size_t>(len)) throw InOutError(kReadPastEnd);
}

}  // namespace rav
