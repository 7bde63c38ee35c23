#pragma once
// Changing a few bytes of a file in place, on the disk before returning.
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace rav {

// Writes Bytes at Offset and flushes them to the disk. On a failure the old
// bytes are put back as far as the file allows, and FileError is thrown.
void PatchFile(const std::string& path, int64_t offset, const std::string& bytes, FileSystem& files = SystemFiles());
// The bytes at Offset; throws InOutError when they cannot be read.
std::string ReadFileBytesAt(const std::string& path, int64_t offset, size_t count, FileSystem& files = SystemFiles());

}  // namespace rav
