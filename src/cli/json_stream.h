#pragma once
// Writes a JSON report as it is made, in exactly the text that
// nlohmann::json's dump(2) (replacing bytes that are not UTF-8) would give
// for the whole document: the small
// parts are nlohmann values, the long lists are written item by item, so a
// report of a quarter of a million rows is never held whole in memory.
// Object keys come out in nlohmann's order (sorted), whether a key's value
// is a stored value or written by a function.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace rav::cli {

// Text gathered in a buffer and handed to a stdio stream in large pieces.
class TextOut {
 public:
  explicit TextOut(std::FILE* file) : file_(file) { buffer_.reserve(kFlushAt + 4096); }
  ~TextOut() { Flush(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  TextOut& operator<<(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushAt) Flush();
    return *this;
  }
  TextOut& operator<<(char c) {
    buffer_.push_back(c);
    return *this;
  }
  TextOut& Number(int64_t value);
  TextOut& Spaces(size_t count) {
    buffer_.append(count, ' ');
    return *this;
  }
  void Flush();

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  std::FILE* file_;
  std::string buffer_;
};

// Writes a value that stands at Indent spaces; the function form writes
// it itself, given that indent.
using JsonPart = std::function<void(TextOut&, int indent)>;

// A value exactly as dump(2) writes it at Indent.
void WriteJsonValue(TextOut& out, const nlohmann::json& value, int indent);
// An object of the members of Fixed and the written Parts, keys sorted.
void WriteJsonObject(TextOut& out, const nlohmann::json& fixed,
                     const std::vector<std::pair<std::string, JsonPart>>& parts, int indent);
// An array of Count items, item I written by Item at the items' indent.
void WriteJsonArray(TextOut& out, size_t count, const std::function<void(TextOut&, size_t, int)>& item, int indent);
// A string as dump writes it (bytes that are not UTF-8 replaced).
void WriteJsonString(TextOut& out, const std::string& text);

}  // namespace rav::cli
