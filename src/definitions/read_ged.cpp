#include "definitions/read_ged.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/file_read.h"

namespace rav {

namespace {

constexpr const char* kReadFailure = "Read failure in ReadGed";

// Moves over spaces (code 32 only) but never past the last character.
void SkipSpaces(const std::string& line, size_t& pos) {
  while (pos + 1 < line.size() && line[pos] == ' ') ++pos;
}

}  // namespace

bool ReadTextLine(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) {
    if (std::ferror(file)) throw Error(kReadFailure);
    return false;
  }
  while (c != EOF && c != '\n' && c != '\r') {
    line.push_back(static_cast<char>(c));
    c = std::getc(file);
  }
  if (c == '\r') {
    const int next = std::getc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  if (std::ferror(file)) throw Error(kReadFailure);
  return true;
}

TReadGed::TReadGed(const std::string& fileName) {
  const int fd = OpenPlainFileForReading(fileName);
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    const int err = errno;
    ::close(fd);
    throw InOutError::FromErrno(err);
  }
}

TReadGed::~TReadGed() { std::fclose(file_); }

bool TReadGed::AtEnd() {
  const int c = std::getc(file_);
  if (c == EOF) {
    if (std::ferror(file_)) throw Error(kReadFailure);
    return true;
  }
  std::ungetc(c, file_);
  return false;
}

std::string TReadGed::NextLine() {
  std::string line;
  ReadTextLine(file_, line);
  if (line.empty()) throw Error(kReadFailure);
  return line;
}

bool TReadGed::ReadLine() {
  if (AtEnd()) return false;
  const std::string line = NextLine();
  size_t pos = 0;
  SkipSpaces(line, pos);

  bool good = false;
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
