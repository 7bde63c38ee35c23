#include "definitions/db_defs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "definitions/read_ged.h"
#include "platform/errors.h"
#include "platform/file_read.h"
#include "platform/file_sync.h"

namespace rav {

namespace {

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

TDBDef::TDBDef(const std::string& fileName, Prompter& prompter) {
  ReadDefinitions(fileName, prompter);
  BuildFieldTypes();
}

void TDBDef::BuildFieldTypes() {
  for (int def = 0; def < kDefinitionCount; ++def)
    for (int code = 0; code < kFieldCodes; ++code)
      fieldTypes_[def][code] = static_cast<int8_t>(IsValidEntry(def, code) ? EntryCode(def, code) : kNoEntry);
}

int32_t TDBDef::TypeCode(const std::string& name) const {
  if (name == "text") return kTextType;
  if (name == "longtext") return kLongTextType;
  if (name == "date") return kDateType;
  for (int i = 0; i < nextChoice_; ++i)
    if (!defs_[i].name.empty() && SameIgnoringAsciiCase(defs_[i].name, name)) return i;
  return -1;
}

std::string TDBDef::EntryName(int def, int entry) const {
  return IsValidEntry(def, entry) ? defs_[def].entries[entry].name : std::string();
}

std::string TDBDef::DefName(int index) const {
  if (index == kDateType) return "date";
  if (index == kTextType) return "text";
  if (index == kLongTextType) return "longtext";
  return IsUsed(index) ? defs_[index].name : std::string();
}

// Starts the next definition of a kind; -1 (and a note) when its table is full.
int TDBDef::StartDefinition(int& next, int limit, const std::string& name, const char* kind) {
  if (next >= limit) {
    ignored_.push_back(std::string(kind) + " " + name + " (more than 8 " + kind + "s)");
    return -1;
  }
  defs_[next].name = name;
  return next++;
}

void TDBDef::AddEntry(int def, const std::string& name, int32_t code, const std::string& typeName) {
  Definition& d = defs_[def];
  if (d.count >= kMaxEntries) {
    ignored_.push_back("entry " + name + " of " + d.name + " (more than 50 entries)");
    return;
  }
  d.entries[d.count] = Entry{code, name};
  // Also a field with no type name at all: it resolves to nothing and so
  // drops its definition, instead of being kept as a field of no width.
  if (code < 0) {
    if (forwardRefs_.size() < static_cast<size_t>(kMaxForwardRefs))
      forwardRefs_.push_back(ForwardRef{typeName, def, d.count});
    else
      ignored_.push_back("type " + typeName + " of field " + name + " (more than 31 forward references)");
  }
  d.count += 1;
}

void TDBDef::ReadDefinitions(const std::string& fileName, Prompter& prompter) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return;
  int current = -1;
  bool pendingRecord = false;
  {
    TReadGed reader(fileName);
    try {
      while (reader.ReadLine()) {
        if (reader.Level == 0) {
          if (reader.Tag == "CHOICE") {
            current = StartDefinition(nextChoice_, kDefinitionCount, reader.XRef, "choice");
            if (current >= 0) AddEntry(current, std::string(), 0, std::string());
          } else if (reader.Tag == "GROUP") {
            current = StartDefinition(nextGroup_, kFirstChoice, reader.XRef, "group");
          } else if (reader.Tag == "RECORD") {
            current = StartDefinition(nextRecord_, kFirstGroup, reader.XRef, "record-type");
            pendingRecord = current >= 0;
          } else {
            if (reader.Tag == "EOF") complete_ = true;
            current = -1;
            pendingRecord = false;
          }
        } else if (reader.Level == 1) {
          if (reader.Tag == "FIELD" && current >= 0) {
            const int32_t code = TypeCode(reader.Value);
            AddEntry(current, reader.XRef, code, code < 0 ? reader.Value : std::string());
          } else if (reader.Tag == "WORD" && current >= 0) {
            AddEntry(current, reader.Value, 0, std::string());
          } else if (reader.Tag == "PICTURE") {
            pendingRecord = false;
          }
        }
      }
    } catch (const std::exception& e) {
      prompter.Notify(Notice{NoticeKind::Warning, e.what(), 100});
    }
  }
  if (pendingRecord && current >= 0) defs_[current].name.clear();
  ResolveForwardRefs();
  if (!ignored_.empty()) {
    std::string text = "control.ged defines more than this program can hold; ignored:";
    for (const std::string& item : ignored_) text += "\r" + item;
    prompter.Notify(Notice{NoticeKind::Warning, text, 100});
  }
}

void TDBDef::ResolveForwardRefs() {
  for (const ForwardRef& ref : forwardRefs_) {
    const int32_t code = TypeCode(ref.typeName);
    defs_[ref.def].entries[ref.entry].code = code;
    if (code < 0) defs_[ref.def].name.clear();
  }
}

void ResetSizeLines(const std::string& fileName) {
  namespace fs = std::filesystem;
  const std::string newPath = fs::path(fileName).replace_extension(".new").string();
  const std::string backupPath = fs::path(fileName).replace_extension(".gbu").string();
  {
    const int inFd = OpenPlainFileForReading(fileName);
    std::FILE* in = ::fdopen(inFd, "rb");
    if (!in) {
      const int err = errno;
      ::close(inFd);
      throw InOutError::FromErrno(err);
    }
    std::FILE* out = std::fopen(newPath.c_str(), "wb");
    if (!out) {
      const int err = errno;
      std::fclose(in);
      throw InOutError::FromErrno(err);
    }
    std::string line;
    bool ok = true;
    try {
      while (ReadTextLine(in, line)) {
        if (line.compare(0, 6, "1 SIZE") == 0 && line.size() >= 6) line = "1 SIZE 0";
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) ok = false;
      }
    } catch (...) {
      std::fclose(in);
      std::fclose(out);
      std::error_code ec;
      fs::remove(newPath, ec);
      throw;
    }
    ok = FlushFile(out) && ok;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
      std::error_code ec;
      fs::remove(newPath, ec);
      throw InOutError("Disk write error");
    }
  }
  std::error_code ec;
  fs::remove(backupPath, ec);
  fs::rename(fileName, backupPath, ec);
  // The folder must never be left without its control.ged.
  fs::rename(newPath, fileName, ec);
  if (ec) {
    std::error_code back;
    if (!fs::exists(fileName, back)) fs::rename(backupPath, fileName, back);
    throw InOutError::FromErrno(ec.value());
  }
}

}  // namespace rav
