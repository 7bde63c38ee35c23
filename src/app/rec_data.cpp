#include "app/rec_data.h"

#include <utility>

namespace rav {

namespace {

// Unrolled over the fixed table, so every division is by a constant: this
// runs once for every record a scan meets.
template <size_t... S>
void AddChunks(std::array<int32_t, kSizeTypeCount>& chunks, int32_t length, std::index_sequence<S...>) {
  ((chunks[S] += (length + kSizeTypes[S].chunkSize - 1) / kSizeTypes[S].chunkSize), ...);
}

}  // namespace

void TRecData::Add(int recType, int32_t length) {
  Row& row = rows_.at(recType);
  row.records += 1;
  AddChunks(row.chunks, length, std::make_index_sequence<kSizeTypeCount>{});
}

}  // namespace rav
