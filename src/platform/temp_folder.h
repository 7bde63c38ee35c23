#pragma once
// A new folder of the user's own under the system's temporary folder.
#include <string>

namespace rav {

// Makes a folder named Prefix followed by a unique suffix, readable only
// by the user where the system can say so; throws FileError when it cannot.
std::string MakeTempFolder(const std::string& prefix);

}  // namespace rav
