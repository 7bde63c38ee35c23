#pragma once
// The libraries beneath the core and the versions this process runs with,
// for the About box and `ravkit-cli --version`.
#include <string>
#include <vector>

namespace rav {

struct LibraryVersion {
  std::string name;
  std::string version;
};

// libzip, zlib and PCRE2, in that order.
std::vector<LibraryVersion> CoreLibraryVersions();

}  // namespace rav
