#pragma once
// What the database commands share: the folder and record-type arguments
// and the reports for a database that cannot be opened.
#include <string>

#include "app/database_open.h"
#include "cli/cli_prompter.h"
#include "platform/folder_lock.h"

namespace rav::cli {

// The folder argument as an absolute path without a trailing separator.
std::string DatabaseFolder(const std::string& argument);
std::string NotDatabaseText(const std::string& folder);
// Why a database folder could not be opened, naming the folder.
std::string CannotOpenText(OpenStatus status, const std::string& folder);

// "export: /missing: No such folder" when Path is no folder (no file), empty
// when it is one.
std::string MissingFolderText(const std::string& command, const std::string& path);
std::string MissingFileText(const std::string& command, const std::string& path);

// A record type by its name, or by its index; -1 when there is none.
int FindRecordType(const TDBDef& defs, const std::string& argument);
// Names the record type that is not there and the ones that are.
std::string UnknownRecordTypeText(const TDBDef& defs, const std::string& argument, const std::string& folder);

// Reports a database that could not be opened (exit 3).
int ReportCannotOpen(OpenStatus status, const std::string& folder, CliPrompter& prompter, bool json);
// Reports an operation that failed after its messages were given (exit 2).
int ReportFailed(CliPrompter& prompter, bool json);
// Takes the database's lock for the command (a folder that is not a
// database gets none: the command refuses it itself). False, the refusal
// told, when another program holds the lock.
bool LockForCommand(FolderLock& lock, const std::string& folder, LockMode mode, const std::string& activity,
                    CliPrompter& prompter);
// Reports a database in use by another program (exit 3), after the refusal.
int ReportInUse(CliPrompter& prompter, bool json);
// Reports bad usage (exit 64).
int ReportUsage(const std::string& text, CliPrompter& prompter, bool json);

}  // namespace rav::cli
