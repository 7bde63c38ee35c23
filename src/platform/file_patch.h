#pragma once
// Changing a few bytes of a file in place, on the disk before returning.
#include <cstdint>
#include <string>

namespace rav {

// Writes Bytes at Offset and flushes them to the disk. On a failure the old
// bytes are put back as far as the file allows, and InOutError is thrown.
void PatchFile(const std::string& path, int64_t offset, const std::string& bytes);
// The bytes at Offset; throws InOutError when they cannot be read.
std::string ReadFileBytesAt(const std::string& path, int64_t offset, size_t count);

}  // namespace rav
