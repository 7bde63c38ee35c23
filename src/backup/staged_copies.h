#pragma once
// The copies a restore stages beside the files they will replace, before
// its journal records the change: "Person.dat.rs$" for "Person.dat". A
// restore killed while staging leaves them behind; they are no part of the
// database, and the next open of the database clears them.
#include <string>

#include "platform/file_system.h"

namespace rav {

inline constexpr const char* kStagedSuffix = ".rs$";

// The staged copy of the file at Path.
std::string StagedPathOf(const std::string& path);

// Removes the staged copies (plain files) left directly in Folder. Only
// for a caller that knows no restore is at work there (it holds the
// folder's lock): a running one would lose its copies. Single failures are
// passed over; the next restore replaces what is left.
void ClearStagedCopies(const std::string& folder, FileSystem& files = SystemFiles());

}  // namespace rav
