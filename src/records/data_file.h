#pragma once
// The data file of a record type, read as a byte stream. A scan reads the
// whole file once and decodes from memory; between scans numbers are read
// straight from the file, so a repair never leaves a stale copy behind.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/prompter.h"
#include "records/file_image.h"

namespace rav {

class TDataFile {
 public:
  // Opens Path for reading; throws InOutError when it cannot.
  TDataFile(const std::string& path, Prompter& prompter);
  ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  int64_t Size() const { return size_; }
  // Takes the file's current size and contents into memory, from Image
  // when it still matches the file.
  void Load(TFileImage image = TFileImage());
  // Drops the copy in memory; later reads go to the file. Returns the
  // memory it took, for reading another file into.
  TFileImage Unload() noexcept;
  // Takes the file's current size (after it was changed on disk).
  void RefreshSize();

  // The unsigned little-endian number of Width bytes at Pos, or 0 after
  // telling "Cannot read posn %d width %d" when it lies beyond the end.
  uint32_t ReadNumber(int64_t pos, int width) {
    if (loaded_ && pos >= 0 && pos + width <= size_) {
      const uint8_t* p = contents_ + pos;
      uint32_t value = 0;
      for (int i = width - 1; i >= 0; --i) value = value << 8 | p[i];
      return value;
    }
    return ReadNumberFromFile(pos, width);
  }
  // The file's bytes while it is loaded (Size of them), else null.
  const uint8_t* Contents() const { return loaded_ ? contents_ : nullptr; }
  // Up to Len bytes at Pos, ending at the first zero byte.
  std::string ReadText(int64_t pos, int len);

 private:
  void ReadBytes(int64_t pos, void* out, int64_t len);
  uint32_t ReadNumberFromFile(int64_t pos, int width);

  File file_;
  int64_t size_ = 0;
  TFileImage image_;
  const uint8_t* contents_ = nullptr;  // the image's bytes while loaded
  bool loaded_ = false;
  Prompter& prompter_;
};

}  // namespace rav
