#pragma once
// Marks of byte positions in a data file between which lost records may
// lie: an end mark where a checked record's fields end (rounded up to its
// chunk), a start mark 6 bytes into each checked record and at the file's
// end. Kept as the texts "%7.7d e" / "%7.7d s" in text order, without
// duplicates, so that the search walks them exactly in that order.
#include <cstdint>
#include <string>
#include <vector>

namespace rav {

class TGapList {
 public:
  void Clear() { marks_.clear(); }
  void AddEnd(int64_t pos) { Add(pos, 'e'); }
  void AddStart(int64_t pos) { Add(pos, 's'); }
  // The marks in text order, each once.
  const std::vector<std::string>& Sorted();

 private:
  void Add(int64_t pos, char kind);
  std::vector<std::string> marks_;
};

}  // namespace rav
