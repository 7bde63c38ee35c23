#include <windows.h>

#include "platform/reserved_memory.h"

namespace rav {

MemoryArea ReserveMemory(size_t size) noexcept {
  void* start = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!start) return MemoryArea();
  return MemoryArea{start, size};
}

void ReleaseMemory(MemoryArea area) noexcept {
  if (area.Start) ::VirtualFree(area.Start, 0, MEM_RELEASE);
}

// Large pages need a privilege an ordinary user does not hold.
void PreferHugePages(void*, size_t) noexcept {}

}  // namespace rav
