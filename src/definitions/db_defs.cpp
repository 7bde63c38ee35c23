#include "definitions/db_defs.h"

#include "definitions/read_ged.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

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
  if (SystemFiles().KindOf(fileName) == EntryKind::None) return;
  ParsePosition at;
  ReadLines(fileName, at, prompter);
  // A record type whose picture line never came is no record type.
  if (at.pendingRecord && at.current >= 0) defs_[at.current].name.clear();
  ResolveForwardRefs();
  TellIgnored(prompter);
}

void TDBDef::ReadLines(const std::string& fileName, ParsePosition& at, Prompter& prompter) {
  TReadGed reader(fileName);
  try {
    while (reader.ReadLine()) {
      if (reader.Level == 0) {
        StartBlock(reader, at);
      } else if (reader.Level == 1) {
        TakeBlockLine(reader, at);
      }
    }
  } catch (const std::exception& e) {
    // What was read so far stands.
    prompter.Notify(Notice{NoticeKind::Warning, e.what(), 100});
  }
}

void TDBDef::StartBlock(const TReadGed& line, ParsePosition& at) {
  if (line.Tag == "CHOICE") {
    at.current = StartDefinition(nextChoice_, kDefinitionCount, line.XRef, "choice");
    if (at.current >= 0) AddEntry(at.current, std::string(), 0, std::string());  // the empty choice
  } else if (line.Tag == "GROUP") {
    at.current = StartDefinition(nextGroup_, kFirstChoice, line.XRef, "group");
  } else if (line.Tag == "RECORD") {
    at.current = StartDefinition(nextRecord_, kFirstGroup, line.XRef, "record-type");
    at.pendingRecord = at.current >= 0;
  } else {
    if (line.Tag == "EOF") complete_ = true;
    at.current = -1;
    at.pendingRecord = false;
  }
}

void TDBDef::TakeBlockLine(const TReadGed& line, ParsePosition& at) {
  if (line.Tag == "FIELD" && at.current >= 0) {
    const int32_t code = TypeCode(line.Value);
    // A type not defined yet is looked up again once the whole file is read.
    AddEntry(at.current, line.XRef, code, code < 0 ? line.Value : std::string());
  } else if (line.Tag == "WORD" && at.current >= 0) {
    AddEntry(at.current, line.Value, 0, std::string());
  } else if (line.Tag == "PICTURE") {
    at.pendingRecord = false;
  }
}

void TDBDef::TellIgnored(Prompter& prompter) const {
  if (ignored_.empty()) return;
  std::string text = "control.ged defines more than this program can hold; ignored:";
  for (const std::string& item : ignored_) text += "\r" + item;
  prompter.Notify(Notice{NoticeKind::Warning, text, 100});
}

void TDBDef::ResolveForwardRefs() {
  for (const ForwardRef& ref : forwardRefs_) {
    const int32_t code = TypeCode(ref.typeName);
    defs_[ref.def].entries[ref.entry].code = code;
    if (code < 0) defs_[ref.def].name.clear();
  }
}

namespace {

// Path with its extension (from the last dot of its last component) made
// Extension, or Extension added when it has none.
std::string WithExtension(const std::string& path, const char* extension) {
  size_t nameStart = path.size();
  while (nameStart > 0 && !IsPathSeparator(path[nameStart - 1])) --nameStart;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) return path + extension;
  return path.substr(0, dot) + extension;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = ParentFolder(path);
  return folder.empty() ? "." : folder;
}

// A file as it was before a change, put back when a later step fails.
struct FormerFile {
  EntryKind kind = EntryKind::None;
  std::string bytes;
  FileTime time;
};

FormerFile Remember(FileSystem& files, const std::string& path) {
  FormerFile former;
  former.kind = files.KindOf(path);
  if (former.kind == EntryKind::File) {
    File file = files.Open(path, OpenMode::Read);
    former.bytes = file.ReadRest();
    former.time = file.Modified();
  }
  return former;
}

// Puts Former back as far as the disk allows; the failure that led here is
// the one to tell.
void PutBack(FileSystem& files, const std::string& path, const FormerFile& former) {
  try {
    if (former.kind == EntryKind::File) {
      ReplaceFile(files, path, [&](File& out) {
        out.Write(former.bytes);
        out.SetModified(former.time);
      });
    } else if (former.kind == EntryKind::None) {
      RemoveQuietly(files, path);
    }
  } catch (const std::exception&) {}
}

// Writes From's lines into the new file To, on the disk, every "1 SIZE"
// line made "1 SIZE 0" and every line ended by CR LF. On a failure To is
// removed again.
void WriteWithSizeLinesReset(FileSystem& files, const std::string& from, const std::string& to) {
  File in = files.Open(from, OpenMode::Read);
  File out = CreateTempFile(files, to);
  try {
    TextLines lines(in);
    std::string line;
    while (lines.Next(line)) {
      if (line.compare(0, 6, "1 SIZE") == 0) line = "1 SIZE 0";
      line += "\r\n";
      out.Write(line);
    }
    out.Flush();
    out.Close();
  } catch (...) {
    out = File();
    RemoveQuietly(files, to);
    throw;
  }
}

// Keeps FileName as Backup and puts the finished NewPath in its place. The
// file is never missing: a copy is kept and the new one renamed over it.
// On a failure the earlier Backup is put back.
void InstallKeepingBackup(FileSystem& files, const std::string& fileName, const std::string& newPath,
                          const std::string& backupPath) {
  const FormerFile backup = Remember(files, backupPath);
  try {
    CopyFileReplacing(files, fileName, backupPath);
    files.Rename(newPath, fileName);
  } catch (...) {
    PutBack(files, backupPath, backup);
    throw;
  }
}

}  // namespace

std::string SizeLinesBackupPath(const std::string& fileName, FileSystem& files) {
  return PathOfName(files, FolderOf(fileName), LastComponent(WithExtension(fileName, ".gbu")));
}

void ResetSizeLines(const std::string& fileName, FileSystem& files) {
  const std::string newPath = WithExtension(fileName, ".new");
  WriteWithSizeLinesReset(files, fileName, newPath);
  try {
    InstallKeepingBackup(files, fileName, newPath, SizeLinesBackupPath(fileName, files));
  } catch (...) {
    RemoveQuietly(files, newPath);
    throw;
  }
  files.FlushFolder(FolderOf(fileName));
}

void ClearInterruptedReset(const std::string& fileName, FileSystem& files) {
  const std::string newPath = WithExtension(fileName, ".new");
  try {
    if (files.KindOf(fileName) == EntryKind::File && files.KindOf(newPath) == EntryKind::File) files.Remove(newPath);
  } catch (const FileError&) {
    // Left for the next reset, which replaces it.
  }
}

}  // namespace rav
