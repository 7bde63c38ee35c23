// The space-file check of a record-type scan: the free extents join the
// chunks the records claimed, and the header's end is compared with the
// highest chunk claimed.
#include <algorithm>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file_read.h"
#include "platform/prompter.h"
#include "records/record_type_scan.h"
#include "records/scan_state.h"

namespace rav {

namespace {

constexpr uint16_t kEmptySlot = 0xFFFF;

// The header and one entry for every chunk the space map can hold: no
// sound space file is longer.
constexpr size_t kMaxSpaceBytes = 4 * (1 + 65536);

// A space file is nearly always a few hundred bytes: room for the limit
// would be fresh memory to clear for every record type. A byte more than
// the file's size shows whether it has grown since, to be read on.
std::vector<uint8_t> ReadUpTo(File& file, size_t limit) {
  std::vector<uint8_t> bytes;
  try {
    const size_t first = static_cast<size_t>(std::min<uint64_t>(file.Size(), limit - 1)) + 1;
    bytes.resize(first);
    size_t got = file.ReadAt(0, bytes.data(), first);
    if (got == first && first < limit) {
      bytes.resize(limit);
      got += file.ReadAt(got, bytes.data() + got, limit - got);
    }
    bytes.resize(got);
  } catch (const FileError&) {
    throw InOutError("Disk read error");
  }
  return bytes;
}

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

void TRecordTypeScan::CheckSpaceFile() {
  File file;
  try {
    file = OpenForReading(spacePath_);
  } catch (const InOutError& e) {
    // Something that is no file in its place is not read, but named.
    if (e.what() == NotRegularText(spacePath_)) prompter_.Notify(Notice{NoticeKind::Warning, e.what(), 0});
    state_.SpaceFileMissing();
    ++counts_.warnings;
    AddRecordRow(kKeySpace, "no file", "", 0, 0);
    return;
  }
  const std::vector<uint8_t> bytes = ReadUpTo(file, kMaxSpaceBytes);
  const int64_t fileSize = static_cast<int64_t>(file.Size());
  if (fileSize > static_cast<int64_t>(kMaxSpaceBytes)) {
    ++counts_.warnings;
    AddRecordRow(kKeySpace, "too long", "beyond format", kMaxSpaceBytes,
                 fileSize - static_cast<int64_t>(kMaxSpaceBytes));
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
