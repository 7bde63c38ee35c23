#pragma once
// Searching a folder the way the classic file system's directory search
// does: a wildcard mask that ignores ASCII letter case, entries in the order
// the file system returns them, hidden entries skipped. Symbolic links are
// never followed: a link is neither a plain file nor a folder here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"

namespace rav {

// "*" matches any run of characters, "?" any one character; letters are
// compared without regard to ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// Names beginning with a dot are this platform's hidden entries.
bool IsHiddenName(std::string_view name);

enum class EntryKinds { PlainFiles, FilesAndFolders };

// Names of the entries of Folder that match Mask, in the file system's
// order. A folder that does not exist or cannot be read gives no names.
std::vector<std::string> ListFolder(const std::string& folder, std::string_view mask, EntryKinds kinds,
                                    FileSystem& files = SystemFiles());

}  // namespace rav
