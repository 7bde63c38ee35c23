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

// Whether Folder holds any staged copy (a plain file of the staged name).
bool HasStagedCopies(const std::string& folder, FileSystem& files = SystemFiles());

// Removes the staged copies (plain files) left directly in Folder. Only
// for a caller that holds the folder's lock alone: a running restore would
// lose its copies, and until the undo journal is settled they may be what
// an interrupted restore was putting in place. Single failures are passed
// over; the next restore replaces what is left.
void ClearStagedCopies(const std::string& folder, FileSystem& files = SystemFiles());

}  // namespace rav
