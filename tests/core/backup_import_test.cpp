/*
 * Tests database import from zip archives and the archive file actions. ImportDatabaseName is
 * checked on its own. The Import fixture writes oak.tav under src, archives it with SaveAsZip and
 * keeps its files in archived_ as the expected result. Each test then runs AddDatabaseFromZip with
 * one scripted prompter answer and checks the outcome, the text, what the prompter was asked or
 * told, the data folder's contents, and that the temporary folder is gone. The full-disk test
 * fails one chosen file system step, from that call onwards, and expects a Disk Full message
 * naming the failed path. AddZipToBackups, ExportTarget, ExportArchive and DeleteArchive are
 * tested against real files.
 */
#include <gtest/gtest.h>

#include "backup/archive_files.h"
#include "backup/database_import.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "support/failing_file_system.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::ScriptedPrompter;
using test::TempFolder;

const char* const kArchiveName = "oak.tav(250314-0930).zip";

TEST(ImportDatabaseName, TakesTheFirstDatabaseLikeNameInThePath) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The name comes from a path component after a slash or backslash, and its case is kept.
  // /d/elm.tvg/old.zip yields the folder elm.tvg, while oak.tav.zip with no separator before it
  // yields nothing.
  const Case cases[] = {
      {"/backups/oak.tav(250314-0930).zip", "oak.tav"},
      {"D:\\Backups\\oak.tav(250314-0930).zip", "oak.tav"},
      {"/d/elm.tvg/old.zip", "elm.tvg"},
      {"/Archive/data.zip", ""},
      {"/backups/OAK.TVM.zip", "OAK.TVM"},
      {"oak.tav.zip", ""},  // no separator before the name
  };
  for (const Case& c : cases) EXPECT_EQ(ImportDatabaseName(c.path), c.name) << c.path;
}

// Each test gets its own TempFolder; the data folder Tavrin and temp_ do not exist until a test
// makes them.
class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp_ / "backups");
    fs::create_directories(tmp_ / "src");
    const fs::path db = test::WriteDatabase(tmp_ / "src", "oak.tav", {"Person", "Family"}, "imported");
    // The written name depends on the date given, so the archive is renamed to the fixed
    // kArchiveName, whose database name ImportDatabaseName can read.
    const std::string written = SaveAsZip(db.string(), (tmp_ / "backups").string(), '-', std::tm{});
    fs::rename(written, archive_);
    // Taken from the source database itself: every successful import must produce exactly these
    // files.
    archived_ = FolderContents(db);
  }
  // The answer is queued before the call and is only used if the import asks a question; Cancel is
  // the default.
  ImportResult Run(Button answer = Button::Cancel) {
    prompter_.Answer(answer);
    return AddDatabaseFromZip(archive_.string(), data_.string(), temp_.string(), prompter_);
  }
  fs::path Existing(const std::string& name, const std::string& tag) {
    fs::create_directories(data_);
    return test::WriteDatabase(data_, name, {"Person"}, tag);
  }

  TempFolder tmp_;
  // Members are initialised in declaration order, so tmp_ must stay declared above the paths built
  // from it.
  fs::path archive_ = tmp_ / "backups" / kArchiveName;
  fs::path data_ = tmp_ / "Tavrin";
  fs::path temp_ = tmp_ / "open.tav" / "Temp";
  std::map<std::string, std::string> archived_;
  ScriptedPrompter prompter_;

  // Makes only temp_'s parent: temp_ itself must be absent before an import, as
  // ATempFolderLeftFromEarlierStopsTheImport shows.
  void SetUpOpenDatabase() { fs::create_directories(temp_.parent_path()); }
};

TEST_F(Import, ArrivesUnderItsOwnNameWhenThatIsFree) {
  SetUpOpenDatabase();
  const ImportResult result = Run();
  EXPECT_EQ(result.Outcome, ImportOutcome::Added);
  EXPECT_EQ(result.Text, "Database oak.tav added");
  EXPECT_EQ(FolderContents(data_ / "oak.tav"), archived_);
  EXPECT_FALSE(fs::exists(temp_));
  // A free name needs no question and no notice.
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

TEST_F(Import, ArrivesAsBakBesideAnExistingDatabaseThatStaysUntouched) {
  SetUpOpenDatabase();
  const fs::path existing = Existing("OAK.TAV", "mine");  // the same name, ignoring case
  fs::remove(existing / "Person.spc");                    // the archive has one; it must not be added
  // A snapshot of the existing database, compared after the import to prove it untouched.
  const auto before = FolderContents(existing);

  const ImportResult result = Run();
  EXPECT_EQ(result.Outcome, ImportOutcome::AddedAsBackup);
  EXPECT_EQ(result.Text, "Database oak.tav.bak added");
  EXPECT_EQ(FolderContents(existing), before);
  EXPECT_EQ(FolderContents(data_ / "oak.tav.bak"), archived_);
  // The name match ignores case, so no second folder oak.tav appears beside OAK.TAV.
  EXPECT_FALSE(fs::exists(data_ / "oak.tav"));
  EXPECT_FALSE(fs::exists(temp_));
}

TEST_F(Import, WithNameAndBakPresentCancelChangesNothing) {
  SetUpOpenDatabase();
  const fs::path existing = Existing("oak.tav", "mine");
  fs::remove(existing / "Person.spc");
  // With both the name and its .bak taken, the import must ask before it can go on.
  Existing("oak.tav.bak", "older");
  const auto before = FolderContents(data_);

  const ImportResult result = Run(Button::Cancel);
  EXPECT_EQ(result.Outcome, ImportOutcome::NotAdded);
  EXPECT_EQ(result.Text, "No database added");
  // Exactly one question; with Cancel the outcome is NotAdded, and the whole data folder stays
  // byte-identical.
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_EQ(prompter_.Questions()[0].text,
            "Previous database with backup copy\rDispose of backup to accept new database?");
  EXPECT_EQ(prompter_.Questions()[0].kind, NoticeKind::Warning);
  EXPECT_EQ(prompter_.Questions()[0].help, 100);
  EXPECT_EQ(FolderContents(data_), before);
  EXPECT_FALSE(fs::exists(temp_));
}

TEST_F(Import, WithNameAndBakPresentOkReplacesTheBak) {
  SetUpOpenDatabase();
  const fs::path existing = Existing("oak.tav", "mine");
  const auto before = FolderContents(existing);
  Existing("oak.tav.bak", "older");

  // Ok agrees to dispose of the old .bak, which then holds the archived files, while oak.tav keeps
  // its own.
  const ImportResult result = Run(Button::Ok);
  EXPECT_EQ(result.Outcome, ImportOutcome::AddedAsBackup);
  EXPECT_EQ(result.Text, "Database oak.tav.bak added");
  EXPECT_EQ(FolderContents(existing), before);
  EXPECT_EQ(FolderContents(data_ / "oak.tav.bak"), archived_);
}

TEST_F(Import, APathWithoutADatabaseNameIsRefused) {
  SetUpOpenDatabase();
  // data.zip has no database-like name, so the import refuses it before making any folder, and its
  // Text stays empty.
  fs::rename(archive_, tmp_ / "backups" / "data.zip");
  archive_ = tmp_ / "backups" / "data.zip";
  const ImportResult result = Run();
  EXPECT_EQ(result.Outcome, ImportOutcome::NoDatabaseName);
  EXPECT_EQ(result.Text, "");
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].text, "New data must have valid Tavrin format\re.g. foobar.tav");
  EXPECT_FALSE(fs::exists(temp_));
  EXPECT_FALSE(fs::exists(data_));
}

TEST_F(Import, ADamagedArchiveShowsTheLibrarysMessage) {
  SetUpOpenDatabase();
  // Not a zip at all: the notice carries the zip library's own message, and no folder is made.
  test::WriteFileBytes(archive_, "garbage");
  const ImportResult result = Run();
  EXPECT_EQ(result.Outcome, ImportOutcome::FaultyArchive);
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].kind, NoticeKind::Error);
  EXPECT_EQ(prompter_.Notices()[0].text, "Not a zip archive");
  EXPECT_FALSE(fs::exists(temp_));
  EXPECT_FALSE(fs::exists(data_));
}

TEST_F(Import, AHostileArchiveWritesNothingAnywhere) {
  SetUpOpenDatabase();
  // One climbing name spoils the whole archive: even the sound control.ged entry is not written,
  // and nothing appears where ../../evil would land.
  test::BuildArchive(archive_, {{"oak.tav/control.ged", "x"}, {"../../evil", "x"}});
  const ImportResult result = Run();
  EXPECT_EQ(result.Outcome, ImportOutcome::FaultyArchive);
  EXPECT_EQ(prompter_.Notices()[0].text, "Faulty ZIP archive");
  EXPECT_FALSE(fs::exists(tmp_ / "evil"));
  EXPECT_FALSE(fs::exists(tmp_ / "open.tav" / "evil"));
  EXPECT_FALSE(fs::exists(data_));
}

TEST_F(Import, ATempFolderLeftFromEarlierStopsTheImport) {
  // A Temp folder left from an earlier run stops the import with InOutError, and that folder is
  // kept as it was.
  fs::create_directories(temp_);
  EXPECT_THROW(Run(), InOutError);
  EXPECT_FALSE(fs::exists(data_));
  EXPECT_TRUE(fs::exists(temp_));
}

// A disk that fills up while the archive is extracted or the database put
// in place: the import says why, naming the file, and leaves the data
// folder as it was.
TEST_F(Import, OntoAFullDiskSaysWhy) {
  SetUpOpenDatabase();
  Existing("elm.tav", "there");
  const auto before = FolderContents(data_);
  struct Case {
    const char* what;
    test::FaultStep step;
    int count;  // from then on every call of Step fails
  };
  const Case cases[] = {
      {"making the temporary folder", test::FaultStep::Open, 1},
      {"opening the archive", test::FaultStep::Open, 2},
      {"making the extracted folder and files", test::FaultStep::Open, 3},
      {"writing an extracted file", test::FaultStep::Write, 1},
      {"moving the database in", test::FaultStep::Rename, 1},
  };
  for (const auto& [what, step, count] : cases) {
    test::FailingFileSystem full;
    // From the count-th call of the chosen step onwards, every call fails with ENOSPC.
    full.FailAt(step, count, ENOSPC, true);
    ScriptedPrompter prompter;
    std::string said;
    try {
      // The result is ignored; only a thrown message counts, and if nothing is thrown, said stays
      // empty and both find checks fail.
      AddDatabaseFromZip(archive_.string(), data_.string(), temp_.string(), prompter, full);
    } catch (const InOutError& e) {
      said = e.what();
    }
    // Guards against a case whose step was never reached, which would test nothing.
    ASSERT_TRUE(full.Failed()) << what;
    EXPECT_NE(said.find("Disk Full"), std::string::npos) << what << ": " << said << prompter.Transcript();
    EXPECT_NE(said.find(full.FailedPath()), std::string::npos) << what << ": " << said;
    EXPECT_EQ(FolderContents(data_), before) << what;
    EXPECT_FALSE(fs::exists(temp_)) << what;
  }
}

TEST(ArchiveFiles, AddZipToBackupsCopiesKeepingTheTime) {
  TempFolder tmp;
  fs::create_directories(tmp / "elsewhere");
  fs::create_directories(tmp / "backups");
  test::WriteFileBytes(tmp / "elsewhere" / kArchiveName, "PK new");
  test::WriteFileBytes(tmp / "backups" / kArchiveName, "PK old");
  test::SetModTime(tmp / "elsewhere" / kArchiveName, 1500000000);

  // The copy replaces the older file of the same name in backups and keeps the source's
  // modification time.
  EXPECT_EQ(AddZipToBackups((tmp / "elsewhere" / kArchiveName).string(), (tmp / "backups").string()), kZipAdded);
  EXPECT_EQ(test::ReadFileBytes(tmp / "backups" / kArchiveName), "PK new");
  EXPECT_EQ(test::ModTime(tmp / "backups" / kArchiveName), 1500000000);
  // Onto itself: still there, unchanged.
  EXPECT_EQ(AddZipToBackups((tmp / "backups" / kArchiveName).string(), (tmp / "backups").string()), kZipAdded);
  EXPECT_EQ(test::ReadFileBytes(tmp / "backups" / kArchiveName), "PK new");

  std::string reason;
  // A missing target folder gives kZipFailed with the reason filled in, and the folder is not
  // created.
  EXPECT_EQ(AddZipToBackups((tmp / "elsewhere" / kArchiveName).string(), (tmp / "absent").string(), &reason),
            kZipFailed);
  // The system's message, and where it happened.
  EXPECT_EQ(reason.rfind("File not found (" + (tmp / "absent").string() + "/", 0), 0u) << reason;
  EXPECT_FALSE(fs::exists(tmp / "absent"));
}

TEST(ArchiveFiles, ExportGoesToTheFolderOrTheRoot) {
  // The archive's file name is joined to the folder; a trailing slash is not doubled, so "/" gives
  // "/oak.tav(250314-0930).zip".
  EXPECT_EQ(ExportTarget("/b/oak.tav(250314-0930).zip", "/copies"), "/copies/oak.tav(250314-0930).zip");
  EXPECT_EQ(ExportTarget("/b/oak.tav(250314-0930).zip", "/copies/"), "/copies/oak.tav(250314-0930).zip");
  EXPECT_EQ(ExportTarget("/b/oak.tav(250314-0930).zip", "/"), "/oak.tav(250314-0930).zip");

  TempFolder tmp;
  fs::create_directories(tmp / "copies");
  test::WriteFileBytes(tmp / kArchiveName, "PK");
  test::SetModTime(tmp / kArchiveName, 1500000000);
  const std::string written = ExportArchive((tmp / kArchiveName).string(), (tmp / "copies").string());
  EXPECT_EQ(written, (tmp / "copies" / kArchiveName).string());
  EXPECT_EQ(test::ReadFileBytes(written), "PK");
  EXPECT_EQ(test::ModTime(written), 1500000000);
  // A missing target folder and a missing source both throw, rather than return a path.
  EXPECT_THROW(ExportArchive((tmp / kArchiveName).string(), (tmp / "absent").string()), InOutError);
  EXPECT_THROW(ExportArchive((tmp / "missing.zip").string(), (tmp / "copies").string()), InOutError);
}

TEST(ArchiveFiles, DeleteRemovesOnlyTheChosenFile) {
  TempFolder tmp;
  test::WriteFileBytes(tmp / kArchiveName, "PK");
  test::WriteFileBytes(tmp / "other.tav.zip", "PK");
  EXPECT_TRUE(DeleteArchive((tmp / kArchiveName).string()));
  EXPECT_FALSE(fs::exists(tmp / kArchiveName));
  EXPECT_TRUE(fs::exists(tmp / "other.tav.zip"));
  // Already gone: false. A folder with a .zip name is not removed either, and false is returned.
  EXPECT_FALSE(DeleteArchive((tmp / kArchiveName).string()));
  fs::create_directory(tmp / "folder.zip");
  EXPECT_FALSE(DeleteArchive((tmp / "folder.zip").string()));
  EXPECT_TRUE(fs::exists(tmp / "folder.zip"));
}

}  // namespace
}  // namespace rav
