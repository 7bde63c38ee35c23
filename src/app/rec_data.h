#pragma once
// Record statistics per record type: how many records a scan met and how
// many chunks they would take in each size type.
#include <array>
#include <cstdint>

#include "records/size_types.h"

namespace rav {

inline constexpr int kMaxRecordTypes = 8;

class TRecData {
 public:
  int32_t RecordCount(int recType) const { return rows_.at(recType).records; }
  int32_t ChunkCount(int recType, int sizeType) const { return rows_.at(recType).chunks.at(sizeType); }
  void Reset(int recType) { rows_.at(recType) = Row{}; }
  void Add(int recType, int32_t length);

 private:
  // A row to a cache line: record types scanned side by side each add to
  // their own row for every record, and must not contend for one line.
  struct alignas(64) Row {
    int32_t records = 0;
    std::array<int32_t, kSizeTypeCount> chunks{};
  };
  std::array<Row, kMaxRecordTypes> rows_{};
};

}  // namespace rav
