#pragma once
// Large buffers taken straight from the system rather than from the heap:
// they come back to the system whole when released, and they can be laid
// on huge pages.
#include <cstddef>

namespace rav {

struct MemoryArea {
  void* Start = nullptr;
  size_t Size = 0;
};

// Size bytes of zeroed, readable and writable memory; an empty area when
// the system has none to give.
MemoryArea ReserveMemory(size_t size) noexcept;

// Gives an area from ReserveMemory back.
void ReleaseMemory(MemoryArea area) noexcept;

// Asks for Size bytes at Start (within a reserved area) to be laid on huge
// pages, which spare address translations when the bytes are read through;
// a system without them ignores the request.
void PreferHugePages(void* start, size_t size) noexcept;

}  // namespace rav
