/*
 * Tests how the folder list turns an open path into rows, and how it reads real folders.
 * BuildFolderListing gives one row per path component, ancestors first and then the open folder,
 * followed by the given subfolder names. current_index marks the open folder's row. ItemFolder
 * maps a row index back to a full path. The fixture builds a temporary tree so ListSubfolders and
 * ResolveFolder can be checked against the file system, including the InOutError for a folder that
 * does not exist.
 */
#include "widgets/folder_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/path.h"

namespace rav::dirlist {
namespace {

namespace fs = std::filesystem;

// The root "/" is a row of its own, so a three-level path gives four path rows, and the subfolders
// keep the order they were passed in.
TEST(FolderList, OpenFolderIsShownAsIndentedPathThenSubfolders) {
  const FolderListing listing = BuildFolderListing("/home/Data/Family", {"Jones", "smith"});
  struct Expected {
    const char* text;
    FolderRole role;
    const char* folder;
  };
  const Expected expected[] = {
      {"/", FolderRole::Ancestor, "/"},
      {"home", FolderRole::Ancestor, "/home"},
      {"Data", FolderRole::Ancestor, "/home/Data"},
      {"Family", FolderRole::Current, "/home/Data/Family"},
      {"Jones", FolderRole::Subfolder, "/home/Data/Family/Jones"},
      {"smith", FolderRole::Subfolder, "/home/Data/Family/smith"},
  };
  ASSERT_EQ(listing.items.size(), std::size(expected));
  EXPECT_EQ(listing.current_index, 3);
  for (size_t i = 0; i < listing.items.size(); ++i) {
    EXPECT_EQ(listing.items[i].text, expected[i].text);
    EXPECT_EQ(listing.items[i].role, expected[i].role) << i;
    // ItemFolder rebuilds each row's path from the open folder: row 2 gives "/home/Data", and row
    // 4 joins "Jones" onto the open folder.
    EXPECT_EQ(ItemFolder(listing, "/home/Data/Family", static_cast<int>(i)), expected[i].folder);
  }
  // Index 6 is one past the last row and -1 is before the first; both give an empty string rather
  // than a path.
  EXPECT_EQ(ItemFolder(listing, "/home/Data/Family", 6), "");
  EXPECT_EQ(ItemFolder(listing, "/home/Data/Family", -1), "");
}

// At the root the only path row is also the current one, so subfolders start at index 1 and get no
// doubled slash.
TEST(FolderList, RootIsTheSingleCurrentItem) {
  const FolderListing listing = BuildFolderListing("/", {"home", "tmp"});
  ASSERT_EQ(listing.items.size(), 3u);
  EXPECT_EQ(listing.current_index, 0);
  EXPECT_EQ(listing.items[0].role, FolderRole::Current);
  EXPECT_EQ(ItemFolder(listing, "/", 0), "/");
  EXPECT_EQ(ItemFolder(listing, "/", 1), "/home");
}

TEST(FolderList, DepthAndJoin) {
  // The root counts as depth 1 although it has no named component.
  EXPECT_EQ(FolderDepth("/"), 1);
  EXPECT_EQ(FolderDepth("/home/Data"), 2);
  EXPECT_EQ(JoinPath("/", "home"), "/home");
  EXPECT_EQ(JoinPath("/home", "ann"), "/home/ann");
}

class FolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the name must be a writable array.
    char name[] = "/tmp/ravkit-folders-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    // The canonical form resolves any link in the temporary path, so expected paths compare equal
    // to ResolveFolder's results.
    root_ = fs::canonical(name).string();
    // Mixed case, a hidden name and alpha2 set up the case-blind sort and the hidden-name filter.
    for (const char* d : {"beta", "Alpha", "gamma", ".hidden", "alpha2"}) fs::create_directory(root_ + "/" + d);
    std::ofstream(root_ + "/file.txt") << "x";
    fs::create_directory_symlink(root_ + "/gamma", root_ + "/link");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(FolderTreeTest, SubfoldersAreSortedIgnoringCaseWithoutFilesOrHiddenOnes) {
  // Alpha sorts before alpha2 without regard to case, file.txt and .hidden are left out, and the
  // directory link is listed. A missing folder gives an empty list, not an error.
  EXPECT_EQ(ListSubfolders(root_), (std::vector<std::string>{"Alpha", "alpha2", "beta", "gamma", "link"}));
  EXPECT_TRUE(ListSubfolders(root_ + "/missing").empty());
}

TEST_F(FolderTreeTest, ResolvesWhatTheListIsAskedToOpen) {
  struct Case {
    std::string requested;
    std::string expected;
  };
  // Relative requests are taken against root_. A trailing separator, "..", square brackets, a file
  // or a wildcard pattern each resolve to the folder meant, and the link resolves to its target.
  const Case cases[] = {
      {root_ + "/beta", root_ + "/beta"},        {"beta", root_ + "/beta"},
      {root_ + "/beta/", root_ + "/beta"},       {"beta/..", root_},
      {"[" + root_ + "/beta]", root_ + "/beta"}, {root_ + "/file.txt", root_},
      {root_ + "/beta/*.zip", root_ + "/beta"},  {"link", root_ + "/gamma"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFolder(root_, c.requested), c.expected) << c.requested;
}

TEST_F(FolderTreeTest, FolderThatCannotBeOpenedRaisesANamedError) {
  try {
    ResolveFolder(root_, "missing");
    FAIL() << "expected an error";
  } catch (const InOutError& e) {
    // The message names the full resolved path, followed by the reason.
    EXPECT_EQ(std::string(e.what()), "Cannot open folder " + root_ + "/missing: File not found");
  }
}

}  // namespace
}  // namespace rav::dirlist
