/*
 * Reads 16-bit little-endian entries from an index file, one at a time by RIN through Entry or in
 * order, in blocks of 16384, through Cursor; both go through ReadEntries.
 */
#include "records/index_file.h"

#include "platform/errors.h"
#include "platform/file_read.h"

namespace rav {

namespace {
constexpr int64_t kBlockEntries = 16384;
}

TIndexFile::TIndexFile(const std::string& path) : path_(path), file_(OpenForReading(path)) {}

TIndexFile::~TIndexFile() = default;

// An odd trailing byte is not counted.
int64_t TIndexFile::EntryCount() const { return static_cast<int64_t>(file_.Size() / 2); }

void TIndexFile::ReadEntries(int64_t first, uint16_t* out, int64_t count) const {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
  ReadExactly(file_, first * 2, bytes, count * 2);
  // Converted in place: entry i's two bytes are both read before out[i], which occupies those same
  // bytes, is written.
  for (int64_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

uint16_t TIndexFile::Entry(int64_t rin) const {
  // RIN counts from 1, so RIN n is entry n - 1.
  if (rin < 1 || rin > EntryCount()) throw InOutError(kReadPastEnd);
  uint16_t value = 0;
  ReadEntries(rin - 1, &value, 1);
  return value;
}

// The count is fixed when the cursor is made; entries added to the file later are not read.
TIndexFile::Cursor::Cursor(const TIndexFile& file) : file_(file), count_(file.EntryCount()) {}

uint16_t TIndexFile::Cursor::Next() {
  if (next_ >= blockStart_ + static_cast<int64_t>(block_.size())) {
    blockStart_ = next_;
    // For 40000 entries the blocks hold 16384, 16384 and 7232 entries.
    block_.resize(static_cast<size_t>(std::min(kBlockEntries, count_ - next_)));
    file_.ReadEntries(blockStart_, block_.data(), static_cast<int64_t>(block_.size()));
  }
  return block_[static_cast<size_t>(next_++ - blockStart_)];
}

}  // namespace rav
