/*
 * Splits a control.ged file into lines and each line into a level digit, an @cross-reference@, a
 * tag and a value. TextLines reads the file in 64 KB blocks and hands out lines that may cross
 * block borders. TReadGed wraps it, turns any FileError from reading into a plain Error, and
 * ReadLine parses each line into its public fields, whose values count only when it returns true.
 */
#include "definitions/read_ged.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/file_read.h"

namespace rav {

namespace {

constexpr const char* kReadFailure = "Read failure in ReadGed";
constexpr size_t kBlock = 64 * 1024;

// Moves over spaces (code 32 only) but never past the last character.
void SkipSpaces(const std::string& line, size_t& pos) {
  while (pos + 1 < line.size() && line[pos] == ' ') ++pos;
}

}  // namespace

// When the block is used up it is refilled and trimmed to the bytes actually read; an empty read
// means the end of the file.
bool TextLines::Available() {
  if (pos_ < block_.size()) return true;
  block_.resize(kBlock);
  block_.resize(file_.Read(block_.data(), kBlock));
  pos_ = 0;
  return !block_.empty();
}

bool TextLines::Next(std::string& line) {
  line.clear();
  if (!Available()) return false;
  while (Available()) {
    const size_t end = block_.find_first_of("\r\n", pos_);
    line.append(block_, pos_, std::min(end, block_.size()) - pos_);
    if (end == std::string::npos) {
      pos_ = block_.size();
      continue;
    }
    pos_ = end + 1;
    // A CR LF split over two blocks still ends one line, because Available loads the next block
    // before the LF check.
    if (block_[end] == '\r' && Available() && block_[pos_] == '\n') ++pos_;
    break;
  }
  return true;
}

TReadGed::TReadGed(const std::string& fileName) : file_(OpenForReading(fileName)), lines_(file_) {}

bool TReadGed::AtEnd() {
  try {
    return lines_.AtEnd();
  } catch (const FileError&) {
    throw Error(kReadFailure);
  }
}

std::string TReadGed::NextLine() {
  std::string line;
  try {
    lines_.Next(line);
  } catch (const FileError&) {
    throw Error(kReadFailure);
  }
  // Reached only when AtEnd said a byte remains, so an empty line here is a bare line ending.
  if (line.empty()) throw Error(kReadFailure);
  return line;
}

// Example: "0 @R1@ RECORD" gives Level 0, XRef "R1", Tag "RECORD" and an empty Value.
bool TReadGed::ReadLine() {
  if (AtEnd()) return false;
  const std::string line = NextLine();
  size_t pos = 0;
  SkipSpaces(line, pos);

  bool good = false;
  // SkipSpaces stops at the last character, so pos is within the non-empty line.
  if (line[pos] >= '0' && line[pos] <= '9') {
    Level = line[pos] - '0';
    ++pos;
    good = true;
  }

  SkipSpaces(line, pos);
  XRef.clear();
  if (good && pos < line.size() && line[pos] == '@') {
    const size_t close = line.find('@', pos + 1);
    XRef = line.substr(pos + 1, close == std::string::npos ? std::string::npos : close - pos - 1);
    // An @ with no closing @ marks the line as not well formed.
    good = close != std::string::npos;
    pos = good ? close + 1 : line.size();
  }

  SkipSpaces(line, pos);
  Tag.clear();
  if (good) {
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (pos < end) Tag = line.substr(pos, end - pos);
    pos = end;
    good = !Tag.empty();
  }

  SkipSpaces(line, pos);
  if (good) Value = pos < line.size() ? line.substr(pos) : std::string();
  return good;
}

}  // namespace rav
