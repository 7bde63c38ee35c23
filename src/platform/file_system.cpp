/*
 * Out-of-line File members: exact positioned reads, reading to the end in 64 KiB blocks, and a
 * close that empties the handle first.
 */
#include "platform/file_system.h"

#include "platform/errors.h"

namespace rav {

void File::ReadExactlyAt(uint64_t offset, void* buffer, size_t count) {
  if (file_->ReadAt(offset, buffer, count) != count) throw InOutError(kReadPastEnd);
}

std::string File::ReadRest() {
  std::string bytes;
  char block[64 * 1024];
  for (size_t got; (got = file_->Read(block, sizeof block)) > 0;) bytes.append(block, got);
  return bytes;
}

void File::Close() {
  std::unique_ptr<OpenFile> file = std::move(file_);
  if (file) file->Close();
}

}  // namespace rav
