#pragma once
// How much a folder's volume can still take.
#include <cstdint>
#include <optional>
#include <string>

namespace rav {

// The bytes an ordinary user can still write on the volume that holds
// Folder; nothing when the system does not say.
std::optional<uint64_t> FreeSpaceOf(const std::string& folder);

}  // namespace rav
