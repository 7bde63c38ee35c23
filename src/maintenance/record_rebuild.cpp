#include "maintenance/record_rebuild.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "maintenance/rebuild_files.h"
#include "maintenance/saved_list.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/path.h"

namespace rav {

namespace {

uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutWord(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void ReadExactly(File& file, void* buffer, size_t count) {
  if (file.Read(buffer, count) != count) throw InOutError(kReadPastEnd);
}

void CloseQuietly(File& file) { file = File(); }

std::string Format(const char* format, int32_t a, int32_t b) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(a), static_cast<int>(b));
  return text;
}

}  // namespace

// Writes the new index entry by entry. A run of empty entries is held back
// until a used entry follows it, so that the surplus after the last used RIN
// is never written: the file ends at the last used RIN rounded up to whole
// blocks of entries, or where the old index ended, whichever is shorter.
class TRecordRebuild::IndexWriter {
 public:
  explicit IndexWriter(File& file) : file_(file) {}

  void Append(uint16_t entry) {
    if (entry == kNoRecord) {
      ++pending_;
      return;
    }
    WriteEmpty(pending_);
    pending_ = 0;
    WriteEntry(entry);
    lastUsed_ = written_;
  }

  void Finish() {
    int64_t keep = (lastUsed_ + kIndexGranularity - 1) / kIndexGranularity * kIndexGranularity;
    if (keep < kIndexGranularity) keep = kIndexGranularity;
    const int64_t room = keep - written_;
    WriteEmpty(pending_ < room ? pending_ : room);
    pending_ = 0;
  }

 private:
  void WriteEntry(uint16_t entry) {
    uint8_t bytes[2];
    PutWord(bytes, entry);
    file_.Write(bytes, 2);
    ++written_;
  }
  void WriteEmpty(int64_t count) {
    for (int64_t i = 0; i < count; ++i) WriteEntry(kNoRecord);
  }

  File& file_;
  int64_t pending_ = 0;
  int64_t written_ = 0;
  int64_t lastUsed_ = 0;
};

TRecordRebuild::TRecordRebuild(RebuildTarget target, FileSystem& files, Prompter& prompter, RebuildProgress* progress)
    : target_(std::move(target)), files_(files), prompter_(prompter), progress_(progress), recBuffer_(kRecBufferSize) {}

// The record type's files and temporaries as named on the disk: a database
// copied from a file system that ignores letter case may hold "person.dat",
// and a rewrite keeps that name. Two names differing only in case throw.
void TRecordRebuild::FindNames(const std::string& name) {
  const auto onDisk = [&](const std::string& file) { return FindName(files_, target_.dbFolder, file).value_or(file); };
  for (size_t i = 0; i < kFinalExtensions.size(); ++i) {
    finalNames_[i] = onDisk(name + kFinalExtensions[i]);
    tempNames_[i] = onDisk(name + kTempExtensions[i]);
  }
}

std::string TRecordRebuild::Final(size_t i) const { return FolderFile(target_.dbFolder, finalNames_[i]); }

std::string TRecordRebuild::Temp(size_t i) const { return FolderFile(target_.dbFolder, tempNames_[i]); }

void TRecordRebuild::Tell(const std::string& text) { prompter_.Notify(Notice{NoticeKind::Error, text, 0}); }

bool TRecordRebuild::ProcessRecordType(const std::string& name) {
  if (!IsPlainName(name)) throw Error("Invalid record-type name \"" + name + "\"");
  FindNames(name);
  Files files;
  bool progressShown = false;
  try {
    files.oldIndex = files_.Open(Final(1), OpenMode::Read);
    files.oldData = files_.Open(Final(0), OpenMode::Read);
    files.newIndex = files_.Open(Temp(1), OpenMode::Replace);
    files.newData = files_.Open(Temp(0), OpenMode::Replace);
    nextChunk_ = 0;
    if (progress_) progress_->ProgressStart(static_cast<int32_t>(files.oldIndex.Size() / 2 / 100));
    progressShown = true;

    IndexWriter index(files.newIndex);
    const bool copied = CopyAll(files, index);
    if (progress_) progress_->ProgressEnd();
    progressShown = false;
    CloseQuietly(files.oldData);
    CloseQuietly(files.oldIndex);

    bool installed = false;
    if (copied) {
      index.Finish();
      PadData(files.newData);
      files.newSpace = WriteSpaceFile();
      // All three on the disk before the first of them is installed.
      FlushFiles({&files.newData, &files.newIndex, &files.newSpace});
      files.newData.Close();
      files.newIndex.Close();
      files.newSpace.Close();
      installed = RenameFiles(name);
    }
    CloseAll(files);
    if (!installed) RemoveTemporaries();
    return installed;
  } catch (...) {
    if (progressShown && progress_) progress_->ProgressEnd();
    CloseAll(files);
    RemoveTemporaries();
    throw;
  }
}

void TRecordRebuild::CloseAll(Files& files) {
  CloseQuietly(files.oldData);
  CloseQuietly(files.oldIndex);
  CloseQuietly(files.newIndex);
  CloseQuietly(files.newData);
  CloseQuietly(files.newSpace);
}

// Copies every record that the old index refers to. False when a record
// could not be copied: the new files then lack it and must not be installed,
// even when it was the last entry of the old index.
bool TRecordRebuild::CopyAll(Files& files, IndexWriter& index) {
  uint8_t bytes[2];
  for (int32_t rin = 1; files.oldIndex.Read(bytes, 2) == 2; ++rin) {
    if (rin % 100 == 0 && progress_) progress_->ProgressStep();
    uint16_t entry = GetWord(bytes);
    if (entry != kNoRecord && !CopyRecord(files, rin, entry)) return false;
    index.Append(entry);
  }
  return true;
}

bool TRecordRebuild::CopyRecord(Files& files, int32_t rin, uint16_t& position) {
  File& oldData = files.oldData;
  uint8_t header[kRecordHeaderSize];
  oldData.Seek(static_cast<uint64_t>(position) * static_cast<uint64_t>(target_.oldChunk));
  ReadExactly(oldData, header, sizeof header);
  const int32_t headerRin = GetWord(header);
  const int32_t length = GetWord(header + 4);
  if (headerRin != rin) {
    Tell(Format("header RIN %d <> record rin %d", headerRin, rin));
    return false;
  }
  if (length > kMaxFieldArea) {
    Tell(Format("Record too large (%d in rin %d)", length, rin));
    return false;
  }
  const int32_t chunks = (length + kRecordHeaderSize + target_.newChunk - 1) / target_.newChunk;
  if (nextChunk_ + chunks > kMaxChunks) {
    Tell(Format("Record-type too large for the chunk size %d (rin %d)", target_.newChunk, rin));
    return false;
  }
  PutWord(header + 2, static_cast<uint32_t>(chunks));
  files.newData.Write(header, sizeof header);

  const size_t body = static_cast<size_t>(chunks) * static_cast<size_t>(target_.newChunk) - kRecordHeaderSize;
  ReadExactly(oldData, recBuffer_.data(), static_cast<size_t>(length));
  std::memset(recBuffer_.data() + length, 0, body - static_cast<size_t>(length));
  files.newData.Write(recBuffer_.data(), body);

  position = static_cast<uint16_t>(nextChunk_);
  nextChunk_ += chunks;
  return true;
}

void TRecordRebuild::PadData(File& data) {
  const int64_t written = static_cast<int64_t>(nextChunk_) * target_.newChunk;
  const int64_t padding = written == 0 ? kDataBlock : (kDataBlock - written % kDataBlock) % kDataBlock;
  std::memset(recBuffer_.data(), 0xFF, static_cast<size_t>(padding));
  data.Write(recBuffer_.data(), static_cast<size_t>(padding));
}

File TRecordRebuild::WriteSpaceFile() {
  std::array<uint8_t, kSpaceEntries * 4> bytes;
  bytes.fill(0xFF);
  PutWord(bytes.data(), static_cast<uint32_t>(nextChunk_));
  File file = files_.Open(Temp(2), OpenMode::Replace);
  file.Write(bytes.data(), bytes.size());
  return file;
}

bool TRecordRebuild::RenameFiles(const std::string& name) {
  return target_.resizing ? InstallResized() : InstallInPlace(name);
}

bool TRecordRebuild::InstallResized() {
  if (!Exists(target_.newFolder)) {
    try {
      files_.CreateFolder(target_.newFolder);
    } catch (const FileError&) {
      // told as the failed rename that follows
    }
  }
  bool ok = true;
  for (size_t i = 0; i < kFinalExtensions.size() && ok; ++i)
    ok = Renamed(Temp(i), FolderFile(target_.newFolder, finalNames_[i]));
  ok = ok && FoldersFlushed({target_.newFolder});
  if (!ok) Tell("Rename new files failed");
  return ok;
}

// Moves each current file into the previous-version folder and the new file
// into its place, and lists the moved files in the flag. On any failure the
// moves are undone in reverse order, stopping at the first that fails: what
// stays in the previous-version folder is then always a leading run of data,
// index and space file, which the previous-version status finds and Restore
// moves back.
bool TRecordRebuild::InstallInPlace(const std::string& name) {
  const std::string prev = PrevFolderOf(files_, target_.dbFolder);
  if (!Exists(prev)) {
    try {
      files_.CreateFolder(prev);
    } catch (const FileError&) {
      // told as the failed rename that follows
    }
  }
  for (const char* extension : kFinalExtensions) {
    if (FindName(files_, prev, name + extension)) {
      Tell("Previous back-up exists");
      return false;
    }
  }

  std::array<bool, 3> moved{}, installed{};
  bool ok = true;
  for (size_t i = 0; i < kFinalExtensions.size() && ok; ++i) {
    const std::string current = Final(i);
    const bool spaceMissing = i == 2 && !Exists(current);  // a record type may lack its space file
    if (!spaceMissing) ok = moved[i] = Renamed(current, FolderFile(prev, finalNames_[i]));
    if (ok) ok = installed[i] = Renamed(Temp(i), current);
  }
  ok = ok && FoldersFlushed({prev, target_.dbFolder});
  ok = ok && ListSaved(prev);
  if (ok) return true;

  Tell("RenameFiles failed");
  bool undone = true;
  for (size_t i = kFinalExtensions.size(); i-- > 0 && undone;) {
    const std::string current = Final(i);
    if (moved[i])
      undone = Renamed(FolderFile(prev, finalNames_[i]), current);
    else if (installed[i])
      undone = Removed(current);
  }
  FoldersFlushed({target_.dbFolder, prev});
  if (undone)
    UnlistQuietly(prev);
  else
    ListSaved(prev);
  return false;
}

// After an installation was undone, the flag may already list its files.
void TRecordRebuild::UnlistQuietly(const std::string& prevFolder) {
  if (!savedList_ || !Exists(FolderFile(prevFolder, kFlagFileName))) return;
  try {
    WriteSavedList(files_, prevFolder, *savedList_);
  } catch (const Error&) {}
}

// Adds the files of the record type that lie in the previous-version folder
// to the list in the flag. False when the list could not be written.
bool TRecordRebuild::ListSaved(const std::string& prevFolder) {
  try {
    if (!savedList_) {
      // Entries of an earlier run whose files are gone describe nothing.
      std::vector<std::string> earlier;
      for (const std::string& file : ReadSavedList(files_, prevFolder).value_or(std::vector<std::string>{}))
        if (Exists(FolderFile(prevFolder, file))) earlier.push_back(file);
      savedList_ = std::move(earlier);
    }
    std::vector<std::string> list = *savedList_;
    for (const std::string& file : finalNames_)
      if (Exists(FolderFile(prevFolder, file))) list.push_back(file);
    WriteSavedList(files_, prevFolder, list);
    if (!FoldersFlushed({prevFolder})) return false;
    savedList_ = std::move(list);
    return true;
  } catch (const Error&) {
    return false;
  }
}

void TRecordRebuild::RemoveTemporaries() {
  for (size_t i = 0; i < tempNames_.size(); ++i)
    if (Exists(Temp(i))) Removed(Temp(i));
}

bool TRecordRebuild::Exists(const std::string& path) { return files_.KindOf(path) != EntryKind::None; }

bool TRecordRebuild::Renamed(const std::string& from, const std::string& to) {
  try {
    MoveReplacing(files_, from, to);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

bool TRecordRebuild::Removed(const std::string& path) {
  try {
    files_.Remove(path);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

// Every folder is flushed, even after one has failed.
bool TRecordRebuild::FoldersFlushed(const std::vector<std::string>& folders) {
  bool ok = true;
  for (const std::string& folder : folders) {
    try {
      files_.FlushFolder(folder);
    } catch (const FileError&) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace rav
