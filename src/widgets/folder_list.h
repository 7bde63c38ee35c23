#pragma once
// What the directory list box shows, worked out without any widget: the
// open folder as an indented path (the root, each ancestor, the folder
// itself) followed by its subfolders, and the folder each item stands for.
#include <string>
#include <vector>

namespace rav::dirlist {

// The picture of an item tells its role.
enum class FolderRole {
  Ancestor,   // "OPENFOLDER": the root and every folder above the open one
  Current,    // "CURRENTFOLDER": the open folder
  Subfolder,  // "CLOSEDFOLDER": a folder inside the open one
};

struct FolderItem {
  std::string text;
  FolderRole role;
};

struct FolderListing {
  std::vector<FolderItem> items;
  int current_index = 0;  // the open folder's item
};

// Items for an absolute, normalised folder path ("/" or "/a/b", no trailing
// separator) followed by the given subfolder names in their given order.
FolderListing BuildFolderListing(const std::string& folder_path, const std::vector<std::string>& subfolders);

// The folder an item stands for; empty for an index outside the listing.
std::string ItemFolder(const FolderListing& listing, const std::string& folder_path, int index);

// The names of the folders inside a folder, ordered without regard to
// case. Hidden folders (names starting with ".") are left out, as the
// classic listing left out hidden folders; an unreadable folder has none.
std::vector<std::string> ListSubfolders(const std::string& folder);

// Number of separators in a path.
int FolderDepth(const std::string& path);

// The folder that writing `requested` into a list showing `current` opens:
// a relative path counts from `current`; a path in square brackets is the
// text between them; a path naming a file, or ending in a name with "*" or
// "?", opens the folder that holds it; the result is the real path
// (symbolic links and "." / ".." resolved, as the system reports a current
// folder). Throws rav::InOutError naming the folder when it does not exist
// or may not be entered; nothing changes then.
std::string ResolveFolder(const std::string& current, const std::string& requested);

}  // namespace rav::dirlist
