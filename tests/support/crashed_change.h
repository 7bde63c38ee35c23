#pragma once
// A database as a crash leaves it in the middle of a journalled change.
#include <filesystem>

#include "support/database_builder.h"

namespace rav::test {

// Writes Db into Parent as a crash leaves it while a restore of control.ged
// puts the new file in place: the old control.ged set aside in the undo
// journal, the new one not there yet. Yields the database folder.
std::filesystem::path WriteCrashedWithControlGedAside(const DatabaseBuilder& db, const std::filesystem::path& parent);

// The text of the notice that tells that change taken back.
inline constexpr const char* kControlGedRestoreTakenBack =
    "Restore control.ged was interrupted; it has been taken back and the files are as they were before it.";

}  // namespace rav::test
