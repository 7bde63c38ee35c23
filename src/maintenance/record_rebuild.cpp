#include "maintenance/record_rebuild.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "maintenance/rebuild_files.h"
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
    : target_(std::move(target)),
      files_(files),
      prompter_(prompter),
      progress_(progress),
      install_(target_, files, prompter),
      recBuffer_(kRecBufferSize) {}

// The record type's files and temporaries as named on the disk: a database
// copied from a file system that ignores letter case may hold "person.dat",
// and a rewrite keeps that name. Two names differing only in case throw.
void TRecordRebuild::FindNames(const std::string& name, RebuiltFiles& type) {
  const auto onDisk = [&](const std::string& file) { return FindName(files_, target_.dbFolder, file).value_or(file); };
  type.name = name;
  for (size_t i = 0; i < kFinalExtensions.size(); ++i) {
    type.finalNames[i] = onDisk(name + kFinalExtensions[i]);
    type.tempNames[i] = onDisk(name + kTempExtensions[i]);
  }
}

void TRecordRebuild::Tell(const std::string& text) { prompter_.Notify(Notice{NoticeKind::Error, text, 0}); }

bool TRecordRebuild::ProcessRecordType(const std::string& name) {
  std::optional<RebuiltFiles> built = Build(name);
  if (!built) return false;
  std::vector<RebuiltFiles> batch;
  batch.push_back(std::move(*built));
  const InstallResult result = Install(batch).front();
  if (result.error) std::rethrow_exception(result.error);
  return result.installed;
}

std::vector<InstallResult> TRecordRebuild::Install(std::vector<RebuiltFiles>& batch) { return install_.Install(batch); }

std::optional<RebuiltFiles> TRecordRebuild::Build(const std::string& name) {
  if (!IsPlainName(name)) throw Error("Invalid record-type name \"" + name + "\"");
  RebuiltFiles type;
  FindNames(name, type);
  const auto path = [&](const std::string& file) { return JoinPath(target_.dbFolder, file); };
  OldFiles old;
  File& newData = type.files[0];
  File& newIndex = type.files[1];
  bool progressShown = false;
  try {
    old.index = files_.Open(path(type.finalNames[1]), OpenMode::Read);
    old.data = files_.Open(path(type.finalNames[0]), OpenMode::Read);
    newIndex = files_.Open(path(type.tempNames[1]), OpenMode::Replace);
    newData = files_.Open(path(type.tempNames[0]), OpenMode::Replace);
    nextChunk_ = 0;
    if (progress_) progress_->ProgressStart(static_cast<int32_t>(old.index.Size() / 2 / 100));
    progressShown = true;

    IndexWriter index(newIndex);
    const bool copied = CopyAll(old, newData, index);
    if (progress_) progress_->ProgressEnd();
    progressShown = false;
    CloseQuietly(old.data);
    CloseQuietly(old.index);
    if (!copied) {
      type.files = {};
      RemoveTemporaries(type);
      return std::nullopt;
    }
    index.Finish();
    PadData(newData);
    type.files[2] = WriteSpaceFile(path(type.tempNames[2]));
    TRebuildInstall::FlushAhead(type);
    return type;
  } catch (...) {
    if (progressShown && progress_) progress_->ProgressEnd();
    old = OldFiles();
    type.files = {};
    RemoveTemporaries(type);
    throw;
  }
}

// Copies every record that the old index refers to. False when a record
// could not be copied: the new files then lack it and must not be installed,
// even when it was the last entry of the old index.
bool TRecordRebuild::CopyAll(OldFiles& old, File& newData, IndexWriter& index) {
  uint8_t bytes[2];
  for (int32_t rin = 1; old.index.Read(bytes, 2) == 2; ++rin) {
    if (rin % 100 == 0 && progress_) progress_->ProgressStep();
    uint16_t entry = GetWord(bytes);
    if (entry != kNoRecord && !CopyRecord(old.data, newData, rin, entry)) return false;
    index.Append(entry);
  }
  return true;
}

bool TRecordRebuild::CopyRecord(File& oldData, File& newData, int32_t rin, uint16_t& position) {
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
  newData.Write(header, sizeof header);

  const size_t body = static_cast<size_t>(chunks) * static_cast<size_t>(target_.newChunk) - kRecordHeaderSize;
  ReadExactly(oldData, recBuffer_.data(), static_cast<size_t>(length));
  std::memset(recBuffer_.data() + length, 0, body - static_cast<size_t>(length));
  newData.Write(recBuffer_.data(), body);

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

File TRecordRebuild::WriteSpaceFile(const std::string& path) {
  std::array<uint8_t, kSpaceEntries * 4> bytes;
  bytes.fill(0xFF);
  PutWord(bytes.data(), static_cast<uint32_t>(nextChunk_));
  File file = files_.Open(path, OpenMode::Replace);
  file.Write(bytes.data(), bytes.size());
  return file;
}

void TRecordRebuild::RemoveTemporaries(const RebuiltFiles& type) {
  for (const std::string& temp : type.tempNames) {
    const std::string path = JoinPath(target_.dbFolder, temp);
    // What cannot be removed stays; the failure that led here is told.
    if (Exists(files_, path)) TryRemove(files_, path);
  }
}

}  // namespace rav
