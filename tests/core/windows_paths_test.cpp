// Paths as Windows writes them: either separator is taken, built paths use
// the backslash, and a drive's root or a share keeps its separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/path.h"
#include "widgets/folder_list.h"

namespace rav {
namespace {

// Each case holds the expected results of LastComponent, ParentFolder and
// WithoutTrailingSeparators for the same path.
struct PathCase {
  std::string path;
  std::string last;
  std::string parent;
  std::string trimmed;
};

TEST(WindowsPaths, SplitAtEitherSeparatorAndKeepTheRoot) {
  // A trailing separator is ignored when splitting. The parent of an item at a drive's root is
  // "C:\\", separator kept, and a share's parent keeps its trailing backslash. A bare name has an
  // empty parent.
  const PathCase cases[] = {
      {"C:\\data\\oak.tav", "oak.tav", "C:\\data", "C:\\data\\oak.tav"},
      {"C:/data/oak.tav\\", "oak.tav", "C:/data", "C:/data/oak.tav"},
      {"C:\\oak.tav", "oak.tav", "C:\\", "C:\\oak.tav"},
      {"C:\\", "", "C:\\", "C:\\"},
      {"\\\\server\\share\\oak.tav", "oak.tav", "\\\\server\\share\\", "\\\\server\\share\\oak.tav"},
      {"\\\\server\\share\\", "", "\\\\server\\share\\", "\\\\server\\share\\"},
      {"oak.tav", "oak.tav", "", "oak.tav"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LastComponent(c.path), c.last);
    EXPECT_EQ(ParentFolder(c.path), c.parent);
    EXPECT_EQ(WithoutTrailingSeparators(c.path), c.trimmed);
  }
}

TEST(WindowsPaths, JoinWithTheBackslash) {
  EXPECT_EQ(JoinPath("", "a"), "a");
  EXPECT_EQ(JoinPath("C:\\x", "a"), "C:\\x\\a");
  EXPECT_EQ(JoinPath("C:\\x\\", "a"), "C:\\x\\a");
  // The base already ends with a separator, so no backslash is added, and its forward slash stays
  // as it is.
  EXPECT_EQ(JoinPath("C:/x/", "a"), "C:/x/a");
}

// The folder list starts at the drive's root and goes back up by it.
TEST(WindowsPaths, FolderListStartsAtTheDrive) {
  // The items are the drive root, then each path component, then the extra names. current_index 2
  // points at the path's own last component, and ItemFolder rebuilds the folder up to an item,
  // placing item 3 below the current path.
  const dirlist::FolderListing listing = dirlist::BuildFolderListing("C:\\Tavrin\\Oak.tav", {"rvk$bk"});
  std::vector<std::string> texts;
  for (const dirlist::FolderItem& item : listing.items) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"C:\\", "Tavrin", "Oak.tav", "rvk$bk"}));
  EXPECT_EQ(listing.current_index, 2);
  EXPECT_EQ(dirlist::ItemFolder(listing, "C:\\Tavrin\\Oak.tav", 0), "C:\\");
  EXPECT_EQ(dirlist::ItemFolder(listing, "C:\\Tavrin\\Oak.tav", 1), "C:\\Tavrin");
  EXPECT_EQ(dirlist::ItemFolder(listing, "C:\\Tavrin\\Oak.tav", 3), "C:\\Tavrin\\Oak.tav\\rvk$bk");
}

TEST(WindowsPaths, AbsolutePathsUseTheBackslash) {
  // ".." removes "data", forward slashes become backslashes, and the trailing separator is kept.
  EXPECT_EQ(AbsolutePath("C:/data/../oak.tav/"), "C:\\oak.tav\\");
  EXPECT_EQ(AbsolutePath("C:\\data\\.\\oak.tav"), "C:\\data\\oak.tav");
}

}  // namespace
}  // namespace rav
