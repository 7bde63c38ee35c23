// Archives written here must read with other tools, and archives of a
// database written by other tools must restore and import.
#include <gtest/gtest.h>

#include "backup/archive_names.h"
#include "backup/database_import.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "support/local_date.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::Quoted;
using test::RunTool;
using test::ScriptedPrompter;
using test::TempFolder;

// source_ is oak.tav under src, with the Person and Family types; archives and restore or import
// targets go elsewhere in tmp_.
class Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_ / "src");
    source_ = test::WriteDatabase(tmp_ / "src", "oak.tav", {"Person", "Family"}, "archived");
    // A file beside the record files: ExpectRestores and ExpectImports compare whole folders, so
    // it too must pass through every archive.
    test::WriteFileBytes(source_ / "Local.ini", "[Local]\r\n");
  }
  std::string OurArchive() {
    return SaveAsZip(source_.string(), tmp_.Path().string(), '-', test::LocalDate(2025, 1, 1));
  }
  // Restores Archive into a database oak.tav with other content; true when
  // the database then holds exactly the archived files.
  void ExpectRestores(const fs::path& archive) {
    fs::create_directories(tmp_ / "data");
    // The tag current makes every file differ from the archived ones, so equal contents prove the
    // restore replaced them.
    const fs::path db = test::WriteDatabase(tmp_ / "data", "oak.tav", {"Person", "Family"}, "current");
    ScriptedPrompter prompter;
    EXPECT_EQ(RestoreFromArchive(db.string(), archive.string(), false, prompter), RestoreResult::Restored)
        << prompter.Transcript();
    EXPECT_EQ(FolderContents(db), FolderContents(source_));
    EXPECT_FALSE(fs::exists(db / "Temp"));
  }
  void ExpectImports(const fs::path& archive) {
    ScriptedPrompter prompter;
    // Tavrin does not exist beforehand, so the import takes the archive's own name.
    const ImportResult result =
        AddDatabaseFromZip(archive.string(), (tmp_ / "Tavrin").string(), (tmp_ / "Temp").string(), prompter);
    EXPECT_EQ(result.Text, "Database oak.tav added") << prompter.Transcript();
    EXPECT_EQ(FolderContents(tmp_ / "Tavrin" / "oak.tav"), FolderContents(source_));
  }

  TempFolder tmp_;
  fs::path source_;
};

TEST_F(Interop, InfoZipListsAndTestsOurArchives) {
  const std::string archive = OurArchive();
  const auto listed = RunTool("unzip -l " + Quoted(archive));
  EXPECT_EQ(listed.status, 0) << listed.output;
  // Our archives store names with a backslash as separator, which unzip lists as stored.
  EXPECT_NE(listed.output.find("oak.tav\\control.ged"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("9 files"), std::string::npos) << listed.output;
  const auto tested = RunTool("unzip -t " + Quoted(archive));
  EXPECT_EQ(tested.status, 0) << tested.output;
  EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;

  // Extracting notes the backslashes (a warning, status 1) and treats them as separators.
  const auto extracted = RunTool("cd " + Quoted(tmp_ / "src") + " && rm -rf oak.tav && unzip -q " + Quoted(archive));
  // The backslashes draw a warning from unzip, hence status 1 rather than 0, yet the files still
  // land under oak.tav.
  EXPECT_EQ(extracted.status, 1) << extracted.output;
  EXPECT_NE(extracted.output.find("backslashes as path separators"), std::string::npos) << extracted.output;
  EXPECT_TRUE(fs::exists(source_ / "Person.dat"));
}

TEST_F(Interop, PythonReadsOurArchivesWithoutUtf8FlagOrComment) {
  const std::string archive = OurArchive();
  // The script checks, for each entry, that bit 0x800 of the flags (UTF-8 names) is clear, that
  // the method is store (0) or deflate (8), and that there are no folder entries. It prints the
  // names so that the first can be compared.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "assert z.comment == b''\n"
      "for i in z.infolist():\n"
      "    assert i.flag_bits & 0x800 == 0, i.filename\n"
      "    assert i.compress_type in (0, 8), i.filename\n"
      "    assert not i.is_dir()\n"
      "    print(i.filename)\n";
  test::WriteFileBytes(tmp_ / "check.py", script);
  const auto run = RunTool("python3 " + Quoted(tmp_ / "check.py") + " " + Quoted(archive));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "oak.tav\\control.ged");
}

TEST_F(Interop, InfoZipArchivesWithFolderEntriesRestoreAndImport) {
  const fs::path archive = tmp_ / "oak.tav(250101-0000).zip";
  const auto zipped = RunTool("cd " + Quoted(tmp_ / "src") + " && zip -q -r -6 " + Quoted(archive) + " oak.tav");
  ASSERT_EQ(zipped.status, 0) << zipped.output;
  // The listing must hold a folder entry oak.tav/, so that the restore and import really meet one.
  ASSERT_NE(RunTool("unzip -l " + Quoted(archive)).output.find("oak.tav/\n"), std::string::npos);
  ExpectRestores(archive);
  ExpectImports(archive);
}

TEST_F(Interop, SevenZipArchivesRestoreAndImport) {
  const fs::path archive = tmp_ / "oak.tav(250101-0000).zip";
  // 7-Zip builds the archive from the same source folder; restore and import must accept its
  // layout as well.
  const auto zipped = RunTool("cd " + Quoted(tmp_ / "src") + " && 7z a -tzip -bd " + Quoted(archive) + " oak.tav");
  ASSERT_EQ(zipped.status, 0) << zipped.output;
  ExpectRestores(archive);
  ExpectImports(archive);
}

TEST_F(Interop, OurArchivesRestoreAndImport) {
  // Our own archive must come back out through both readers.
  const fs::path archive = OurArchive();
  ExpectRestores(archive);
  ExpectImports(archive);
}

}  // namespace
}  // namespace rav
