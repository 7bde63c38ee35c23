/*
 * Reads little-endian numbers and zero-ended text from a data file. After Load they come from a
 * TFileImage held in memory; when the file is unloaded, or the image came back empty, they come
 * straight from the open file. Size follows the image while loaded and the file otherwise.
 */
#include "records/data_file.h"

#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/file_read.h"

namespace rav {

TDataFile::TDataFile(const std::string& path, Prompter& prompter) : file_(OpenForReading(path)), prompter_(prompter) {
  RefreshSize();
}

TDataFile::~TDataFile() { Unload(); }

void TDataFile::RefreshSize() { size_ = static_cast<int64_t>(file_.Size()); }

void TDataFile::Load(TFileImage image) {
  Unload();
  RefreshSize();
  // An image that no longer matches is read afresh into its own memory; an empty result (an empty
  // or oversized file, or no memory) leaves the file unloaded.
  if (!image.Matches(file_)) image = TFileImage::Read(file_, std::move(image));
  image_ = std::move(image);
  if (image_.Empty()) return;  // reads go to the file instead
  size_ = image_.Size();
  contents_ = image_.Bytes();
  loaded_ = true;
}

TFileImage TDataFile::Unload() noexcept {
  contents_ = nullptr;
  loaded_ = false;
  // The memory goes back cleared, so the caller can read another file into it without fresh page
  // faults.
  TFileImage spare = std::move(image_);
  spare.Clear();
  return spare;
}

void TDataFile::ReadBytes(int64_t pos, void* out, int64_t len) {
  if (loaded_) {
    // No bounds check here: both callers clamp Pos and Len to Size first.
    std::memcpy(out, contents_ + pos, static_cast<size_t>(len));
    return;
  }
  ReadExactly(file_, pos, out, len);
}

uint32_t TDataFile::ReadNumberFromFile(int64_t pos, int width) {
  if (pos < 0 || pos + width > size_) {
    char text[80];
    std::snprintf(text, sizeof text, "Cannot read posn %lld width %d", static_cast<long long>(pos), width);
    prompter_.Notify(Notice{NoticeKind::Information, text, 0});
    return 0;
  }
  // Bytes 34 12 read with width 2 give 0x1234; the zeroed array leaves the upper bytes 0 for
  // widths below 4.
  uint8_t bytes[4] = {0, 0, 0, 0};
  ReadBytes(pos, bytes, width);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

std::string TDataFile::ReadText(int64_t pos, int len) {
  // Text running past the end of the file shows what is there.
  const int64_t available = pos < 0 || pos >= size_ ? 0 : std::min<int64_t>(len, size_ - pos);
  std::string text(static_cast<size_t>(available), '\0');
  if (available > 0) ReadBytes(pos, text.data(), available);
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace rav
