#pragma once
// Which chunks of a data file something has claimed during one scan, and
// the records that met chunks already claimed.
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace rav {

inline constexpr int64_t kSpaceMapChunks = 65536;

class TSpaceMap {
 public:
  TSpaceMap() : bits_(std::make_unique<std::bitset<kSpaceMapChunks>>()) {}
  void Clear() { bits_->reset(); }
  // Claims Count chunks from Start; Clashes counts those already claimed.
  // Throws Error naming the chunk when the run goes beyond the map.
  bool Mark(int64_t start, int64_t count, int32_t& clashes);
  int32_t CountUnmarked(int64_t n) const;

 private:
  std::unique_ptr<std::bitset<kSpaceMapChunks>> bits_;
};

struct TWarnRec {
  int32_t Rin;
  int64_t Pos;
  int32_t Clashes;
};

class TWarnList {
 public:
  void Clear() { items_.clear(); }
  void Add(int32_t rin, int64_t pos, int32_t clashes) { items_.push_back(TWarnRec{rin, pos, clashes}); }
  // The first note for Rin, in the order the notes were added.
  const TWarnRec* Find(int32_t rin) const;

 private:
  std::vector<TWarnRec> items_;
};

}  // namespace rav
