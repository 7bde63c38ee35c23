#pragma once
// Opening a database folder and checking it from end to end, as choosing the
// folder in the desktop program does, without drawing anything: the state
// receives the definitions, size type, record statistics and flags.
#include <string>

#include "app/database_state.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

class TRecordTypeScan;

enum class OpenStatus {
  NotDatabase,       // the folder has no size-type extension
  NoDefinitionFile,  // size-typed, but control.ged is missing
  Unreadable,        // control.ged cannot be read (no plain file, no access)
  Incomplete,        // control.ged has no level-0 EOF line
  Unsettled,         // an interrupted change another program keeps from being settled: nothing read
  Opened,            // definitions read, nothing scanned yet
  NoRecordTypes,     // control.ged defines no record type
  WrongSizeType,     // the files show another size type (Expert only)
  Scanned,           // every record type was scanned
};

inline constexpr const char* kNoDefinitionFileText = "No definition file (control.ged) present";
// The window's message line holds about sixty characters; the warning
// before it has said why and what to do.
inline constexpr const char* kUnsettledShortText = "Not opened: an interrupted change is not settled yet";

// The record-type sheets of the open database: the desktop program shows one
// page per record type, the command line keeps the scans for its report.
class RecordSheetHost {
 public:
  virtual ~RecordSheetHost() = default;
  // A new sheet for the record type, about to be scanned.
  virtual TRecordTypeScan& CreateSheet(int recType, const std::string& name) = 0;
  // The sheet's scan yielded false: the sheet goes.
  virtual void DropSheet(int recType) = 0;
  // Whether the sheets may be scanned on worker threads, all created first.
  // A host whose sheets show their progress as they scan says no.
  virtual bool ScansInParallel() const { return false; }
};

// Forgets the database that was open and reads Folder's definitions: sets
// DBFolder, SizeType and DBDef, clears the error and warning sets and the
// summary. First settles what an interrupted change left (the undo
// journal, a killed restore's staged copies) under the lock State holds,
// made exclusive for the moment (SettleLeftovers). Tells "File control.ged
// not complete" for an incomplete file, and why control.ged cannot be read
// when it cannot.
OpenStatus OpenDefinitions(TDatabaseState& state, const std::string& folder, Prompter& prompter);

// Scans every record type in definition order, creating a sheet for each,
// until the first empty name or a wrong-size-type stop. When the host
// allows it, the record types left once the size type is settled are
// scanned side by side; what they tell is passed on in definition order.
bool BuildRecordSheets(TDatabaseState& state, Prompter& prompter, RecordSheetHost& host);

// OpenDefinitions, then BuildRecordSheets. Read-only but for settling what
// a crash left (the undo journal, a half-written control.new, a killed
// restore's staged copies): never re-creates lists.dat. Without a host the
// scans are kept only while they run.
OpenStatus OpenAndScan(TDatabaseState& state, const std::string& folder, Prompter& prompter,
                       RecordSheetHost* host = nullptr);

// Whether Folder holds control.ged, or lists.dat, in any letter case. Two
// names that differ only in case throw an Error naming both.
bool HasDefinitionFile(const std::string& folder);
bool HasListsFile(const std::string& folder, FileSystem& files = SystemFiles());

// Offers to re-create a missing lists.dat (and resets the SIZE lines of
// control.ged, so that Kinhold rebuilds its lists). True when it did. The
// write takes Lock, when one is held, exclusive. A failure throws FileError
// naming the file, and the journal takes back what was written.
bool CheckListsFile(const std::string& folder, Prompter& prompter, FolderLock* lock = nullptr,
                    FileSystem& files = SystemFiles());

}  // namespace rav
