#pragma once
// Reading an exact stretch of an open file.
#include <cstdint>

namespace rav {

// Reads Len bytes at Offset into Out. Throws InOutError "Read past end of
// file" when the file ends first, "Disk read error" when a read fails.
void ReadExactly(int fd, int64_t offset, void* out, int64_t len);

}  // namespace rav
