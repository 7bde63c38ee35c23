#include "records/gap_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace rav {
namespace {

using Key = int64_t;  // position * 2 + (start ? 1 : 0): the walking order

std::vector<Key> Walked(TGapList& list) {
  std::vector<Key> keys;
  list.Walk([&](const TGapList::Mark& m) { keys.push_back(m.pos * 2 + (m.start ? 1 : 0)); });
  return keys;
}

std::vector<Key> Expected(std::vector<Key> keys) {
  keys.erase(std::remove_if(keys.begin(), keys.end(), [](Key k) { return k < 0 || k / 2 >= 10'000'000; }), keys.end());
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Marks on and off the chunk grid, repeated, out of order and out of range
// must come out exactly as sorting their texts would order them.
TEST(GapList, WalksMarksInPositionOrderEndBeforeStartOnce) {
  std::mt19937 random(7);
  for (int64_t chunk : {1, 6, 16, 144}) {
    for (int round = 0; round < 50; ++round) {
      TGapList list;
      list.Clear(chunk);
      std::vector<Key> added;
      const int count = static_cast<int>(random() % 200);
      for (int i = 0; i < count; ++i) {
        const int64_t c = random() % 40;
        int64_t pos = 0;
        switch (random() % 4) {
          case 0: pos = c * chunk; break;
          case 1: pos = c * chunk + 6; break;
          case 2: pos = random() % (40 * chunk + 10); break;
          default: pos = random() % 2 ? -static_cast<int64_t>(c) : 10'000'000 - 3 + static_cast<int64_t>(c % 6); break;
        }
        const bool start = random() % 2;
        start ? list.AddStart(pos) : list.AddEnd(pos);
        added.push_back(pos * 2 + (start ? 1 : 0));
      }
      ASSERT_EQ(Walked(list), Expected(added)) << "chunk " << chunk << " round " << round;
    }
  }
}

TEST(GapList, EndAndStartAtOnePositionWalkEndFirst) {
  TGapList list;
  list.Clear(144);
  list.AddStart(150);  // on the grid
  list.AddEnd(150);    // off it
  list.AddStart(288);  // off the grid: the file's end
  list.AddEnd(288);    // on it
  EXPECT_EQ(Walked(list), (std::vector<Key>{300, 301, 576, 577}));
}

}  // namespace
}  // namespace rav
