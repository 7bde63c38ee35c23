// Database names with blanks, hyphens, parentheses and letters outside ASCII
// back up, list, restore, delete, export and import like oak.tav, and the
// archives name them so that other tools read the names back.
#include <gtest/gtest.h>

#include "backup/archive_files.h"
#include "backup/archive_list.h"
#include "backup/archive_names.h"
#include "backup/database_import.h"
#include "backup/list_entry.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "support/local_date.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::Quoted;
using test::RunTool;
using test::ScriptedPrompter;
using test::TempFolder;

// A database name with a letter outside ASCII, written as explicit UTF-8 bytes so the test does
// not depend on the encoding of the source file.
const char* const kMueller = "M\xC3\xBCller.tav";

// File name -> (list name key, date key, time key, entry database, date, mark, time, other).
struct NameCase {
  std::string file;
  std::string listName, listDate, listTime;
  // An empty database field means ParseListEntry must report the name as not recognised.
  std::string database, date, mark, time, other;
};

TEST(ArchiveNamePatterns, GroupsOfOldAndNewNames) {
  // Undated names keep the whole file name, .zip included, as their name key, but parse to the
  // name without .zip. A copy suffix is cut off into Other and leaves the date fields empty.
  // notes.zip gives keys but is not recognised.
  const NameCase cases[] = {
      // Every name the patterns took before keeps its groups.
      {"oak.tav(250314-0930).zip", "oak.tav", "250314", "0930", "oak.tav", "250314", "-", "0930", ""},
      {"oak.tav(250314x0930).zip", "oak.tav", "250314", "0930", "oak.tav", "250314", "x", "0930", ""},
      {"Oak.TAV(250314-0930).zip", "Oak.TAV", "250314", "0930", "Oak.TAV", "250314", "-", "0930", ""},
      {"a.tav.zip", "a.tav.zip", "", "", "a.tav", "", "", "", ""},
      {"oak.tav copy (2).zip", "oak.tav", "", "", "oak.tav", "", "", "", " copy (2)"},
      {"elm_2.tvm(250101-1200).zip", "elm_2.tvm", "250101", "1200", "elm_2.tvm", "250101", "-", "1200", ""},
      {"notes.zip", "notes.zip", "", "", "", "", "", "", ""},
      // Names the name dialog or the file system allow.
      {"Ash New.tvg(250314-0930).zip", "Ash New.tvg", "250314", "0930", "Ash New.tvg", "250314", "-", "0930", ""},
      {"my-db.tav(250314x0930).zip", "my-db.tav", "250314", "0930", "my-db.tav", "250314", "x", "0930", ""},
      {std::string(kMueller) + "(250314-0930).zip", kMueller, "250314", "0930", kMueller, "250314", "-", "0930", ""},
      {"oak (2).tav(250314-0930).zip", "oak (2).tav", "250314", "0930", "oak (2).tav", "250314", "-", "0930", ""},
      {"O'Brien & Co.tvh(250314-0930).zip", "O'Brien & Co.tvh", "250314", "0930", "O'Brien & Co.tvh", "250314", "-",
       "0930", ""},
      {"\xE6\x9D\xB1\xE4\xBA\xAC.tav.zip", "\xE6\x9D\xB1\xE4\xBA\xAC.tav.zip", "", "", "\xE6\x9D\xB1\xE4\xBA\xAC.tav",
       "", "", "", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::array<std::string, 3> keys;
    // Every row must give keys, including notes.zip, which ParseListEntry does not recognise.
    ASSERT_TRUE(ArchiveSortKeys(c.file, true, keys));
    EXPECT_EQ(keys, (std::array<std::string, 3>{c.listName, c.listDate, c.listTime}));
    const ParsedEntry parsed = ParseListEntry(c.file);
    // Recognition is tied to a non-empty database, so neither may hold without the other.
    EXPECT_EQ(parsed.Recognised, !c.database.empty());
    EXPECT_EQ(parsed.Database, c.database);
    EXPECT_EQ(parsed.Date, c.date);
    EXPECT_EQ(parsed.Mark, c.mark);
    EXPECT_EQ(parsed.Time, c.time);
    EXPECT_EQ(parsed.Other, c.other);
  }
}

TEST(ArchiveNamePatterns, ImportNameOfAPath) {
  // The name comes from the archive's own name when it holds one, else from the folder above it,
  // as elm.tvg is taken from D:\elm.tvg\old.zip. data.zip in a plain folder gives nothing, and
  // both backslash and slash paths are read.
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\Backups\\oak.tav(250314-0930).zip", "oak.tav"},
      {"D:\\elm.tvg\\old.zip", "elm.tvg"},
      {"C:\\Archive\\data.zip", ""},
      {"/home/ann/My Backups/Ash New.tvg(250314-0930).zip", "Ash New.tvg"},
      {std::string("/b/") + kMueller + "(250314-0930).zip", kMueller},
      {"/b/oak (2).tav(250314-0930).zip", "oak (2).tav"},
      {"/b/\xFF\xFE.tav.zip", ""},  // no UTF-8: no name
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(ImportDatabaseName(path), name) << path;
}

TEST(ArchiveNamePatterns, AnImpossibleDateSaysSo) {
  for (const char* entry : {"oak.tav(251301-0930).zip", "oak.tav(250230-0930).zip", "oak.tav(250314-2400).zip",
                            "oak.tav(25a314-0930).zip"}) {
    // RestoreFileText itself must throw, so reaching the next line is a failure.
    try {
      RestoreFileText(ParseListEntry(entry));
      ADD_FAILURE() << entry;
    } catch (const Error& e) {
      // The message is the same whether the month, the day, the hour or a digit is wrong.
      EXPECT_STREQ(e.what(), "The date in the name of this archive is not valid") << entry;
    }
  }
}

// Each parameter is a database name that runs through the whole chain of actions in the test
// below.
class NamedDatabase : public ::testing::TestWithParam<std::string> {};

// Back up, list, choose, restore, export, import and delete, each as for oak.tav.
TEST_P(NamedDatabase, GoesThroughEveryBackupAction) {
  const std::string name = GetParam();
  TempFolder tmp;
  fs::create_directories(tmp / "src");
  fs::create_directories(tmp / "backups");
  const fs::path source = test::WriteDatabase(tmp / "src", name, {"Person"}, "archived");
  const auto archived = FolderContents(source);

  // The mark '-' and the date 14 March 2025 09:30 give the name plus (250314-0930).zip, which the
  // next lines check against the listing.
  const std::string archive =
      SaveAsZip(source.string(), (tmp / "backups").string(), '-', test::LocalDate(2025, 3, 14, 9, 30));
  const std::string file = name + "(250314-0930).zip";
  EXPECT_EQ(fs::path(archive).filename().string(), file);
  EXPECT_EQ(FillList((tmp / "backups").string(), true), std::vector<std::string>{file});

  // The source path is the open database, so the verdict must match by name even when the name
  // holds blanks, hyphens, parentheses or quotes.
  const EntryDisplay shown = DisplayListEntry(file, source.string(), false);
  EXPECT_EQ(shown.Verdict.Text, kValidToRestore);
  EXPECT_EQ(shown.RestoreFile, name + " 14 Mar 2025 09:30");

  // One data file is changed so that the restore has something to undo. Afterwards the folder must
  // match the archived snapshot again.
  test::WriteFileBytes(source / "Person.dat", "changed");
  ScriptedPrompter prompter;
  // The prompter records any question asked; its transcript is printed only when the restore does
  // not report Restored.
  EXPECT_EQ(RestoreFromArchive(source.string(), archive, false, prompter), RestoreResult::Restored)
      << prompter.Transcript();
  EXPECT_EQ(FolderContents(source), archived);

  fs::create_directories(tmp / "export");
  // Export copies the archive into the target folder under the same file name and returns that
  // path.
  EXPECT_EQ(ExportArchive(archive, (tmp / "export").string()), (tmp / "export" / file).string());

  // The added database must come out under its own name in Tavrin, holding the archived files.
  const ImportResult imported = AddDatabaseFromZip((tmp / "export" / file).string(), (tmp / "Tavrin").string(),
                                                   (tmp / "Temp").string(), prompter);
  EXPECT_EQ(imported.Text, "Database " + name + " added") << prompter.Transcript();
  EXPECT_EQ(FolderContents(tmp / "Tavrin" / name), archived);

  // Deleting the only archive leaves the list empty.
  EXPECT_TRUE(DeleteArchive(archive));
  EXPECT_TRUE(FillList((tmp / "backups").string(), true).empty());
}

INSTANTIATE_TEST_SUITE_P(Names, NamedDatabase,
                         ::testing::Values("Ash New.tvg", "my-db.tav", kMueller, "oak (2).tav", "O'Brien & Co.tvh"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names use the index, because the parameters hold blanks, quotes
                           // and non-ASCII bytes that gtest does not allow in test names.
                           return "Name" + std::to_string(info.index);
                         });

// Names outside ASCII are stored in UTF-8 with the language-encoding flag;
// ASCII names without it. Other tools read both back as they were.
TEST(BackupNames, OtherToolsReadTheNamesBack) {
  TempFolder tmp;
  fs::create_directories(tmp / "src");
  const fs::path source = test::WriteDatabase(tmp / "src", kMueller, {"Person"});
  const std::string archive = SaveAsZip(source.string(), tmp.Path().string(), '-', test::LocalDate(2025, 1, 1));
  // Entries are stored under the database folder with a backslash separator, so each tool's output
  // is searched for that exact text.
  const std::string stored = std::string(kMueller) + "\\control.ged";

  // Finding the UTF-8 bytes in unzip's listing shows that it read the name as UTF-8.
  const auto unzip = RunTool("unzip -l " + Quoted(archive));
  EXPECT_EQ(unzip.status, 0) << unzip.output;
  EXPECT_NE(unzip.output.find(stored), std::string::npos) << unzip.output << stored;

  // 7-Zip runs under a UTF-8 locale so that it prints the name as UTF-8 bytes.
  const auto sevenZip = RunTool("LC_ALL=C.UTF-8 7z l -ba " + Quoted(archive));
  EXPECT_EQ(sevenZip.status, 0) << sevenZip.output;
  EXPECT_NE(sevenZip.output.find(stored), std::string::npos) << sevenZip.output;

  // Python's zipfile picks the name's encoding by the 0x800 flag. The script prints that bit in
  // hex beside the name, writing UTF-8 bytes so the output does not depend on the locale.
  const std::string script =
      "import sys, zipfile\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "    sys.stdout.buffer.write(('%x %s\\n' % (i.flag_bits & 0x800, i.filename)).encode('utf-8'))\n";
  test::WriteFileBytes(tmp / "names.py", script);
  const auto python = RunTool("python3 " + Quoted(tmp / "names.py") + " " + Quoted(archive));
  EXPECT_EQ(python.status, 0) << python.output;
  // Only the first entry is checked: it must carry the 0x800 flag and be the database's
  // control.ged.
  EXPECT_EQ(python.output.substr(0, python.output.find('\n')), "800 " + stored);
}

}  // namespace
}  // namespace rav
