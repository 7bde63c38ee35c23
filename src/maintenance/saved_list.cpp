/*
 * Reads and writes the previous-version list as the text of the flag file, one name per line.
 * Reading splits on newlines and skips blank lines; writing ends every name with CRLF and replaces
 * the flag through a temporary file.
 */
#include "maintenance/saved_list.h"

#include "maintenance/rebuild_files.h"
#include "platform/errors.h"
#include "platform/file_actions.h"

namespace rav {

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // The carriage return of a CRLF ending is removed, so names written by WriteSavedList read
    // back exactly; empty lines, such as the one after a final newline, are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::vector<std::string>> ReadSavedList(FileSystem& files, const std::string& prevFolder) {
  const std::string flag = PathOfName(files, prevFolder, kFlagFileName);
  if (files.KindOf(flag) == EntryKind::None) return std::nullopt;
  std::vector<std::string> list = Lines(ReadWholeFile(files, flag));
  // A flag that holds only blank lines counts as no list, just like a missing flag.
  if (list.empty()) return std::nullopt;
  return list;
}

void WriteSavedList(FileSystem& files, const std::string& prevFolder, const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& name : list) text += name + "\r\n";
  ReplaceFile(
      files, PathOfName(files, prevFolder, kFlagFileName), [&](File& out) { out.Write(text); },
      PathOfName(files, prevFolder, kFlagTempName));
}

}  // namespace rav
