#pragma once
// The previous version of a database: the files that a reorganisation in
// place replaced, kept in the folder "rvk$bk" until the user restores or
// purges them. Its status decides which maintenance actions are offered.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace rav {

enum class PrevStatus { None, Complete, Partial };

// "none", "complete", "partial".
const char* PrevStatusName(PrevStatus status);

struct PrevVersion {
  PrevStatus status = PrevStatus::None;
  std::optional<std::time_t> flagTime;  // when the flag file exists
};

class TPreviousVersion {
 public:
  // RecordTypes: the names of the open database's record types in order.
  TPreviousVersion(std::string dbFolder, std::vector<std::string> recordTypes, FileSystem& files);

  // Complete when every file tested is there, partial when the scan finds
  // some and misses some. The files tested are those that the flag lists;
  // without a list, each record type is tested data, index, space, stopping
  // at its first missing file.
  // Files are found whatever their letter case; two names in one folder
  // that differ only in case throw an Error naming both, here and below.
  PrevVersion Status();
  // Moves back every file of the defined record types that is there, each
  // replacing the current file in one step; a file that the reorganisation
  // wrote with no saved counterpart (the flag's list says which) is moved
  // aside first and removed at the end. Then removes the flag and the folder
  // when it is empty. After a failure everything stays for the next Restore.
  // Returns what stood in the way, one text per step that failed (the
  // system's message and the path), empty when it finished.
  // Throws FileError, changing nothing, when the flag cannot be read.
  std::vector<std::string> Restore();
  // Deletes the defined record types' files and the flag, and the folder
  // when it is empty. Returns what stood in the way, as Restore does.
  std::vector<std::string> Purge();

  // Suffix of a file moved aside by Restore inside the folder.
  static constexpr const char* kAsideSuffix = ".new";

 private:
  void FindFolder();
  std::string PrevFile(const std::string& name) const;
  std::string CurrentFile(const std::string& name) const;
  std::string AsideFile(const std::string& file) const;
  std::optional<std::vector<std::string>> SavedList() const;
  static std::vector<std::string> ListedFiles(const std::vector<std::string>& list, const std::string& name);
  bool MoveAsideWritten(const std::vector<std::string>& listed, const std::string& name);
  void RemoveAsideFiles();
  void RemoveFlagAndFolder();

  std::string dbFolder_;
  std::string prevFolder_;
  std::vector<std::string> recordTypes_;
  FileSystem& files_;
  std::vector<std::string> failures_;  // of the Restore or Purge under way
};

// What a Restore or Purge that could not finish tells, before each thing
// that stood in its way.
inline constexpr const char* kRestoreBlockedText = "The previous version could not be restored whole: ";
inline constexpr const char* kPurgeBlockedText = "The previous version could not be purged whole: ";

// The text of the status: "none", or the flag's date and time followed by
// " complete" or " partial" (the time left out at exactly midnight).
using TimeFormatter = std::function<std::string(std::time_t, bool withTime)>;
std::string LocalDateTimeText(std::time_t time, bool withTime);
std::string PrevStateText(const PrevVersion& prev, const TimeFormatter& format = LocalDateTimeText);

// Which maintenance buttons are offered. Restore is offered for a partial
// previous version too: after an interrupted or partly failed run it is the
// way back to the old files, and it moves exactly the files that are there.
struct MaintenanceButtons {
  bool restore = false;
  bool purge = false;
  bool proceed = false;  // "Reorganize"
};
MaintenanceButtons ButtonsFor(PrevStatus status, bool resizing, bool hasErrors);

}  // namespace rav
