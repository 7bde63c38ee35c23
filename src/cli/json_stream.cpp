/*
 * Streams a JSON report through a buffered TextOut so the text matches what nlohmann's dump(2)
 * would give for the whole document. WriteJsonObject merges the keys of a stored json object with
 * keys whose values are written by JsonPart functions, sorts them, and writes each member at
 * indent+2. WriteJsonArray calls an item function once per index. Both pass the current indent
 * down, so nested parts and WriteJsonValue can shift every line after the first. TextOut gathers
 * text in one string and writes it out at Flush, which the string-view operator calls once 64 KiB
 * is buffered and the destructor calls at the end.
 */
#include "cli/json_stream.h"

#include <algorithm>
#include <charconv>

namespace rav::cli {

// to_chars writes the decimal digits, with a minus sign when negative; 24 bytes hold the 20
// characters of the most negative int64, and ptr marks the end of what was written. Unlike the
// string-view operator, this makes no flush check.
TextOut& TextOut::Number(int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer_.append(digits, end);
  return *this;
}

// Hands the whole buffer to the stream in one fwrite, then empties it; an empty buffer makes no
// call.
void TextOut::Flush() {
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  buffer_.clear();
}

// Quoting the text unchanged is exactly what dump writes for such strings, so building a json
// value is skipped. For example, name becomes "name". A tab or a byte of 0x7F or above sends the
// text through dump with replace, which escapes control characters and replaces invalid UTF-8.
void WriteJsonString(TextOut& out, const std::string& text) {
  // Plain printable ASCII needs no escape; anything else goes the library's way.
  const bool plain =
      std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
  if (plain)
    out << '"' << text << '"';
  else
    out << nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Dumps the value with indent 2 as though it stood at column zero, then adds Indent spaces after
// each line feed. The first line gets none because the caller has already placed the cursor.
// Example: {"a":1} at indent 4 dumps as "{\n  \"a\": 1\n}" and comes out as "{", then six spaces
// before "a", then four spaces before "}".
void WriteJsonValue(TextOut& out, const nlohmann::json& value, int indent) {
  const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // Every line after the first moves in by Indent; strings hold no raw
  // line feeds (dump escapes them), so each one ends a line of the layout.
  size_t from = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    out << std::string_view(text).substr(from, at + 1 - from);
    out.Spaces(static_cast<size_t>(indent));
    from = at + 1;
  }
  // The text after the last line feed, or the whole text for a scalar or an empty container, which
  // dump writes on one line.
  out << std::string_view(text).substr(from);
}

// Keys of Fixed get a null part pointer and keys of Parts point at their function; sorting by key
// gives nlohmann's sorted member order for both kinds.
void WriteJsonObject(TextOut& out, const nlohmann::json& fixed,
                     const std::vector<std::pair<std::string, JsonPart>>& parts, int indent) {
  std::vector<std::pair<std::string, const JsonPart*>> keys;
  for (const auto& [key, value] : fixed.items()) keys.emplace_back(key, nullptr);
  for (const auto& [key, part] : parts) keys.emplace_back(key, &part);
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // With no members, dump(2) writes {} on one line, so no line feed or closing indent is written.
  if (keys.empty()) {
    out << "{}";
    return;
  }
  out << "{\n";
  for (size_t i = 0; i < keys.size(); ++i) {
    out.Spaces(static_cast<size_t>(indent + 2));
    WriteJsonString(out, keys[i].first);
    out << ": ";
    // A non-null pointer marks a key from Parts, whose function writes its own value at the
    // member's indent; otherwise the value is looked up again in Fixed by its key.
    if (keys[i].second)
      (*keys[i].second)(out, indent + 2);
    else
      WriteJsonValue(out, fixed[keys[i].first], indent + 2);
    // Every member but the last is followed by a comma, as in dump's output.
    out << (i + 1 < keys.size() ? ",\n" : "\n");
  }
  out.Spaces(static_cast<size_t>(indent)) << '}';
}

// Writes Count items without holding them: Item gets its index and the items' indent, one item per
// line, each line starting indent+2 spaces in. A count of zero gives [] on one line, as dump
// writes an empty array.
void WriteJsonArray(TextOut& out, size_t count, const std::function<void(TextOut&, size_t, int)>& item, int indent) {
  if (count == 0) {
    out << "[]";
    return;
  }
  out << "[\n";
  for (size_t i = 0; i < count; ++i) {
    out.Spaces(static_cast<size_t>(indent + 2));
    item(out, i, indent + 2);
    out << (i + 1 < count ? ",\n" : "\n");
  }
  out.Spaces(static_cast<size_t>(indent)) << ']';
}

}  // namespace rav::cli
