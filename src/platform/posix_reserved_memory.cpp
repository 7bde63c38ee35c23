/*
 * Takes memory from anonymous private mmap, which comes zeroed, and gives it back whole with
 * munmap.
 */
#include "platform/reserved_memory.h"

#include <sys/mman.h>

namespace rav {

MemoryArea ReserveMemory(size_t size) noexcept {
  void* start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // A failed mapping becomes an area with a null Start, which ReleaseMemory then skips.
  if (start == MAP_FAILED) return MemoryArea();
  return MemoryArea{start, size};
}

void ReleaseMemory(MemoryArea area) noexcept {
  if (area.Start) ::munmap(area.Start, area.Size);
}

void PreferHugePages(void* start, size_t size) noexcept {
#ifdef MADV_HUGEPAGE
  ::madvise(start, size, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace rav
