#include "records/gap_list.h"

#include <algorithm>

namespace rav {

namespace {
constexpr int64_t kSevenDigits = 10'000'000;
}

void TGapList::Add(int64_t pos, bool start) {
  if (pos >= 0 && pos < kSevenDigits) marks_.push_back(pos * 2 + (start ? 1 : 0));
}

std::vector<TGapList::Mark> TGapList::Sorted() {
  std::sort(marks_.begin(), marks_.end());
  marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
  std::vector<Mark> marks;
  marks.reserve(marks_.size());
  for (int64_t m : marks_) marks.push_back(Mark{m / 2, (m & 1) != 0});
  return marks;
}

}  // namespace rav
