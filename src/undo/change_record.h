#pragma once
// One journalled change as it is kept on the disk: what it is, and for each
// file it touches what was there before (bytes patched in place, or a whole
// file kept aside) and, once the change is done, how it left the file.
// The text form is plain lines of tab-separated fields, so that a record
// written by one version of the program reads back in the next.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace rav {

enum class ChangeKind { Erase, UseSpare, ListsFile, Restore, RestoreControlGed };

// Bytes of a file changed in place.
struct PatchItem {
  std::string Name;  // relative to the database folder
  uint64_t Offset = 0;
  std::string OldBytes;
  std::string NewBytes;
  FileTime OldTime;  // the file's time before, given back by an undo
};

// A file replaced, created or emptied whole. When it existed, the old file
// is kept in the change's folder as Saved.
struct WholeItem {
  std::string Name;
  bool Existed = false;
  std::string Saved;  // the kept file's name inside the change folder
  // What the file will hold once the change is done, when known beforehand
  // (lets a crash after the last write count as done).
  std::optional<uint64_t> NewSize;
  std::optional<uint64_t> NewHash;
};

// How a change left one file.
struct AfterState {
  std::string Name;
  bool Present = false;
  uint64_t Size = 0;
  FileTime Time;
  uint64_t Hash = 0;  // of the whole file (whole items only)
};

struct ChangeRecord {
  ChangeKind Kind = ChangeKind::Erase;
  int64_t Time = 0;  // seconds since the epoch, when the change began
  std::string RecordType;
  int32_t Rin = 0;
  std::vector<PatchItem> Patches;
  std::vector<WholeItem> Wholes;
  std::vector<std::string> Folders;  // folders the change made, each after its parent
};

std::string ChangeRecordText(const ChangeRecord& record);
// Throws Error on a record that is not well formed.
ChangeRecord ParseChangeRecord(const std::string& text);

std::string AfterStatesText(const std::vector<AfterState>& states);
std::vector<AfterState> ParseAfterStates(const std::string& text);

// "Erase", "Use spare", ... as the list of changes shows it.
std::string ChangeKindTitle(ChangeKind kind);
// "Erase of RIN 8 in Person", as notices name a change.
std::string ChangeTitle(ChangeKind kind, const std::string& recordType, int32_t rin);
// "the repair of RIN 8", "the restore", ... as a refusal names the change.
std::string ChangeDescription(const ChangeRecord& record);

// A 64-bit FNV-1a hash of a whole file, read through the file layer.
uint64_t HashOfFile(FileSystem& files, const std::string& path);
uint64_t HashOfBytes(std::string_view bytes, uint64_t hash = 0xcbf29ce484222325ULL);

}  // namespace rav
