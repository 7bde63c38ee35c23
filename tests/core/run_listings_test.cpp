// A run looks its files up in cached folder listings. A lookup after any
// change that the run makes must see the folder as it is: a name found in
// a stale listing would point a move at the wrong file, or at none.
#include "maintenance/run_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_actions.h"
#include "support/counted_listings.h"
#include "support/temp_folder.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

TEST(RunListings, LookupsInAnUnchangedFolderListItOnce) {
  TempFolder tmp;
  const std::string db = (tmp / "oak.tav").string();
  fs::create_directory(db);
  WriteFileBytes(fs::path(db) / "person.DAT", "x");
  CountedListings counted;
  RunListings files(counted);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(FindName(files, db, "Person.dat"), "person.DAT");
    EXPECT_EQ(FindName(files, db + "/", "Person.ind"), std::nullopt);
  }
  EXPECT_EQ(counted.listings, 1);
}

// Every change is looked at through a folder whose listing was cached
// before it (the database folder, its sub-folder "rvk$bk" and the new
// folder of a resize), and the lookups must then agree with the disk.
TEST(RunListings, EveryChangeIsSeenByTheNextLookup) {
  struct Case {
    const char* label;
    std::function<void(FileSystem&, const std::string& db)> change;
  };
  const auto in = [](const std::string& db, const char* name) { return db + "/" + name; };
  const Case cases[] = {
      {"file created", [&](FileSystem& f, const std::string& db) { f.Open(in(db, "Person.da$"), OpenMode::Replace); }},
      {"file created new",
       [&](FileSystem& f, const std::string& db) { f.Open(in(db, "rvk$bk/flag"), OpenMode::CreateNew); }},
      {"moved into a sub-folder",
       [&](FileSystem& f, const std::string& db) { f.Rename(in(db, "person.dat"), in(db, "rvk$bk/person.dat")); }},
      {"moved out of a sub-folder",
       [&](FileSystem& f, const std::string& db) { f.Rename(in(db, "rvk$bk/Family.ind"), in(db, "Family.ind")); }},
      {"moved to a new name",
       [&](FileSystem& f, const std::string& db) { f.RenameNew(in(db, "person.dat"), in(db, "new/Person.dat")); }},
      {"removed", [&](FileSystem& f, const std::string& db) { f.Remove(in(db, "rvk$bk/Family.ind")); }},
      {"folder created", [&](FileSystem& f, const std::string& db) { f.CreateFolder(in(db, "other")); }},
      {"folder removed", [&](FileSystem& f, const std::string& db) { f.RemoveFolder(in(db, "new")); }},
      {"folder renamed",
       [&](FileSystem& f, const std::string& db) { f.Rename(in(db, "rvk$bk"), in(db, "new/RVK$BK")); }},
      {"spelt with a trailing separator",
       [&](FileSystem& f, const std::string& db) { f.Rename(in(db, "./person.dat"), in(db, "rvk$bk/./PERSON.dat")); }},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    const std::string db = (tmp / "oak.tav").string();
    fs::create_directories(fs::path(db) / "rvk$bk");
    fs::create_directories(fs::path(db) / "new");
    WriteFileBytes(fs::path(db) / "person.dat", "x");
    WriteFileBytes(fs::path(db) / "rvk$bk" / "Family.ind", "y");
    RunListings files(SystemFiles());
    const char* names[] = {"person.dat", "Person.da$", "family.ind", "rvk$bk", "other", "new", "flag"};
    const std::string folders[] = {db, db + "/", db + "/rvk$bk", db + "/new", db + "/new/rvk$bk"};
    for (const std::string& folder : folders)
      for (const char* name : names) FindName(files, folder, name);
    c.change(files, db);
    for (const std::string& folder : folders)
      for (const char* name : names)
        EXPECT_EQ(FindName(files, folder, name), FindName(SystemFiles(), folder, name))
            << c.label << ": " << name << " in " << folder;
  }
}

}  // namespace
}  // namespace rav::test
