#include "app/rec_data.h"

namespace rav {

void TRecData::Add(int recType, int32_t length) {
  Row& row = rows_.at(recType);
  row.records += 1;
  for (int s = 0; s < kSizeTypeCount; ++s) {
    const int32_t chunk = kSizeTypes[s].chunkSize;
    row.chunks[s] += (length + chunk - 1) / chunk;
  }
}

}  // namespace rav
