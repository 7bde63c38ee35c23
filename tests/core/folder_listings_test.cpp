// Kept listings answer look-ups until they are told of a change: a name
// looked up in a listing older than the change would send a move or a
// restore to the wrong file, or to none.
#include "platform/folder_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/path.h"
#include "support/counted_listings.h"
#include "support/temp_folder.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

struct Tree {
  TempFolder tmp;
  std::string db = (tmp / "oak.tav").string();
  std::string sub = db + "/rvk$bk";
  std::string sibling = db + "2";  // shares the database folder's name as its beginning
  Tree() {
    fs::create_directories(sub);
    fs::create_directories(sibling);
    WriteFileBytes(fs::path(db) / "Person.DAT", "x");
    WriteFileBytes(fs::path(sub) / "person.dat", "y");
  }
};

TEST(FolderListings, AFolderIsListedOnceHoweverItIsSpelt) {
  Tree tree;
  CountedListings counted;
  FolderListings listings(counted);
  for (const std::string& folder : {tree.db, tree.db + "/", tree.db + "/.", tree.sub + "/.."}) {
    EXPECT_EQ(listings.Find(folder, "person.dat"), "Person.DAT") << folder;
    EXPECT_EQ(listings.Find(folder, "family.dat"), std::nullopt) << folder;
    EXPECT_EQ(listings.List(folder).size(), 2u) << folder;
  }
  EXPECT_EQ(listings.PathOf(tree.db, "PERSON.dat"), JoinPath(tree.db, "Person.DAT"));
  EXPECT_EQ(listings.PathOf(tree.db, "Family.dat"), JoinPath(tree.db, "Family.dat"));
  EXPECT_EQ(counted.listings, 1);
}

// Which kept listings a change at a path drops: the folder holding it, and
// the path itself with everything below it, and nothing else.
TEST(FolderListings, AChangeDropsTheListingsItMakesStale) {
  struct Case {
    const char* label;
    std::string (*changed)(const Tree&);
    bool db, sub, sibling;  // listed again afterwards
  };
  const Case cases[] = {
      {"a file in the database folder", [](const Tree& t) { return t.db + "/Person.da$"; }, true, false, false},
      {"a file in the sub-folder", [](const Tree& t) { return t.sub + "/flag"; }, false, true, false},
      {"the sub-folder", [](const Tree& t) { return t.sub; }, true, true, false},
      {"the sub-folder, a separator after it", [](const Tree& t) { return t.sub + "/"; }, true, true, false},
      {"the database folder", [](const Tree& t) { return t.db; }, true, true, false},
      {"the folder beside it", [](const Tree& t) { return t.sibling; }, false, false, true},
      {"a file of another folder", [](const Tree& t) { return t.tmp.Path().string() + "/x/y"; }, false, false, false},
  };
  for (const Case& c : cases) {
    Tree tree;
    CountedListings counted;
    FolderListings listings(counted);
    const std::string folders[] = {tree.db, tree.sub, tree.sibling};
    for (const std::string& folder : folders) listings.Find(folder, "person.dat");
    listings.Forget(c.changed(tree));
    const bool expected[] = {c.db, c.sub, c.sibling};
    for (size_t i = 0; i < 3; ++i) {
      const int before = counted.listings;
      listings.Find(folders[i], "person.dat");
      EXPECT_EQ(counted.listings - before, expected[i] ? 1 : 0) << c.label << ": " << folders[i];
    }
  }
}

TEST(FolderListings, KeptListingsAnswerUntilTheChangeIsTold) {
  Tree tree;
  FolderListings listings(SystemFiles());
  const std::string missing = tree.db + "/new";
  EXPECT_EQ(listings.Find(tree.db, "lists.dat"), std::nullopt);
  EXPECT_EQ(listings.Find(missing, "lists.dat"), std::nullopt);
  fs::create_directory(missing);
  WriteFileBytes(fs::path(tree.db) / "LISTS.dat", "");
  WriteFileBytes(fs::path(missing) / "Lists.DAT", "");
  // A folder that was missing was not kept as empty.
  EXPECT_EQ(listings.Find(missing, "lists.dat"), "Lists.DAT");
  EXPECT_EQ(listings.Find(tree.db, "lists.dat"), std::nullopt);
  listings.Forget(tree.db + "/LISTS.dat");
  EXPECT_EQ(listings.Find(tree.db, "lists.dat"), "LISTS.dat");
}

}  // namespace
}  // namespace rav::test
