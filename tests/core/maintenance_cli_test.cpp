/*
 * Runs the command-line program as a child process against small databases built in a temporary
 * folder, and checks its exit status, its JSON report or error text, and the files left behind.
 * The commands covered are reorganise, previous (status, restore and purge) and resize. The
 * statuses seen here are 0 for success, 2 for a restore that could not finish, 3 for a refusal,
 * and 64 for a target type or name that is not accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "maintenance_fixture.h"
#include "support/cli_run.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

// The three record types, without the faults that the check reports.
DatabaseBuilder SoundThreeTypes(const std::string& folderName) {
  DatabaseBuilder db(folderName);
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}})
             .Record("Family", {{"Husband", "Person"}})
             .Record("Source", {{"Title", "text"}}));
  // Person 1 sits at chunk 3 and Person 2 at chunk 0, and both indexes are sized away from their
  // record counts; after reorganise the folder's files are no longer the same as before.
  db.Type("Person").Add(Record(1).Text(0, "Jones").AtChunk(3)).Add(Record(2).Text(0, "Smith").AtChunk(0));
  db.Type("Family").Add(Record(1).Link(0, 1)).IndexEntries(300);
  db.Type("Source").IndexEntries(3);
  return db;
}

// Flattens record_types into "name status" strings in report order, so a whole report can be
// compared in one line.
std::vector<std::string> StatusesOf(const nlohmann::json& report) {
  std::vector<std::string> out;
  for (const auto& t : report["record_types"])
    out.push_back(t["name"].get<std::string>() + " " + t["status"].get<std::string>());
  return out;
}

TEST(MaintenanceCli, ReorganiseThenRestore) {
  TempFolder tmp;
  const fs::path folder = SoundThreeTypes("oak.tav").Write(tmp.Path());
  const auto before = FilesIn(folder);

  const CliOutcome run = RunCli({"reorganise", folder.string(), "--json"});
  ASSERT_EQ(run.status, 0) << run.out;
  const auto report = run.json();
  EXPECT_TRUE(report["ok"].get<bool>());
  EXPECT_EQ(StatusesOf(report), (std::vector<std::string>{"Person OK", "Family OK", "Source OK"}));
  EXPECT_TRUE(report["messages"].empty());
  EXPECT_NE(FilesIn(folder), before);

  const CliOutcome prev = RunCli({"previous", folder.string(), "--json"});
  EXPECT_EQ(prev.status, 0);
  EXPECT_EQ(prev.json()["status"], "complete");
  const std::string text = prev.json()["text"];
  // " complete" is 9 characters, its leading space included, so this checks how the text ends.
  EXPECT_EQ(text.substr(text.size() - 9), " complete");

  // A previous version exists: the sheet would not offer Reorganize.
  const CliOutcome again = RunCli({"reorganise", folder.string(), "--json"});
  EXPECT_EQ(again.status, 3);
  EXPECT_FALSE(again.json()["ok"].get<bool>());

  // The restore brings back every file as it was, and no previous version is left afterwards, so
  // the purge at the end has nothing to act on and is refused with 3.
  const CliOutcome restore = RunCli({"previous", folder.string(), "--restore", "--json"});
  EXPECT_EQ(restore.status, 0);
  EXPECT_EQ(restore.json()["status"], "none");
  EXPECT_EQ(restore.json()["text"], "none");
  EXPECT_EQ(FilesIn(folder), before);
  EXPECT_EQ(RunCli({"previous", folder.string(), "--purge"}).status, 3);
}

// A folder where a file must go back blocks that one move: the command
// says so, naming it, and fails; once it is gone the restore finishes.
TEST(MaintenanceCli, APreviousRestoreThatCannotFinishSaysWhatBlockedIt) {
  TempFolder tmp;
  const fs::path folder = SoundThreeTypes("oak.tav").Write(tmp.Path());
  const auto before = FilesIn(folder);
  ASSERT_EQ(RunCli({"reorganise", folder.string()}).status, 0);
  fs::remove(folder / "Person.dat");
  // A non-empty folder now stands where Person.dat has to be moved back.
  fs::create_directory(folder / "Person.dat");
  WriteFileBytes(folder / "Person.dat" / "in the way", "x");

  const CliOutcome blocked = RunProgram(RAVKIT_CLI_PATH, {"previous", folder.string(), "--restore", "--json"});
  EXPECT_EQ(blocked.status, 2) << blocked.out;
  const auto report = blocked.json();
  EXPECT_FALSE(report["ok"].get<bool>());
  ASSERT_EQ(report["messages"].size(), 1u) << blocked.out;
  const std::string text = report["messages"][0]["text"];
  // rfind from position 0 only matches at the start, so this checks that the text begins with the
  // prefix.
  EXPECT_EQ(text.rfind("The previous version could not be restored whole: ", 0), 0u) << text;
  EXPECT_NE(text.find((folder / "Person.dat").string()), std::string::npos) << text;
  // Without --json the same text goes to standard error, with the same status 2.
  const CliOutcome plain = RunProgram(RAVKIT_CLI_PATH, {"previous", folder.string(), "--restore"});
  EXPECT_EQ(plain.status, 2);
  EXPECT_NE(plain.err.find(text), std::string::npos) << plain.err;

  fs::remove_all(folder / "Person.dat");
  // The failed attempt left the previous version in place, so a second restore can finish it.
  const CliOutcome restore = RunCli({"previous", folder.string(), "--restore", "--json"});
  EXPECT_EQ(restore.status, 0) << restore.out;
  EXPECT_EQ(FilesIn(folder), before);
}

TEST(MaintenanceCli, ADatabaseWithErrorsIsRefused) {
  TempFolder tmp;
  DatabaseBuilder db = SoundThreeTypes("oak.tav");
  // Family record 2 with OwnRin 9 is an error for the check, so the whole database is refused.
  db.Type("Family").Add(Record(2).OwnRin(9));
  const fs::path folder = db.Write(tmp.Path());
  const auto before = FilesIn(folder);
  const CliOutcome run = RunCli({"reorganise", folder.string(), "--json"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.json()["messages"].back()["text"], "Errors must be removed");
  EXPECT_EQ(FilesIn(folder), before);
  // The refusal comes before any backup is started: no rvk$bk folder is made.
  EXPECT_FALSE(fs::exists(folder / "rvk$bk"));

  EXPECT_EQ(RunCli({"resize", folder.string(), "--to", ".tvg"}).status, 3);
  EXPECT_FALSE(fs::exists(tmp / "oak.tvg"));
  EXPECT_EQ(RunCli({"reorganise", (tmp / "nothing").string()}).status, 3);
}

TEST(MaintenanceCli, ResizeIntoANewFolder) {
  TempFolder tmp;
  const fs::path folder = SoundThreeTypes("Smith.tvm").Write(tmp.Path());
  const auto before = FilesIn(folder);

  // "TAV", ".tav" and "tvg" are all accepted as target types. The new folder takes the source's
  // name with the new extension and is placed beside the source, while the source folder stays
  // untouched.
  const CliOutcome run = RunCli({"resize", folder.string(), "--to", "TAV", "--json"});
  ASSERT_EQ(run.status, 0) << run.out;
  const auto report = run.json();
  EXPECT_EQ(fs::path(report["folder"].get<std::string>()), tmp / "Smith.tav");
  EXPECT_EQ(StatusesOf(report), (std::vector<std::string>{"Person OK", "Family OK", "Source OK"}));
  EXPECT_EQ(FilesIn(folder), before);
  EXPECT_EQ(RunCli({"check", (tmp / "Smith.tav").string()}).status, 0);

  const CliOutcome exists = RunCli({"resize", folder.string(), "--to", ".tav", "--json"});
  EXPECT_EQ(exists.status, 3);
  EXPECT_EQ(exists.json()["messages"][0]["text"],
            "Database " + (tmp / "Smith.tav").string() + " exists - please change");

  fs::create_directory(tmp / "elsewhere");
  // --name and --dir choose a different folder name and a different parent for the copy.
  const CliOutcome named =
      RunCli({"resize", folder.string(), "--to", "tvg", "--name", "Jones (2)", "--dir", (tmp / "elsewhere").string()});
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "Jones (2).tvg" / "Person.dat"));

  EXPECT_EQ(RunCli({"resize", folder.string(), "--to", ".tvm"}).status, 3);  // its own size
  // An unknown type and a name containing "../" are rejected as arguments with 64, not refused
  // with 3.
  EXPECT_EQ(RunCli({"resize", folder.string(), "--to", ".zip"}).status, 64);
  EXPECT_EQ(RunCli({"resize", folder.string(), "--to", ".tvg", "--name", "../x"}).status, 64);
}

}  // namespace
}  // namespace rav::test
