#pragma once
// The list of the files that reorganisations moved into the previous-version
// folder, kept as the content of its flag file. Without it Restore could not
// tell a space file that the reorganisation wrote for a record type that had
// none from one that was there before, and a restore would leave the new
// space file describing packed data beside the old data.
//
// A flag without a list (written by an earlier version, or emptied) means
// the list is unknown: the previous version is then read from the files
// that the folder holds.
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace rav {

// File names as they lie in the folder ("Person.dat"), in the order saved;
// nothing when there is no flag or it holds no list. Throws InOutError when
// the flag exists but cannot be read.
std::optional<std::vector<std::string>> ReadSavedList(FileSystem& files, const std::string& prevFolder);

// Writes the flag with List, replacing the old flag in one step, so that a
// failure leaves the old list. Throws FileError.
void WriteSavedList(FileSystem& files, const std::string& prevFolder, const std::vector<std::string>& list);

// The temporary name of the flag while it is written.
inline constexpr const char* kFlagTempName = "flag.$";

}  // namespace rav
