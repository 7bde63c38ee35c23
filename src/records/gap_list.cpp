#include "records/gap_list.h"

#include <algorithm>
#include <cstdio>

namespace rav {

void TGapList::Add(int64_t pos, char kind) {
  char text[32];
  std::snprintf(text, sizeof text, "%07lld %c", static_cast<long long>(pos), kind);
  marks_.emplace_back(text);
}

const std::vector<std::string>& TGapList::Sorted() {
  std::sort(marks_.begin(), marks_.end());
  marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
  return marks_;
}

}  // namespace rav
