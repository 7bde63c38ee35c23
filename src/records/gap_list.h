#pragma once
// Marks of byte positions in a data file between which lost records may
// lie: an end mark where a checked record's fields end (rounded up to its
// chunk), a start mark 6 bytes into each checked record and at the file's
// end. They are walked in the order of their texts "%7.7d e" / "%7.7d s"
// without duplicates: by position, an end mark before a start mark at the
// same position. A position of eight or more digits makes a text whose
// ninth character is no kind letter, so such a mark never takes part.
#include <cstdint>
#include <vector>

namespace rav {

class TGapList {
 public:
  struct Mark {
    int64_t pos;
    bool start;
  };

  void Clear() { marks_.clear(); }
  void AddEnd(int64_t pos) { Add(pos, false); }
  void AddStart(int64_t pos) { Add(pos, true); }
  // The marks in walking order, each once.
  std::vector<Mark> Sorted();

 private:
  void Add(int64_t pos, bool start);
  std::vector<int64_t> marks_;  // position * 2 + (start ? 1 : 0)
};

}  // namespace rav
