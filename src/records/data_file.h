#pragma once
// The data file of a record type, read as a byte stream. A scan loads the
// whole file once and decodes from memory; between scans numbers are read
// straight from the file, so a repair never leaves a stale copy behind.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/prompter.h"

namespace rav {

class TDataFile {
 public:
  // Opens Path for reading; throws InOutError when it cannot.
  TDataFile(const std::string& path, Prompter& prompter);
  ~TDataFile();
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  int64_t Size() const { return size_; }
  // Takes the file's current size and contents into memory.
  void Load();
  // Drops the copy in memory; later reads go to the file.
  void Unload() noexcept;
  // Takes the file's current size (after it was changed on disk).
  void RefreshSize();

  // The unsigned little-endian number of Width bytes at Pos, or 0 after
  // telling "Cannot read posn %d width %d" when it lies beyond the end.
  uint32_t ReadNumber(int64_t pos, int width);
  // Up to Len bytes at Pos, ending at the first zero byte.
  std::string ReadText(int64_t pos, int len);

 private:
  void ReadBytes(int64_t pos, void* out, int64_t len);

  int fd_;
  int64_t size_ = 0;
  std::vector<uint8_t> contents_;
  bool loaded_ = false;
  Prompter& prompter_;
};

// Opens a regular file read-only; throws InOutError with the system's
// message when it is missing, a folder or not readable.
int OpenForReading(const std::string& path);

}  // namespace rav
