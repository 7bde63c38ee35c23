// ravkit-cli's backup commands: what they print, their JSON reports and
// their exit statuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backup_fixture.h"
#include "platform/path.h"
#include "support/scoped_env.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::FolderContents;
using test::TempFolder;

// Holds the exit status and both output streams. Json() parses standard output and throws if it is
// not JSON.
struct CliRun {
  int status;
  std::string out;
  std::string err;
  nlohmann::json Json() const { return nlohmann::json::parse(out); }
};

// Standard input is empty: no terminal answers a question.
CliRun Cli(const std::vector<std::string>& args) {
  // Runs the program named by RAVKIT_CLI_PATH with the arguments and copies its outcome.
  const test::CliOutcome run = test::RunProgram(RAVKIT_CLI_PATH, args);
  return {run.status, run.out, run.err};
}

std::string Arg(const fs::path& path) { return Utf8Path(path); }

class BackupCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The backups folder must exist, since backing up to a missing folder is refused with status
    // 3.
    fs::create_directories(tmp_ / "data");
    fs::create_directories(tmp_ / "backups");
  }
  fs::path Sound(const std::string& name, const std::string& tag = "a") {
    // Every database gets Person and Family types. The tag varies the contents, so versions
    // written under one name can be told apart.
    return test::WriteDatabase(tmp_ / "data", name, {"Person", "Family"}, tag);
  }
  // Backs up Db and yields the archive's path.
  fs::path Backup(const fs::path& db, int expectedStatus = 0) {
    // The status check reports standard output on failure. A report without "archive" yields an
    // empty path.
    const CliRun run = Cli({"backup", Arg(db), "--to", Arg(tmp_ / "backups"), "--json"});
    EXPECT_EQ(run.status, expectedStatus) << run.out;
    return run.Json().value("archive", "");
  }

  TempFolder tmp_;
};

TEST_F(BackupCli, BackupWritesTheArchiveWithItsFaultMark) {
  const CliRun run = Cli({"backup", Arg(Sound("oak.tav")), "--to", Arg(tmp_ / "backups"), "--json"});
  EXPECT_EQ(run.status, 0) << run.out;
  const nlohmann::json report = run.Json();
  EXPECT_TRUE(report["ok"]);
  EXPECT_EQ(report["fault_mark"], "-");
  const fs::path archive = report["archive"].get<std::string>();
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_EQ(archive.parent_path(), tmp_ / "backups");
  // "oak.tav(" fills indices 0 to 7 and the six date digits fill 8 to 13, so index 14 holds the
  // fault mark: '-' for a sound database.
  EXPECT_EQ(archive.filename().string().substr(0, 8), "oak.tav(");
  EXPECT_EQ(archive.filename().string()[14], '-');

  test::DatabaseBuilder faulty("elm.tav");
  faulty.Ged(test::GedText().Record("Person", {{"Name", "text"}}));
  // A database with a Person record and NoSpaceFile is still archived. The command exits with 1,
  // and the mark becomes 'x'.
  faulty.Type("Person").Add(test::Record(1).Text(0, "Ann")).NoSpaceFile();
  const fs::path elm = faulty.Write(tmp_ / "data");
  const fs::path marked = Backup(elm, 1);
  EXPECT_EQ(marked.filename().string()[14], 'x') << marked;
}

TEST_F(BackupCli, BackupRefusesWhatIsNoDatabase) {
  fs::create_directories(tmp_ / "data" / "plain");
  // Status 3 covers a folder that is not a database, a database without control.ged, and a missing
  // target folder. No archive is left behind.
  EXPECT_EQ(Cli({"backup", Arg(tmp_ / "data" / "plain"), "--to", Arg(tmp_ / "backups")}).status, 3);
  const fs::path db = Sound("oak.tav");
  fs::remove(db / "control.ged");
  EXPECT_EQ(Cli({"backup", Arg(db), "--to", Arg(tmp_ / "backups")}).status, 3);
  EXPECT_TRUE(fs::is_empty(tmp_ / "backups"));
  const fs::path elm = Sound("elm.tav");
  EXPECT_EQ(Cli({"backup", Arg(elm), "--to", Arg(tmp_ / "absent")}).status, 3);
}

TEST_F(BackupCli, ArchivesListsInEitherOrder) {
  // The files hold only "PK". Listing needs just their names, which are split into database, date,
  // mark and time.
  for (const char* name : {"b.tav(250101-1200).zip", "a.tav(250102-0800).zip", "a.tav.zip"})
    test::WriteFileBytes(tmp_ / "backups" / name, "PK");
  const CliRun alpha = Cli({"archives", Arg(tmp_ / "backups")});
  EXPECT_EQ(alpha.status, 0);
  // Without --date, names are listed in plain alphabetical order.
  EXPECT_EQ(alpha.out, "a.tav(250102-0800).zip\na.tav.zip\nb.tav(250101-1200).zip\n");
  const CliRun date = Cli({"archives", Arg(tmp_ / "backups"), "--date", "--json"});
  const nlohmann::json entries = date.Json()["entries"];
  ASSERT_EQ(entries.size(), 3u);
  // With --date, the undated archive comes first with an empty date, and then dates ascend: 250101
  // before 250102.
  EXPECT_EQ(entries[0]["name"], "a.tav.zip");
  EXPECT_EQ(entries[0]["date"], "");
  EXPECT_EQ(entries[2]["name"], "a.tav(250102-0800).zip");
  EXPECT_EQ(entries[2]["database"], "a.tav");
  EXPECT_EQ(entries[2]["date"], "250102");
  EXPECT_EQ(entries[2]["mark"], "-");
  EXPECT_EQ(entries[2]["time"], "0800");
}

TEST_F(BackupCli, RestoreAppliesTheVerdictFirst) {
  const fs::path oak = Sound("oak.tav", "archived");
  const fs::path archive = Backup(oak);
  // Captures the backed-up contents before oak is rewritten with "changed", so a restore can be
  // seen to bring them back.
  const auto archived = FolderContents(oak);
  test::WriteDatabase(tmp_ / "data", "oak.tav", {"Person", "Family"}, "changed");
  const fs::path elm = Sound("elm.tav", "elm");
  const auto elmBefore = FolderContents(elm);

  // Restoring into another database is refused before anything is written. The status is 3, reopen
  // is false, and elm is unchanged.
  const CliRun refused = Cli({"restore", Arg(archive), Arg(elm), "--json"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.Json()["verdict"], "Not valid to Restore.");
  EXPECT_EQ(refused.Json()["reopen"], false);
  EXPECT_EQ(FolderContents(elm), elmBefore);

  const CliRun restored = Cli({"restore", Arg(archive), Arg(oak), "--json"});
  EXPECT_EQ(restored.status, 0) << restored.out;
  EXPECT_EQ(restored.Json()["verdict"], "Valid to Restore.");
  EXPECT_EQ(restored.Json()["reopen"], true);
  EXPECT_EQ(FolderContents(oak), archived);

  // With --control-ged-only, the same archive is accepted into elm. The test checks that lists.dat
  // is empty and control.gbu exists.
  const CliRun gedOnly = Cli({"restore", Arg(archive), Arg(elm), "--control-ged-only", "--json"});
  EXPECT_EQ(gedOnly.status, 0) << gedOnly.out;
  EXPECT_EQ(gedOnly.Json()["verdict"], "OK to restore file control.ged.");
  EXPECT_EQ(test::ReadFileBytes(elm / "lists.dat"), "");
  EXPECT_TRUE(fs::exists(elm / "control.gbu"));

  fs::remove(archive);
  const CliRun gone = Cli({"restore", Arg(archive), Arg(oak), "--json"});
  EXPECT_EQ(gone.status, 3);
  // A missing archive is reported in the JSON messages, prefixed with the command name and its
  // path.
  EXPECT_EQ(gone.Json()["messages"][0]["text"], "restore: " + archive.string() + ": No such file");
}

// Where no trash can be had, delete-archive removes an archive for good only
// when told to with --yes.
TEST_F(BackupCli, DeleteWithoutATrashNeedsYes) {
  const fs::path archive = Backup(Sound("oak.tav"));
  test::WriteFileBytes(tmp_ / "plain", "");
  // XDG_DATA_HOME points below a plain file, so no trash folder can be made there.
  const test::ScopedEnv noTrash("XDG_DATA_HOME", (tmp_ / "plain" / "data").string());
  const CliRun refused = Cli({"delete-archive", Arg(archive), "--json"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_TRUE(fs::exists(archive));
  const std::string said = refused.Json()["messages"][0]["text"];
  // rfind at position 0 is a starts-with test on the message.
  EXPECT_EQ(said.rfind(archive.filename().string() + " cannot be moved to the trash (", 0), 0u) << said;
  EXPECT_NE(said.find("give --yes to delete it for good"), std::string::npos) << said;

  const CliRun deleted = Cli({"delete-archive", Arg(archive), "--yes"});
  EXPECT_EQ(deleted.status, 0);
  EXPECT_EQ(deleted.out, archive.filename().string() + " was deleted for good\n");
  EXPECT_FALSE(fs::exists(archive));
}

TEST_F(BackupCli, ImportExportAndDelete) {
  const fs::path archive = Backup(Sound("oak.tav"));
  const std::string name = archive.filename().string();
  fs::create_directories(tmp_ / "elsewhere");

  const CliRun exported = Cli({"export", Arg(archive), "--to", Arg(tmp_ / "elsewhere"), "--json"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.Json()["result"], "Copy complete");
  EXPECT_TRUE(fs::exists(tmp_ / "elsewhere" / name));
  EXPECT_EQ(Cli({"export", Arg(archive), "--to", Arg(tmp_ / "absent")}).status, 3);

  // The trashed archive is expected at XDG_DATA_HOME/Trash/files/<name>, and the output names that
  // path.
  const test::ScopedEnv trash("XDG_DATA_HOME", (tmp_ / "data-home").string());
  const CliRun deleted = Cli({"delete-archive", Arg(archive)});
  EXPECT_EQ(deleted.status, 0);
  EXPECT_FALSE(fs::exists(archive));
  const fs::path trashed = tmp_ / "data-home" / "Trash" / "files" / name;
  EXPECT_TRUE(fs::exists(trashed));
  EXPECT_EQ(deleted.out, name + " was moved to the trash: " + trashed.string() + "\n");
  // A second delete fails because the archive is gone. A file that is not an archive is refused
  // and kept.
  EXPECT_EQ(Cli({"delete-archive", Arg(archive)}).status, 3);
  test::WriteFileBytes(tmp_ / "backups" / "notes.txt", "");
  EXPECT_EQ(Cli({"delete-archive", Arg(tmp_ / "backups" / "notes.txt")}).status, 3);
  EXPECT_TRUE(fs::exists(tmp_ / "backups" / "notes.txt"));

  // Importing the exported copy puts the archive back into backups.
  const CliRun added = Cli({"import-archive", Arg(tmp_ / "elsewhere" / name), "--to", Arg(tmp_ / "backups")});
  EXPECT_EQ(added.status, 0);
  EXPECT_EQ(added.out, "ZIP file added\n");
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_EQ(Cli({"import-archive", Arg(archive), "--to", Arg(tmp_ / "absent")}).status, 3);

  const fs::path data = tmp_ / "Tavrin";
  const std::vector<std::string> import = {"import-database", Arg(archive), "--data-folder", Arg(data)};
  const auto with = [&](const char* option) {
    auto args = import;
    args.push_back(option);
    return args;
  };
  // The first import adds oak.tav. The second finds that name taken and adds oak.tav.bak.
  EXPECT_EQ(Cli(import).out, "Database oak.tav added\n");
  EXPECT_EQ(Cli(import).out, "Database oak.tav.bak added\n");
  // A third import meets oak.tav.bak already present and asks a question. Empty input cancels it
  // with status 2, while --yes adds it again.
  const CliRun cancelled = Cli(with("--json"));  // no terminal: the question is answered Cancel
  EXPECT_EQ(cancelled.status, 2);
  EXPECT_EQ(cancelled.Json()["result"], "No database added");
  const CliRun accepted = Cli(with("--yes"));
  EXPECT_EQ(accepted.status, 0);
  EXPECT_EQ(accepted.out, "Database oak.tav.bak added\n");
  EXPECT_EQ(Cli({"import-database", Arg(tmp_ / "elsewhere" / "data.zip"), "--data-folder", Arg(data)}).status, 3);
}

// A name outside ASCII is shown as it is named, in the text output, the
// JSON report and the messages.
TEST_F(BackupCli, NamesOutsideAsciiAreShownAsNamed) {
  const std::string name = "M\xC3\xBCller.tav";
  const fs::path db = Sound(name);
  const CliRun backup = Cli({"backup", Arg(db), "--to", Arg(tmp_ / "backups")});
  EXPECT_EQ(backup.status, 0) << backup.out;
  // The path in the text output must hold the name exactly as written, followed by "(".
  EXPECT_NE(backup.out.find("/" + name + "("), std::string::npos) << backup.out;
  EXPECT_EQ(backup.out.find("\xC3\x83"), std::string::npos) << backup.out;

  const CliRun listed = Cli({"archives", Arg(tmp_ / "backups"), "--json"});
  ASSERT_EQ(listed.status, 0) << listed.out;
  EXPECT_EQ(listed.Json()["entries"][0]["database"], name);

  const CliRun checked = Cli({"check", Arg(db), "--json"});
  EXPECT_EQ(checked.Json()["database"], name);
  fs::create_directories(tmp_ / "data" / "N\xC3\xB6ne");
  const CliRun refused = Cli({"check", Arg(tmp_ / "data" / "N\xC3\xB6ne")});
  // The refusal may go to either stream and must end with the folder's name as given.
  EXPECT_NE((refused.out + refused.err).find("/N\xC3\xB6ne\n"), std::string::npos) << refused.out << refused.err;
}

}  // namespace
}  // namespace rav
