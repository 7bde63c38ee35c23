/*
 * Tests restoring a database folder from a backup zip through RestoreFromArchive, covering both
 * the full restore and the control.ged-only restore. Each test writes a database with
 * test::WriteDatabase, then builds an archive with SaveAsZip (through ArchiveOf) or entry by entry
 * with test::BuildArchive. It then runs the restore with a ScriptedPrompter that records notices.
 * Most checks compare FolderContents before and after, so a refused or failed restore must leave
 * every file as it was, with no Temp folder left. FileSizeLimit and SetImmutable make writes fail
 * on purpose, to reach the error paths.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "backup/archive_names.h"
#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "support/local_date.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::ArchiveEntry;
using test::FolderContents;
using test::ScriptedPrompter;
using test::TempFolder;

// While it lives, this process cannot write files larger than Bytes: a
// write past it fails with "File too large".
class FileSizeLimit {
 public:
  // The current limits are saved for the destructor. SIGXFSZ is ignored because its default action
  // ends the process; with it ignored, an oversized write returns an error instead.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the old handler returns, so no write in between can raise an
  // ignored-then-fatal SIGXFSZ.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  // Copying is deleted so that only one object restores the saved limit and handler.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  // The limits in force before construction, put back by the destructor.
  rlimit saved_{};
  // The SIGXFSZ handler that was in place before construction.
  void (*previous_)(int) = SIG_DFL;
};

// Five record types, used where two databases must have equal record-type counts.
const std::vector<std::string> kFiveTypes{"Person", "Family", "Note", "Place", "Source"};

// A fixed time, so each archive made by ArchiveOf is named <name>(250314-0930).zip.
const std::tm kAnyTime = test::LocalDate(2025, 3, 14, 9, 30);

// A back-up of a database Name with Types, made from a folder of its own.
std::string ArchiveOf(const TempFolder& tmp, const std::string& name, const std::vector<std::string>& types,
                      const std::string& tag) {
  // The made-<tag> folder keeps each source apart. SaveAsZip writes the archive into that same
  // folder, so tests read archived files back from made-<tag>/<name>.
  const fs::path source = tmp / ("made-" + tag);
  fs::create_directories(source);
  const fs::path db = test::WriteDatabase(source, name, types, tag);
  return SaveAsZip(db.string(), source.string(), '-', kAnyTime);
}

// Each test gets a fresh temporary folder and prompter. Database writes the open database under
// data with the tag "old", which differs from the tags of the archives.
class Restore : public ::testing::Test {
 protected:
  fs::path Database(const std::string& name, const std::vector<std::string>& types) {
    fs::create_directories(tmp_ / "data");
    return test::WriteDatabase(tmp_ / "data", name, types, "old");
  }
  // Run passes the fixture's prompter, so tests can read its notices and log afterwards.
  RestoreResult Run(const fs::path& db, const std::string& archive, bool controlGedOnly) {
    return RestoreFromArchive(db.string(), archive, controlGedOnly, prompter_);
  }

  TempFolder tmp_;
  ScriptedPrompter prompter_;
};

TEST_F(Restore, FullRestoreReplacesArchivedFilesAndKeepsOthers) {
  const fs::path db = Database("oak.tav", {"Person", "Family", "Note"});
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person", "Family"}, "new");
  const auto before = FolderContents(db);
  const auto archived = FolderContents(tmp_ / "made-new" / "oak.tav");

  EXPECT_EQ(Run(db, archive, false), RestoreResult::Restored);
  // The expected folder is the old one with each archived file overwritten. Note.dat is not in the
  // archive and must survive.
  auto expected = before;
  for (const auto& [name, bytes] : archived) expected[name] = bytes;
  EXPECT_EQ(FolderContents(db), expected);
  // The kept file is checked to be non-empty, so its survival is a real check.
  EXPECT_NE(before.at("Note.dat"), "");
  EXPECT_FALSE(fs::exists(db / "Temp"));
  // The restored file's modification time must be now, within five seconds.
  EXPECT_LT(std::abs(test::ModTime(db / "Person.dat") - std::time(nullptr)), 5);
  // A clean restore asks nothing.
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
}

TEST_F(Restore, FullRestoreReplacesFilesWhoseNamesDifferOnlyInCase) {
  const fs::path db = Database("oak.tav", {"Person"});
  // After the rename, the folder's file differs from the archive's only in case. The restore must
  // write into PERSON.DAT rather than add a second Person.dat.
  fs::rename(db / "Person.dat", db / "PERSON.DAT");
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person"}, "new");
  EXPECT_EQ(Run(db, archive, false), RestoreResult::Restored);
  EXPECT_FALSE(fs::exists(db / "Person.dat"));
  EXPECT_EQ(test::ReadFileBytes(db / "PERSON.DAT"), test::ReadFileBytes(tmp_ / "made-new" / "oak.tav" / "Person.dat"));
}

TEST_F(Restore, AFileThatCannotBeReplacedLeavesTheWholeDatabaseAsItWas) {
  const fs::path db = Database("oak.tav", {"Person", "Family"});
  fs::remove(db / "Person.dat");
  fs::create_directory(db / "Person.dat");  // where the archive has a file
  const auto before = FolderContents(db);
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person", "Family"}, "new");

  try {
    Run(db, archive, false);
    ADD_FAILURE() << "restored over a folder";
  } catch (const InOutError& e) {
    // The error must name the path that could not be replaced.
    EXPECT_NE(std::string(e.what()).find((db / "Person.dat").string()), std::string::npos) << e.what();
  }
  // Nothing changes and no Temp folder or '$' staging names remain, so every staged file was
  // removed again.
  EXPECT_EQ(FolderContents(db), before);
  EXPECT_FALSE(fs::exists(db / "Temp"));
  for (const auto& entry : fs::directory_iterator(db))
    EXPECT_EQ(entry.path().string().find('$'), std::string::npos) << entry.path();
}

// Sets or clears the immutable flag of Path; false where the file system or
// the process's rights do not allow it (as in most containers).
bool SetImmutable(const fs::path& path, bool immutable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // The flags are read first so that only the immutable bit changes and the other bits are written
  // back as they were.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// A full restore that cannot put one file in place, or whose archive names
// one file twice in different case, leaves every byte of the folder as it was.
TEST_F(Restore, OneFileThatCannotBeReplacedOrCaseTwinsLeaveTheFolderAsItWas) {
  struct Case {
    const char* what;
    std::vector<test::ArchiveEntry> entries;  // empty: a back-up of a database of new records
    // Returns false when its condition cannot be set up here, which skips the row.
    std::function<bool(const fs::path&)> spoil;
    // Undoes spoil before the checks, so the files can be compared and later removed.
    std::function<void(const fs::path&)> mend;
  };
  // The no-op spoil and mend for the case-twins row.
  const auto nothing = [](const fs::path&) { return true; };
  const auto leave = [](const fs::path&) {};
  const std::vector<Case> cases = {
      {"control.ged and CONTROL.GED",
       {{"oak.tav\\control.ged", "0 HEAD\r\n0 EOF\r\n"}, {"oak.tav\\CONTROL.GED", "0 HEAD\r\n0 EOF\r\n"}},
       nothing,
       leave},
      {"Person.dat immutable",
       {},
       [](const fs::path& db) { return SetImmutable(db / "Person.dat", true); },
       [](const fs::path& db) { SetImmutable(db / "Person.dat", false); }},
  };
  for (const Case& c : cases) {
    const fs::path db = Database("oak.tav", {"Person", "Family"});
    std::string archive = (tmp_ / "twins.zip").string();
    // The twins row builds its archive by hand; the row with no entries backs up a database of new
    // records instead.
    if (c.entries.empty()) {
      archive = ArchiveOf(tmp_, "oak.tav", {"Person", "Family"}, "new");
    } else {
      test::BuildArchive(archive, c.entries);
    }
    // The last case: the rest have run.
    if (!c.spoil(db)) GTEST_SKIP() << c.what << " cannot be set up here";
    const auto before = FolderContents(db);
    std::string outcome;
    try {
      // Either outcome is accepted: a refused archive reports faulty, and an error while writing
      // must name Person.dat.
      outcome = Run(db, archive, false) == RestoreResult::FaultyArchive ? "faulty" : "restored";
    } catch (const InOutError& e) {
      outcome = e.what();
    }
    c.mend(db);
    EXPECT_TRUE(outcome == "faulty" || outcome.find((db / "Person.dat").string()) != std::string::npos)
        << c.what << ": " << outcome;
    EXPECT_EQ(FolderContents(db), before) << c.what;
    EXPECT_FALSE(fs::exists(db / "Temp")) << c.what;
    for (const auto& entry : fs::directory_iterator(db)) {
      // Only rvk$undo may carry a '$' once the restore has run.
      if (entry.path().filename() != "rvk$undo") {
        EXPECT_EQ(entry.path().string().find('$'), std::string::npos) << c.what << ": " << entry.path();
      }
    }
    // Both folders are removed so that the next row writes its database and archive afresh.
    fs::remove_all(tmp_ / "data");
    fs::remove_all(tmp_ / "made-new");
  }
}

TEST_F(Restore, ControlGedOnlyTakesTheOtherDatabasesDefinitions) {
  const fs::path db = Database("oak.tav", kFiveTypes);
  const std::string archive = ArchiveOf(tmp_, "elm.tav", kFiveTypes, "elm");
  auto expected = FolderContents(db);
  const std::string elmGed = test::ReadFileBytes(tmp_ / "made-elm" / "elm.tav" / "control.ged");
  // The archive's control.ged must hold a SIZE 40 line, or the reset checked below would test
  // nothing.
  ASSERT_NE(elmGed.find("1 SIZE 40\r\n"), std::string::npos);

  EXPECT_EQ(Run(db, archive, true), RestoreResult::Restored);
  std::string reset = elmGed;
  // The expected control.ged has each '1 SIZE 40' turned into '1 SIZE 0'. Each search starts again
  // from the beginning, and the loop ends because the new text no longer matches.
  for (size_t at; (at = reset.find("1 SIZE 40")) != std::string::npos;) reset.replace(at, 9, "1 SIZE 0");
  expected["control.ged"] = reset;
  // control.gbu keeps the archive's control.ged unchanged and lists.dat is emptied; all data files
  // stay as they were.
  expected["control.gbu"] = elmGed;
  expected["lists.dat"] = "";
  EXPECT_EQ(FolderContents(db), expected);
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

TEST_F(Restore, ControlGedOnlyRefusesDifferentRecordTypeCounts) {
  const fs::path db = Database("oak.tav", kFiveTypes);
  const std::string archive = ArchiveOf(tmp_, "elm.tav", {"Person", "Family", "Note", "Place"}, "elm");
  const auto before = FolderContents(db);

  // Five types in the open database against four in the archive: the restore is refused, one
  // information notice is given and nothing changes.
  EXPECT_EQ(Run(db, archive, true), RestoreResult::CountsDiffer);
  ASSERT_EQ(prompter_.Notices().size(), 1u);
  EXPECT_EQ(prompter_.Notices()[0].kind, NoticeKind::Information);
  // The '\r' splits the notice into two lines.
  EXPECT_EQ(prompter_.Notices()[0].text,
            "Record-types base 5 <> archive 4 don't match\rLook for another archive ZIP that is suitable");
  EXPECT_EQ(FolderContents(db), before);
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

TEST_F(Restore, ALeftOverTempFolderIsClearedBeforeExtracting) {
  const fs::path db = Database("oak.tav", {"Person"});
  // A Temp/oak.tav left from an earlier run, with a stale file and an rvk$bk folder, must be
  // cleared first. Otherwise both would land in the database with the archive's files.
  fs::create_directories(db / "Temp" / "oak.tav" / "rvk$bk");
  test::WriteFileBytes(db / "Temp" / "oak.tav" / "stale.dat", "stale");
  test::WriteFileBytes(db / "Temp" / "oak.tav" / "rvk$bk" / "flag", "stale");
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person"}, "new");

  EXPECT_EQ(Run(db, archive, false), RestoreResult::Restored);
  EXPECT_FALSE(fs::exists(db / "stale.dat"));
  EXPECT_FALSE(fs::exists(db / "rvk$bk"));
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

TEST_F(Restore, UnusableArchivesChangeNothing) {
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;  // empty: no archive file at all
    RestoreResult result;
    const char* notice;
  };
  // The first row has no file at all. The second has an entry whose path climbs two levels up. The
  // third has files but no database folder to restore.
  const std::vector<Case> cases = {
      {"deleted after it was chosen", {}, RestoreResult::FaultyArchive, "Faulty ZIP archive"},
      {"climbs out",
       {{"oak.tav\\control.ged", "x"}, {"oak.tav\\..\\..\\evil", "x"}},
       RestoreResult::FaultyArchive,
       "Faulty ZIP archive"},
      {"no database folder",
       {{"control.ged", "x"}, {"notes.txt", "x"}},
       RestoreResult::NoDatabaseFolder,
       "The archive holds no database folder"},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    const fs::path db = test::WriteDatabase(tmp.Path(), "oak.tav", {"Person"});
    const auto before = FolderContents(db);
    const fs::path archive = tmp / "oak.tav(250314-0930).zip";
    if (!c.entries.empty()) test::BuildArchive(archive, c.entries);
    ScriptedPrompter prompter;
    EXPECT_EQ(RestoreFromArchive(db.string(), archive.string(), false, prompter), c.result) << c.what;
    ASSERT_EQ(prompter.Notices().size(), 1u) << c.what;
    EXPECT_EQ(prompter.Notices()[0].kind, NoticeKind::Error) << c.what;
    EXPECT_EQ(prompter.Notices()[0].text, c.notice) << c.what;
    // Every refusal here carries help number 100.
    EXPECT_EQ(prompter.Notices()[0].help, 100) << c.what;
    EXPECT_EQ(FolderContents(db), before) << c.what;
    EXPECT_FALSE(fs::exists(db / "Temp")) << c.what;
    // No file named evil may appear beside the database.
    EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
  }
}

TEST_F(Restore, ATempThatIsALinkIsNeverUsed) {
  const fs::path db = Database("oak.tav", {"Person"});
  fs::create_directory(tmp_ / "elsewhere");
  // Temp is a link to a folder outside the database. The restore throws rather than extract
  // through it, and the outside folder stays empty.
  fs::create_directory_symlink(tmp_ / "elsewhere", db / "Temp");
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person"}, "new");
  EXPECT_THROW(Run(db, archive, false), InOutError);
  EXPECT_TRUE(fs::is_empty(tmp_ / "elsewhere"));
}

// The copied control.ged goes back and the extracted files go: nothing is
// left for the next restore to clear.
// Only control.ged is extracted: a damaged data file in the archive does
// not stop it, while a full restore of the same archive is refused.
TEST_F(Restore, ControlGedOnlyExtractsControlGedAlone) {
  const fs::path db = Database("oak.tav", {"Person"});
  // A small control.ged with one record type and a SIZE 40 line.
  const std::string ged = "0 HEAD\r\n0 @Person@ RECORD\r\n1 @Name@ FIELD text\r\n1 SIZE 40\r\n0 EOF\r\n";
  const fs::path archive = tmp_ / "elm.tav(250314-0930).zip";
  test::BuildArchive(archive, {{"elm.tav\\control.ged", ged},
                               {"elm.tav\\Person.ind", std::string(64, '\xff')},
                               {"elm.tav\\Person.dat", std::string(1000, 'q'), false, 0, true}});
  std::string bytes = test::ReadFileBytes(archive);
  bytes[bytes.find("qqqq") + 10] = 'r';  // the data file fails its CRC check
  test::WriteFileBytes(archive, bytes);
  const auto before = FolderContents(db);

  // The full restore meets the damaged entry and refuses the archive, leaving the folder
  // untouched. The control.ged-only restore of the same file then succeeds.
  EXPECT_EQ(Run(db, archive.string(), false), RestoreResult::FaultyArchive);
  EXPECT_EQ(FolderContents(db), before);
  EXPECT_EQ(Run(db, archive.string(), true), RestoreResult::Restored) << prompter_.Transcript();
  // control.gbu receives the archive's control.ged byte for byte, and Person.dat keeps its old
  // contents.
  EXPECT_EQ(test::ReadFileBytes(db / "control.gbu"), ged);
  EXPECT_EQ(test::ReadFileBytes(db / "Person.dat"), before.at("Person.dat"));
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

// A link planted under the name a file is staged by is never written
// through: the restore is refused and nothing changes on either side.
TEST_F(Restore, APlantedLinkInPlaceOfAStagedFileIsRefused) {
  const fs::path db = Database("oak.tav", {"Person"});
  fs::create_directory(tmp_ / "outside");
  test::WriteFileBytes(tmp_ / "outside" / "precious", "precious");
  // The link points outside the database, so writing through it would change precious.
  fs::create_symlink(tmp_ / "outside" / "precious", db / "Person.dat.rs$");
  const auto before = FolderContents(db);
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person"}, "new");

  EXPECT_THROW(Run(db, archive, false), InOutError);
  EXPECT_EQ(FolderContents(db), before);
  EXPECT_TRUE(fs::is_symlink(db / "Person.dat.rs$"));
  EXPECT_EQ(test::ReadFileBytes(tmp_ / "outside" / "precious"), "precious");
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

TEST_F(Restore, AFailingSizeLineResetPutsControlGedBackAndLeavesNoTempFolder) {
  const fs::path db = Database("oak.tav", {"Person"});
  fs::create_directory(db / "control.new");  // the reset cannot write its new file
  const auto before = FolderContents(db);
  const std::string archive = ArchiveOf(tmp_, "elm.tav", {"Person"}, "elm");

  EXPECT_THROW(Run(db, archive, true), InOutError);
  // After the failure the folder, control.ged included, is as it was.
  EXPECT_EQ(FolderContents(db), before);
  EXPECT_FALSE(fs::exists(db / "Temp"));

  // With the blocking folder gone, the same archive restores. The failed run therefore left
  // nothing that stands in the way.
  fs::remove(db / "control.new");
  EXPECT_EQ(Run(db, archive, true), RestoreResult::Restored);
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

// A file that cannot be written while the archive is extracted is no fault
// of the archive: the message says what failed, and where. Files larger than
// a few bytes cannot be written here, as on a full disk.
TEST_F(Restore, AWriteFailureSaysWhatFailedNotFaultyArchive) {
  const fs::path db = Database("oak.tav", {"Person", "Family"});
  const std::string archive = ArchiveOf(tmp_, "oak.tav", {"Person", "Family"}, "new");
  const auto before = FolderContents(db);
  std::string message;
  {
    // The limit holds only inside this block, so the checks after it can read and compare files
    // normally.
    const FileSizeLimit limit(100);
    try {
      Run(db, archive, false);
    } catch (const InOutError& e) {
      message = e.what();
    }
  }
  // The message starts with the reason the system gave, then the path under Temp/oak.tav of the
  // file being written, and ends with ')'.
  const std::string start = "Restore failed: File too large (" + (db / "Temp" / "oak.tav").string() + "/";
  EXPECT_EQ(message.substr(0, start.size()), start) << message;
  EXPECT_EQ(message.back(), ')') << message;
  // A write failure is thrown as an error, not shown as a notice.
  EXPECT_TRUE(prompter_.Log().empty()) << prompter_.Transcript();
  EXPECT_EQ(FolderContents(db), before);
  EXPECT_FALSE(fs::exists(db / "Temp"));
}

TEST(RestoreHelpers, CountsDeletesAndFindsTheDatabaseFolder) {
  TempFolder tmp;
  // .h.ind starts with a dot and d.ind is a folder, so only a.ind and B.IND count; the .ind ending
  // matches in any case.
  for (const char* name : {"a.ind", "B.IND", "c.dat", ".h.ind"}) test::WriteFileBytes(tmp / name, "");
  fs::create_directory(tmp / "d.ind");
  EXPECT_EQ(CountIndexFiles(tmp.Path().string()), 2);

  fs::create_directories(tmp / "x.tav" / "sub");
  test::WriteFileBytes(tmp / "x.tav" / "f1", "");
  test::WriteFileBytes(tmp / "x.tav" / "sub" / "f2", "");
  // Only files directly in the folder are deleted; the subfolder and its file stay.
  EXPECT_TRUE(DeleteFolderFiles((tmp / "x.tav").string()));
  EXPECT_FALSE(fs::exists(tmp / "x.tav" / "f1"));
  EXPECT_TRUE(fs::exists(tmp / "x.tav" / "sub" / "f2"));
  // A folder that does not exist gives false.
  EXPECT_FALSE(DeleteFolderFiles((tmp / "x.tav" / "sub" / "none").string()));

  TempFolder temp;
  test::WriteFileBytes(temp / "readme.txt", "");
  // With only files present there is no database folder; once oak.tav exists, its name is
  // returned.
  EXPECT_FALSE(FindDatabaseFolder(temp.Path().string()));
  fs::create_directory(temp / "oak.tav");
  EXPECT_EQ(FindDatabaseFolder(temp.Path().string()), "oak.tav");
}

}  // namespace
}  // namespace rav
