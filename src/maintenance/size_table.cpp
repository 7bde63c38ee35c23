/*
 * Turns the per-record-type counts of TRecData into the size dialog's texts and fit checks, one
 * size type at a time. A record type is addressed by its index in recordTypes_, which must follow
 * TRecData's order; Fits and ResizeAllowed both rest on FirstTooBig.
 */
#include "maintenance/size_table.h"

#include "app/database_state.h"
#include "maintenance/rebuild_files.h"

namespace rav {

TSizeTable::TSizeTable(const TRecData& recData, std::vector<std::string> recordTypes, int ownSizeType)
    : recData_(recData), recordTypes_(std::move(recordTypes)), ownSizeType_(ownSizeType) {}

std::string TSizeTable::RadioCaption(int sizeType) const {
  // kSizeTypes.at throws std::out_of_range for a size type outside the table.
  std::string caption = std::to_string(kSizeTypes.at(sizeType).factor) + " Mb";
  if (sizeType == ownSizeType_) caption += " <<";
  return caption;
}

bool TSizeTable::Fits(int sizeType) const { return FirstTooBig(sizeType).empty(); }

std::string TSizeTable::FirstTooBig(int sizeType) const {
  // The scan follows list order, so the name returned is the earliest record type over the limit,
  // not the largest.
  for (size_t i = 0; i < recordTypes_.size(); ++i)
    if (recData_.ChunkCount(static_cast<int>(i), sizeType) > kMaxChunks) return recordTypes_[i];
  return "";
}

std::vector<SizeRow> TSizeTable::Rows(int sizeType) const {
  const int64_t chunkSize = kSizeTypes.at(sizeType).chunkSize;
  std::vector<SizeRow> rows;
  for (size_t i = 0; i < recordTypes_.size(); ++i) {
    const int t = static_cast<int>(i);
    const int32_t records = recData_.RecordCount(t);
    const int32_t chunks = recData_.ChunkCount(t, sizeType);
    SizeRow row;
    row.name = recordTypes_[i];
    row.records = std::to_string(records);
    row.recordPercent = std::to_string(Percent(records, kMaxRins)) + "%";
    // The product is computed in 64 bits because chunkSize is int64_t; 65535 chunks of 4096 bytes
    // give 268431360 bytes, shown as "268431 kb".
    row.data = std::to_string(chunks * chunkSize / 1000) + " kb";
    row.dataPercent = std::to_string(Percent(chunks, kMaxChunks)) + "%";
    row.tooBig = chunks > kMaxChunks;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace rav
