#pragma once
// Opening a database file for reading, and reading an exact stretch of it.
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace rav {

// "<path> is not a regular file": a FIFO, device, socket or folder stands
// where a database file should be.
std::string NotRegularText(const std::string& path);

// Opens Path for reading. Only a plain file is opened (a link to one
// counts as one): anything else is refused with NotRegularText, without
// waiting on it. Other failures throw InOutError with the system's message
// alone: the reader names the file in its own words.
File OpenForReading(const std::string& path, FileSystem& files = SystemFiles());

// Reads Len bytes at Offset into Out. Throws InOutError "Read past end of
// file" when the file ends first, "Disk read error" when a read fails.
void ReadExactly(File& file, int64_t offset, void* out, int64_t len);

}  // namespace rav
