#pragma once
// Hands out the lines of a control.ged file one at a time, split into a
// level digit, an optional @cross-reference@, a tag and a value.
#include <cstdio>
#include <memory>
#include <string>

namespace rav {

class TReadGed {
 public:
  // Opens FileName for reading; throws InOutError when it cannot.
  explicit TReadGed(const std::string& fileName);
  ~TReadGed();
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

  std::FILE* file_;
};

// Reads one line ending at CR LF, LF or a lone CR. False when the file is at
// its end before the line starts. Throws on a read error.
bool ReadTextLine(std::FILE* file, std::string& line);

}  // namespace rav
