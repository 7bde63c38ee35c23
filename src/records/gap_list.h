#pragma once
// Marks of byte positions in a data file between which lost records may
// lie: an end mark where a checked record's fields end (rounded up to its
// chunk), a start mark 6 bytes into each checked record and at the file's
// end. They are walked in the order of their texts "%7.7d e" / "%7.7d s"
// without duplicates: by position, an end mark before a start mark at the
// same position. A position of eight or more digits makes a text whose
// ninth character is no kind letter, so such a mark never takes part.
//
// Nearly every mark falls on a chunk boundary (an end) or 6 bytes past one
// (a start), so those are kept as flags per chunk: a scan adds two marks for
// each of up to 65535 records, and flags need neither sorting nor much
// memory. Any other mark is kept aside and merged in when walking.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rav {

class TGapList {
 public:
  struct Mark {
    int64_t pos;
    bool start;
  };

  // Forgets every mark; later marks are laid out by ChunkSize.
  void Clear(int64_t chunkSize);
  void AddEnd(int64_t pos) { Add(pos, false); }
  void AddStart(int64_t pos) { Add(pos, true); }

  // Visits the marks in walking order, each once.
  template <typename Visit>
  void Walk(Visit&& visit) {
    SortOthers();
    size_t other = 0;
    for (int64_t c = 0; c < static_cast<int64_t>(flags_.size()); ++c) {
      const int64_t base = c * chunk_;
      if (flags_[c] & kEnd) {
        other = WalkOthersBefore(base * 2, other, visit);
        visit(Mark{base, false});
      }
      if (flags_[c] & kStart) {
        other = WalkOthersBefore((base + kStartOffset) * 2 + 1, other, visit);
        visit(Mark{base + kStartOffset, true});
      }
    }
    WalkOthersBefore(INT64_MAX, other, visit);
  }

 private:
  static constexpr uint8_t kEnd = 1;
  static constexpr uint8_t kStart = 2;
  static constexpr int64_t kStartOffset = 6;

  void Add(int64_t pos, bool start);
  void SortOthers();
  // Visits the kept-aside marks from index From whose keys (position * 2 +
  // 1 for a start) are below Key; returns the index of the first one left.
  template <typename Visit>
  size_t WalkOthersBefore(int64_t key, size_t from, Visit& visit) const {
    while (from < others_.size() && others_[from] < key) {
      visit(Mark{others_[from] / 2, (others_[from] & 1) != 0});
      ++from;
    }
    return from;
  }

  int64_t chunk_ = 1;
  std::vector<uint8_t> flags_;   // per chunk: kEnd and/or kStart
  std::vector<int64_t> others_;  // position * 2 + (start ? 1 : 0)
};

}  // namespace rav
