#pragma once
// Getting written bytes onto the disk before the program says it is done.
#include <cstdio>
#include <string>

namespace rav {

// Flushes the stream's buffers and the file's data to the disk.
bool FlushFile(std::FILE* file);
// Flushes a folder's entries (after renames inside it).
bool FlushFolder(const std::string& folder);

}  // namespace rav
