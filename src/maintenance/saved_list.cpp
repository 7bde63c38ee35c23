#include "maintenance/saved_list.h"

#include "maintenance/rebuild_files.h"
#include "platform/errors.h"

namespace rav {

namespace {

std::string ReadAll(OpenFile& file) {
  std::string text;
  char buffer[4096];
  for (size_t got; (got = file.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::vector<std::string>> ReadSavedList(FileOps& ops, const std::string& prevFolder) {
  const std::string flag = FolderFile(prevFolder, kFlagFileName);
  if (!ops.Exists(flag)) return std::nullopt;
  auto file = ops.OpenRead(flag);
  std::vector<std::string> list = Lines(ReadAll(*file));
  file->Close();
  if (list.empty()) return std::nullopt;
  return list;
}

void WriteSavedList(FileOps& ops, const std::string& prevFolder, const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& name : list) text += name + "\r\n";
  const std::string temp = FolderFile(prevFolder, kFlagTempName);
  try {
    auto file = ops.Create(temp);
    file->Write(text.data(), text.size());
    file->Flush();
    file->Close();
  } catch (const Error&) {
    if (ops.Exists(temp)) ops.Remove(temp);
    throw;
  }
  if (!ops.Rename(temp, FolderFile(prevFolder, kFlagFileName))) {
    ops.Remove(temp);
    throw InOutError("Cannot write the previous version's flag file");
  }
}

}  // namespace rav
