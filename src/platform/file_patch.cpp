#include "platform/file_patch.h"

#include "platform/errors.h"

namespace rav {

namespace {

std::string ReadAt(File& file, int64_t offset, size_t count) {
  std::string bytes(count, '\0');
  file.ReadExactlyAt(static_cast<uint64_t>(offset), bytes.data(), count);
  return bytes;
}

}  // namespace

std::string ReadFileBytesAt(const std::string& path, int64_t offset, size_t count, FileSystem& files) {
  File file = files.Open(path, OpenMode::Read);
  return ReadAt(file, offset, count);
}

void PatchFile(const std::string& path, int64_t offset, const std::string& bytes, FileSystem& files) {
  File file = files.Open(path, OpenMode::ReadWrite);
  // Only bytes that are there are changed: a patch never grows the file.
  const std::string old = ReadAt(file, offset, bytes.size());
  try {
    file.WriteAt(static_cast<uint64_t>(offset), bytes);
    file.Flush();
    file.Close();
  } catch (const FileError&) {
    try {
      if (!file.IsOpen()) file = files.Open(path, OpenMode::ReadWrite);
      file.WriteAt(static_cast<uint64_t>(offset), old);
      file.Flush();
    } catch (const FileError&) {
      // The first failure is the one to tell.
    }
    throw;
  }
}

}  // namespace rav
