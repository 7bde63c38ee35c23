/*
 * Claims chunks in the scan's bitmap, counts those left unclaimed, and finds the first clash note
 * for a RIN.
 */
#include "records/space_map.h"

#include <string>

#include "platform/errors.h"

namespace rav {

bool TSpaceMap::Mark(int64_t start, int64_t count, int32_t& clashes) {
  clashes = 0;
  // Every chunk of the run is claimed even after a clash: Mark(10, 3) with chunk 11 already
  // claimed claims 10 and 12, sets Clashes to 1 and returns false.
  for (int64_t chunk = start; chunk < start + count; ++chunk) {
    if (chunk < 0 || chunk >= kSpaceMapChunks)
      throw Error("chunk " + std::to_string(chunk) + " lies beyond the space map (chunks 0 to 65535)");
    if (bits_->test(static_cast<size_t>(chunk)))
      ++clashes;
    else
      bits_->set(static_cast<size_t>(chunk));
  }
  return clashes == 0;
}

int32_t TSpaceMap::CountUnmarked(int64_t n) const {
  int32_t unmarked = 0;
  // Chunks past the map are not counted, so an N above 65536 counts like 65536.
  const int64_t end = std::min(n, kSpaceMapChunks);
  for (int64_t chunk = 0; chunk < end; ++chunk)
    if (!bits_->test(static_cast<size_t>(chunk))) ++unmarked;
  return unmarked;
}

const TWarnRec* TWarnList::Find(int32_t rin) const {
  for (const TWarnRec& item : items_)
    if (item.Rin == rin) return &item;
  return nullptr;
}

}  // namespace rav
