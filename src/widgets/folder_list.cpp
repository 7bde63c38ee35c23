/*
 * Works out the directory list's contents without any widget, using free functions that share no
 * state. ResolveFolder turns typed text into the real path of an enterable folder, or throws
 * InOutError. ListSubfolders reads that folder's visible subfolders in case-blind order.
 * BuildFolderListing lays the path out as the root, its ancestors and the folder itself, followed
 * by those names. ItemFolder maps an item back to a path and needs the same folder path the
 * listing was built from.
 */
#include "widgets/folder_list.h"

#include <algorithm>
#include <cerrno>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process_info.h"
#include "platform/real_path.h"

namespace rav::dirlist {

namespace {

// Only ASCII A to Z fold, so other bytes, including those of multi-byte UTF-8 names, compare by
// their plain value.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The order is strict and total: names are compared folded first, and the plain byte comparison
// breaks ties. For example, "Apple" and "apple" fold equal, so "Apple" sorts first because 'A'
// (65) is less than 'a' (97).
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
  });
  if (less) return true;
  // The reversed comparison tells whether a is folded-greater; when neither comparison holds, the
  // two names differ only in case.
  const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
  });
  // Names equal but for case keep a fixed order among themselves.
  return !greater && a < b;
}

// The folder and its ancestors, its root first: "/" here, a drive's root
// ("C:\\") or a share's on Windows.
std::vector<std::string> Ancestry(const std::string& folder_path) {
  std::vector<std::string> chain{WithoutTrailingSeparators(folder_path)};
  // The loop climbs until ParentFolder yields an empty path or the same path, as at the root. For
  // "/a/b" it collects "/a/b", "/a" and "/", and the reverse gives "/", "/a", "/a/b".
  for (std::string parent = ParentFolder(chain.back()); !parent.empty() && parent != chain.back();
       parent = ParentFolder(chain.back()))
    chain.push_back(parent);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

[[noreturn]] void ThrowCannotOpen(const std::string& folder, int err) {
  throw InOutError("Cannot open folder " + folder + ": " + InOutError::FromErrno(err).what());
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The text after the last separator: empty when Path ends in one.
std::string FinalName(const std::string& path) {
  // Only '/' counts as a separator here.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsSomethingButAFolder(const std::string& path) {
  // A missing path gives false, so a name that does not exist is treated as a folder to open and
  // is rejected later.
  const EntryKind kind = KindFollowingLinks(path);
  return kind != EntryKind::None && kind != EntryKind::Folder;
}

// A folder, or a link that leads to one: the list opens either.
bool ShownAsFolder(const std::string& folder, const FolderEntry& entry) {
  if (entry.Kind == EntryKind::Folder) return true;
  // An entry of kind Other, such as a link, is looked up again with links followed, so a link to a
  // folder is listed.
  return entry.Kind == EntryKind::Other && KindFollowingLinks(JoinPath(folder, entry.Name)) == EntryKind::Folder;
}

}  // namespace

FolderListing BuildFolderListing(const std::string& folder_path, const std::vector<std::string>& subfolders) {
  FolderListing listing;
  const std::vector<std::string> chain = Ancestry(folder_path);
  // The first item keeps the full root text, and later items keep only their last component. For
  // "/a/b" the items are "/" and "a" as Ancestor, then "b" as Current.
  for (size_t i = 0; i < chain.size(); ++i)
    listing.items.push_back({i == 0 ? chain[i] : LastComponent(chain[i]),
                             i + 1 == chain.size() ? FolderRole::Current : FolderRole::Ancestor});
  // This is computed before the subfolders are appended, so it is the Current item's index: 2 for
  // "/a/b".
  listing.current_index = static_cast<int>(listing.items.size()) - 1;
  for (const auto& name : subfolders) listing.items.push_back({name, FolderRole::Subfolder});
  return listing;
}

std::string ItemFolder(const FolderListing& listing, const std::string& folder_path, int index) {
  if (index < 0 || index >= static_cast<int>(listing.items.size())) return "";
  const FolderItem& item = listing.items[static_cast<size_t>(index)];
  if (item.role == FolderRole::Subfolder) return JoinPath(folder_path, item.text);
  if (index == listing.current_index) return folder_path;
  // An ancestor's path is rebuilt by joining the root with the names of items 1 through index. For
  // index 1 of "/a/b", JoinPath("/", "a") gives "/a".
  std::string path = listing.items[0].text;  // the root
  for (int i = 1; i <= index; ++i) path = JoinPath(path, listing.items[static_cast<size_t>(i)].text);
  return path;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
  std::vector<FolderEntry> entries;
  try {
    entries = SystemFiles().List(folder);
  } catch (const InOutError&) {
    return {};
  }
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries)
    if (!entry.Name.empty() && entry.Name[0] != '.' && ShownAsFolder(folder, entry)) names.push_back(entry.Name);
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  return names;
}

int FolderDepth(const std::string& path) {
  // Counts the characters IsPathSeparator accepts, so "/" gives 1 and "/a/b" gives 2.
  return static_cast<int>(std::count_if(path.begin(), path.end(), IsPathSeparator));
}

std::string ResolveFolder(const std::string& current, const std::string& requested) {
  std::string text = requested;
  // The brackets are stripped only when both ends carry one, so "[/a]" opens "/a".
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::string target = IsAbsolutePath(text) ? text : JoinPath(current, text);

  // A file, or a pattern, names the folder that holds it.
  const std::string last = FinalName(target);
  if (!last.empty() && (HasWildcard(last) || IsSomethingButAFolder(target))) target = ParentFolder(target);

  const EntryKind kind = KindFollowingLinks(target);
  // The checks run in order: a missing target gives ENOENT, a non-folder gives ENOTDIR, and a
  // nonzero FolderEntryRefusal code is passed on as the cause.
  if (kind == EntryKind::None) ThrowCannotOpen(target, ENOENT);
  if (kind != EntryKind::Folder) ThrowCannotOpen(target, ENOTDIR);
  if (const int refusal = FolderEntryRefusal(target)) ThrowCannotOpen(target, refusal);
  try {
    return RealPath(target);
  } catch (const FileError& e) {
    // A FileError from RealPath is rethrown as InOutError, so callers catch one error type naming
    // the folder.
    ThrowCannotOpen(target, e.Code());
  }
}

}  // namespace rav::dirlist
