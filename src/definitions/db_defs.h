#pragma once
// The definitions of a database, read from its control.ged: record types
// (indices 0-7), groups (8-15) and choices (16-23), each with its entries.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

class TReadGed;

inline constexpr int kFirstGroup = 8;
inline constexpr int kFirstChoice = 16;
inline constexpr int kDefinitionCount = 24;
inline constexpr int kMaxEntries = 50;
inline constexpr int kMaxForwardRefs = 31;
inline constexpr int kDateType = 25;
inline constexpr int kTextType = 26;
inline constexpr int kLongTextType = 27;

class TDBDef {
 public:
  // Reads FileName (a missing file leaves the tables empty). Read failures
  // and ignored excess definitions are told through Prompter; failing to
  // open an existing file throws InOutError.
  TDBDef(const std::string& fileName, Prompter& prompter);

  int32_t TypeCode(const std::string& name) const;
  // Asked for every field of every record a scan decodes: kept inline.
  bool IsValidEntry(int def, int entry) const {
    return def >= 0 && entry >= 0 && IsUsed(def) && entry < defs_[def].count;
  }
  int32_t EntryCode(int def, int entry) const { return IsValidEntry(def, entry) ? defs_[def].entries[entry].code : -1; }
  // EntryCode of a valid entry Code (0-127) of Def, or kNoEntry: the one
  // table lookup the scan makes for every field.
  static constexpr int kNoEntry = -128;
  int FieldType(int def, int code) const {
    return def >= 0 && def < kDefinitionCount && code >= 0 && code < kFieldCodes ? fieldTypes_[def][code] : kNoEntry;
  }
  std::string EntryName(int def, int entry) const;
  std::string DefName(int index) const;
  bool Complete() const { return complete_; }

 private:
  struct Entry {
    int32_t code = 0;
    std::string name;
  };
  struct Definition {
    std::string name;
    int32_t count = 0;
    std::array<Entry, kMaxEntries> entries;
  };
  struct ForwardRef {
    std::string typeName;
    int def;
    int entry;
  };

  // Where reading stands: the definition that lines add to (-1: none), and
  // whether it is a record type still waiting for its PICTURE line.
  struct ParsePosition {
    int current = -1;
    bool pendingRecord = false;
  };

  void ReadDefinitions(const std::string& fileName, Prompter& prompter);
  void ReadLines(const std::string& fileName, ParsePosition& at, Prompter& prompter);
  // A level-0 line: starts a record type, group or choice, or ends them.
  void StartBlock(const TReadGed& line, ParsePosition& at);
  // A level-1 line: a field, a word of a choice, or a record type's picture.
  void TakeBlockLine(const TReadGed& line, ParsePosition& at);
  void TellIgnored(Prompter& prompter) const;
  bool IsUsed(int def) const {
    return (def >= 0 && def < nextRecord_) || (def >= kFirstGroup && def < nextGroup_) ||
           (def >= kFirstChoice && def < nextChoice_);
  }
  int StartDefinition(int& next, int limit, const std::string& name, const char* kind);
  void AddEntry(int def, const std::string& name, int32_t code, const std::string& typeName);
  void ResolveForwardRefs();
  void BuildFieldTypes();

  static constexpr int kFieldCodes = 128;
  std::array<Definition, kDefinitionCount> defs_;
  int nextRecord_ = 0;
  int nextGroup_ = kFirstGroup;
  int nextChoice_ = kFirstChoice;
  bool complete_ = false;
  std::vector<ForwardRef> forwardRefs_;
  std::vector<std::string> ignored_;
  std::array<std::array<int8_t, kFieldCodes>, kDefinitionCount> fieldTypes_{};
};

// Rewrites every line of FileName that starts with "1 SIZE" to "1 SIZE 0",
// keeping the old file as the ".gbu" sibling. The new file is written as
// the ".new" sibling and renamed over FileName once it is on the disk.
// Throws FileError naming the file on a failure; FileName and the ".gbu"
// file are then as they were, and no ".new" file is left.
void ResetSizeLines(const std::string& fileName, FileSystem& files = SystemFiles());

// Removes the ".new" sibling of FileName that an interrupted ResetSizeLines
// left behind. Only while FileName is there: the leftover was then never
// put in its place.
void ClearInterruptedReset(const std::string& fileName, FileSystem& files = SystemFiles());

// The ".gbu" sibling of FileName that ResetSizeLines keeps, under the name
// it already has on the disk whatever its letter case.
std::string SizeLinesBackupPath(const std::string& fileName, FileSystem& files = SystemFiles());

}  // namespace rav
