#pragma once
// Paths as the system resolves them, every link on the way followed: for
// the folder list, which opens the folder a link leads to as the folder
// itself. Nothing else follows links.
#include <string>

#include "platform/file_system.h"

namespace rav {

// What Path leads to once its links are followed; None when nothing is
// there or it cannot be told.
EntryKind KindFollowingLinks(const std::string& path);

// Path with every link, "." and ".." resolved. Throws FileError when it
// cannot be resolved.
std::string RealPath(const std::string& path);

}  // namespace rav
