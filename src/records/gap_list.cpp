/*
 * Records each gap mark either as a flag on its chunk or, off that grid, as a key kept aside and
 * sorted only when walked.
 */
#include "records/gap_list.h"

#include <algorithm>

namespace rav {

namespace {
constexpr int64_t kSevenDigits = 10'000'000;
}

void TGapList::Clear(int64_t chunkSize) {
  // A chunk of 6 or less becomes 1, and Add then keeps every mark aside.
  chunk_ = chunkSize > kStartOffset ? chunkSize : 1;
  flags_.clear();
  others_.clear();
}

void TGapList::Add(int64_t pos, bool start) {
  if (pos < 0 || pos >= kSevenDigits) return;
  const int64_t offset = start ? kStartOffset : 0;
  if (chunk_ > kStartOffset && pos % chunk_ == offset) {
    const size_t c = static_cast<size_t>(pos / chunk_);
    if (c >= flags_.size()) flags_.resize(std::max(c + 1, flags_.size() * 2), 0);
    flags_[c] |= start ? kStart : kEnd;
  } else {
    // With chunk 64, start 134 (134 % 64 = 6) flags chunk 2, but start 130 is kept aside as key
    // 261; an end sorts before a start at the same position.
    others_.push_back(pos * 2 + (start ? 1 : 0));
  }
}

void TGapList::SortOthers() {
  std::sort(others_.begin(), others_.end());
  // Duplicates are dropped so each mark is walked once.
  others_.erase(std::unique(others_.begin(), others_.end()), others_.end());
}

}  // namespace rav
