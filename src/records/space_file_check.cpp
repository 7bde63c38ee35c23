// The space-file check of a record-type scan: the free extents join the
// chunks the records claimed, and the header's end is compared with the
// highest chunk claimed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/database_state.h"
#include "platform/errors.h"
#include "records/data_file.h"
#include "records/record_type_scan.h"

namespace rav {

namespace {

constexpr uint16_t kEmptySlot = 0xFFFF;

std::vector<uint8_t> ReadWholeFile(int fd) {
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw InOutError("Disk read error");
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), block, block + n);
  }
}

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

void TRecordTypeScan::CheckSpaceFile() {
  int fd = -1;
  try {
    fd = OpenForReading(basePath_ + ".spc");
  } catch (const InOutError&) {
    state_.MissingSpace = true;
    ++counts_.warnings;
    AddRecordRow(kKeySpace, "no file", "", 0, 0);
    return;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  const size_t entries = bytes.size() / 4;
  if (entries == 0) throw InOutError(kReadPastEnd);

  const int64_t endChunk = Word(bytes, 0);
  for (size_t i = 1; i < entries; ++i) {
    const uint16_t freeStart = Word(bytes, 4 * i);
    if (freeStart == kEmptySlot) continue;
    const uint16_t freeCount = Word(bytes, 4 * i + 2);
    int32_t clashes = 0;
    if (!spaceMap_.Mark(freeStart, freeCount, clashes)) {
      ++counts_.warnings;
      AddRecordRow(kKeySpace, "corrupt", "overlap", freeStart, clashes);
    }
    maxEnd_ = std::max<int64_t>(maxEnd_, freeStart + freeCount);
  }
  if (endChunk != maxEnd_) {
    ++counts_.warnings;
    AddRecordRow(kKeySpace, "end wrong", "position", maxEnd_, endChunk - maxEnd_);
  }
  const int32_t lost = spaceMap_.CountUnmarked(endChunk);
  if (lost > 0) {
    ++counts_.warnings;
    AddRecordRow(kKeySpace, std::to_string(lost * 100 / endChunk) + "% lost", "not mapped", -1, lost);
  }
}

}  // namespace rav
