#pragma once
// Hands out the lines of a control.ged file one at a time, split into a
// level digit, an optional @cross-reference@, a tag and a value.
#include <string>

#include "platform/file_system.h"

namespace rav {

// The lines of an open text file, read a block at a time.
class TextLines {
 public:
  explicit TextLines(File& file) : file_(file) {}

  // Reads one line ending at CR LF, LF or a lone CR. False when the file is
  // at its end before the line starts. A failing read throws FileError.
  bool Next(std::string& line);
  bool AtEnd() { return !Available(); }

 private:
  // Whether a byte is there to be taken, reading the next block if needed.
  bool Available();

  File& file_;
  std::string block_;
  size_t pos_ = 0;
};

class TReadGed {
 public:
  // Opens FileName for reading; throws InOutError when it cannot.
  explicit TReadGed(const std::string& fileName);
  TReadGed(const TReadGed&) = delete;
  TReadGed& operator=(const TReadGed&) = delete;

  // Reads the next line. False at the end of the file or for a line that is
  // not well formed; throws Error("Read failure in ReadGed") for an empty
  // line or a failing read.
  bool ReadLine();

  int Level = 0;
  std::string XRef;
  std::string Tag;
  std::string Value;

 private:
  bool AtEnd();
  std::string NextLine();

  File file_;
  TextLines lines_;
};

}  // namespace rav
