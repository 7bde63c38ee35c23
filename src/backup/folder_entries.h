#pragma once
// Searching a folder the way the classic file system's directory search
// does: a wildcard mask that ignores ASCII letter case, entries in the order
// the file system returns them, hidden entries skipped. Symbolic links are
// never followed: a link is neither a plain file nor a folder here.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The names of one folder, listed once, for many look-ups that ignore
// letter case as FindName's do (each of which lists the folder again): a
// restore of thousands of files looks each one up. A folder that does not
// exist holds no names.
class FolderNames {
 public:
  FolderNames(FileSystem& files, const std::string& folder);
  // As FindName, and PathOfName, for the folder as it was listed.
  std::optional<std::string> Find(const std::string& name) const;
  std::string PathOf(const std::string& name) const;

 private:
  std::string folder_;
  std::unordered_map<std::string, std::vector<std::string>> byFoldedName_;  // in the folder's order
};

}  // namespace rav
