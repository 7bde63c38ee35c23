#pragma once
// One run over every record type of a database: each is rebuilt in turn and
// gets a status; a failure of one never stops the others. In place the
// replaced files go to the previous version; a resize writes a new database.
#include <string>
#include <vector>

#include "app/database_state.h"
#include "maintenance/record_rebuild.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

enum class RebuildStatus { Processing, Ok, Failed, Error };

// "processing", "OK", "failed", "error".
const char* RebuildStatusText(RebuildStatus status);

inline constexpr const char* kReorganisationFailed = "Reorganisation failed";

// Follows the run: a record type's status is told when it starts and when
// it ends, so that the sheet can show it at once.
class RunListener : public RebuildProgress {
 public:
  virtual void RecordTypeStatus(int /*index*/, const std::string& /*name*/, RebuildStatus /*status*/) {}
};

struct RecordTypeOutcome {
  std::string name;
  RebuildStatus status;
};

struct RunOutcome {
  // false: a resize could not create its database, or two files' names
  // differ only in letter case (told through the prompter)
  bool started = false;
  bool ok = false;  // every record type was rebuilt and installed
  std::vector<RecordTypeOutcome> recordTypes;
};

// Rebuilds every record type of Defs, in definition order, into Target.
RunOutcome RunRebuilds(const TDBDef& defs, const RebuildTarget& target, FileSystem& ops, Prompter& prompter,
                       RunListener* listener = nullptr);

// Reorganises the open database in place and sets state.Reorganised.
RunOutcome ReorganiseInPlace(TDatabaseState& state, FileSystem& ops, Prompter& prompter,
                             RunListener* listener = nullptr);

// Builds the new database NewFolder of size type NewSizeType from the open
// one: creates the folder, copies control.ged and lists.dat, and rebuilds
// every record type into it. The open database is left as it was.
RunOutcome ResizeInto(TDatabaseState& state, int newSizeType, const std::string& newFolder, FileSystem& ops,
                      Prompter& prompter, RunListener* listener = nullptr);

}  // namespace rav
