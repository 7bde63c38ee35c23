// The space-file check of a record-type scan: the free extents join the
// chunks the records claimed, and the header's end is compared with the
// highest chunk claimed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/database_state.h"
#include "platform/errors.h"
#include "platform/file_read.h"
#include "records/data_file.h"
#include "records/record_type_scan.h"

namespace rav {

namespace {

constexpr uint16_t kEmptySlot = 0xFFFF;

// The header and one entry for every chunk the space map can hold: no
// sound space file is longer.
constexpr size_t kMaxSpaceBytes = 4 * (1 + 65536);

std::vector<uint8_t> ReadUpTo(int fd, size_t limit) {
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  while (bytes.size() < limit) {
    const ssize_t n = ::read(fd, block, std::min(sizeof block, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw InOutError("Disk read error");
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), block, block + n);
  }
  return bytes;
}

int64_t FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

void TRecordTypeScan::CheckSpaceFile() {
  int fd = -1;
  try {
    fd = OpenForReading(basePath_ + ".spc");
  } catch (const InOutError& e) {
    // Something that is no file in its place is not read, but named.
    if (e.what() == NotRegularText(basePath_ + ".spc")) prompter_.Notify(Notice{NoticeKind::Warning, e.what(), 0});
    state_.MissingSpace = true;
    ++counts_.warnings;
    AddRecordRow(kKeySpace, "no file", "", 0, 0);
    return;
  }
  std::vector<uint8_t> bytes;
  int64_t fileSize = 0;
  try {
    bytes = ReadUpTo(fd, kMaxSpaceBytes);
    fileSize = FileSize(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  if (fileSize > static_cast<int64_t>(kMaxSpaceBytes)) {
    ++counts_.warnings;
    AddRecordRow(kKeySpace, "too long", "beyond format", kMaxSpaceBytes, fileSize - static_cast<int64_t>(kMaxSpaceBytes));
  }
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
