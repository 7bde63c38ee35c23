#pragma once
// The index file of a record type: one 16-bit chunk number per RIN, entry
// n - 1 belonging to RIN n.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace rav {

inline constexpr uint16_t kNoRecord = 0xFFFF;

class TIndexFile {
 public:
  // Opens Path for reading; throws InOutError when it cannot.
  explicit TIndexFile(const std::string& path);
  ~TIndexFile();
  TIndexFile(const TIndexFile&) = delete;
  TIndexFile& operator=(const TIndexFile&) = delete;

  // Number of whole entries in the file as it is now.
  int64_t EntryCount() const;
  // The entry of RIN; throws "Read past end of file" beyond the last.
  uint16_t Entry(int64_t rin) const;

  // Reads the entries in order, a block at a time.
  class Cursor {
   public:
    explicit Cursor(const TIndexFile& file);
    bool AtEnd() const { return next_ >= count_; }
    uint16_t Next();

   private:
    const TIndexFile& file_;
    int64_t count_;
    int64_t next_ = 0;
    std::vector<uint16_t> block_;
    int64_t blockStart_ = 0;
  };

 private:
  void ReadEntries(int64_t first, uint16_t* out, int64_t count) const;
  std::string path_;
  mutable File file_;
};

}  // namespace rav
