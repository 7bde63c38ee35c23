// ravkit-cli as users of fsck, git and restic expect it: a version, help on
// each command that ends with its exit statuses, a near name for a typo,
// positions in every form the check prints, errors that name what they are
// about, and one JSON object per --json run whatever happens.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/version.h"
#include "support/cli_run.h"
#include "support/database_builder.h"
#include "support/sample_databases.h"

namespace rav::test {
namespace {

// Runs the built CLI and collects its status, standard output and standard error.
CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

// Standard output must hold exactly one JSON object (parse refuses anything after it).
nlohmann::json OneReport(const CliOutcome& run) {
  // A parse failure is reported through EXPECT_NO_THROW and leaves the report null, which then
  // fails the object check.
  nlohmann::json report;
  EXPECT_NO_THROW(report = nlohmann::json::parse(run.out)) << run.out;
  EXPECT_TRUE(report.is_object()) << run.out;
  return report;
}

// All fourteen commands; the help test walks each one in both help forms.
const char* const kCommands[] = {
    "check",  "show",     "erase",   "use-spare",      "reorganise",      "resize", "previous",
    "backup", "archives", "restore", "import-archive", "import-database", "export", "delete-archive"};

class CliConventions : public ::testing::Test {
 protected:
  // Each test gets a fresh oak.tav, whose Person type also holds a lost copy of RIN 2 with the
  // text Bobby, plus an empty backups folder.
  void SetUp() override {
    auto db = PeopleAndPlaces("oak.tav");
    db.Type("Person").Lost(Record(2).Text(0, "Bobby"));  // a spare copy of RIN 2 at 32 = 20h
    folder_ = db.Write(tmp_.Path());
    std::filesystem::create_directories(tmp_ / "backups");
  }
  TempFolder tmp_;
  std::filesystem::path folder_;
};

TEST_F(CliConventions, VersionIsTheProjectsVersion) {
  const CliOutcome run = RunCli({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, AsPrinted(std::string("ravkit-cli ") + kVersion + "\n"));
}

TEST_F(CliConventions, EveryJsonReportCarriesTheVersionBesideOk) {
  const std::string db = folder_.string();
  const std::string backups = (tmp_ / "backups").string();
  const std::string missing = (tmp_ / "missing").string();
  // Successes, failures on missing paths, a question answered Cancel and a bad option are mixed,
  // so every kind of outcome must still print one report.
  const std::vector<std::string> commands[] = {
      {"check", db},
      {"show", db, "Person", "1"},
      {"erase", db, "Person", "2"},  // the question is answered Cancel
      {"use-spare", db, "Person", "--at", "20h"},
      {"previous", db},
      {"reorganise", missing + ".tav"},
      {"resize", db, "--to", ".tvg", "--dir", missing},
      {"backup", db, "--to", backups},
      {"archives", backups},
      {"restore", missing + ".zip", db},
      {"import-archive", missing + ".zip", "--to", backups},
      {"import-database", missing + ".zip", "--data-folder", backups},
      {"export", missing + ".zip", "--to", backups},
      {"delete-archive", missing + ".zip"},
      {"check", db, "--bogus"},
  };
  // Taken by value so --json can be appended, always as the last argument.
  for (std::vector<std::string> command : commands) {
    command.push_back("--json");
    const CliOutcome run = RunCli(command);
    const nlohmann::json report = OneReport(run);
    EXPECT_TRUE(report.contains("ok")) << command[0];
    EXPECT_EQ(report.value("version", ""), kVersion) << command[0];
    EXPECT_TRUE(report["messages"].is_array()) << command[0];
  }
}

TEST_F(CliConventions, EachCommandsHelpEndsWithItsExitStatuses) {
  for (const char* command : kCommands) {
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{command, "--help"}, std::vector<std::string>{"help", command}}) {
      const CliOutcome run = RunCli(form);
      const std::string shown = form[0] + " " + form[1];
      EXPECT_EQ(run.status, 0) << shown;
      // The search starts from the Exit status heading. No Options section may follow it, so the
      // statuses end the help, and the 64 line must be among them.
      const size_t statuses = run.out.find(AsPrinted("Exit status:\n"));
      ASSERT_NE(statuses, std::string::npos) << shown;
      EXPECT_EQ(run.out.find("Options:", statuses), std::string::npos) << shown;
      EXPECT_NE(run.out.find("  64  bad usage", statuses), std::string::npos) << shown;
      EXPECT_NE(run.out.find("ravkit-cli " + std::string(command)), std::string::npos) << shown;
    }
  }
}

TEST_F(CliConventions, AnUnknownCommandGetsTheNearestName) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // A near name is suggested for a misspelling or a dropped letter, in help as well. A name with
  // nothing near it lists the commands instead. Each message goes to standard error with status 64
  // and nothing on standard output.
  const Case cases[] = {
      {{"chek", folder_.string()}, "Did you mean 'check'?"},
      {{"archive", (tmp_ / "backups").string()}, "Did you mean 'archives'?"},
      {{"help", "chek"}, "Did you mean 'check'?"},
      {{"frobnicate"}, "The commands are: check, show"},
  };
  for (const Case& c : cases) {
    const CliOutcome run = RunCli(c.args);
    EXPECT_EQ(run.status, 64) << c.args[0];
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.args[0];
  }
  // With --json, even an unknown command gives a single report with ok false.
  const CliOutcome json = RunCli({"chek", "--json"});
  EXPECT_EQ(json.status, 64);
  EXPECT_EQ(OneReport(json)["ok"], false);
}

TEST_F(CliConventions, APositionIsReadInEveryFormTheCheckPrints) {
  // An h or H suffix, a 0x prefix and plain decimal all read as 32, where the fixture's spare copy
  // of RIN 2 starts.
  for (const char* at : {"20h", "20H", "0x20", "32"}) {
    const CliOutcome run = RunCli({"show", "--json", folder_.string(), "Person", "--at", at});
    EXPECT_EQ(run.status, 0) << at;
    EXPECT_EQ(OneReport(run)["title"], "Text for RIN 2") << at;
  }
  // Each rejected form exits 64, and the message quotes the text as given.
  for (const char* at : {"2xh", "0x", "h", "-32", "1e3", "99999999999999h"}) {
    const CliOutcome run = RunCli({"show", folder_.string(), "Person", "--at", at});
    EXPECT_EQ(run.status, 64) << at;
    EXPECT_NE(run.err.find(std::string("'") + at + "'"), std::string::npos) << at << ": " << run.err;
  }
  // 0x21 is 33, one byte past the spare copy; the failure is status 2, and the message gives the
  // position in decimal.
  const CliOutcome spare = RunCli({"use-spare", folder_.string(), "Person", "--at", "0x21", "--json"});
  EXPECT_EQ(spare.status, 2);
  EXPECT_NE(OneReport(spare)["messages"].dump().find("No spare record at position 33"), std::string::npos);
}

TEST_F(CliConventions, ErrorsNameThePathOrValueTheyAreAbout) {
  const std::string db = folder_.string();
  const std::string missing = (tmp_ / "missing").string();
  const std::string archive = (tmp_ / "missing" / "oak.tav(260101-1200).zip").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  // Status 3 is for paths and states that stop the command, and 64 is for arguments that cannot be
  // meant; each message carries the path, value or list of choices. The archive path lies inside
  // the missing folder, so its file and its folder are both absent.
  const Case cases[] = {
      {{"archives", missing}, 3, "archives: " + missing + ": No such folder"},
      {{"export", archive, "--to", (tmp_ / "backups").string()}, 3, "export: " + archive + ": No such file"},
      {{"export", db + "/control.ged", "--to", missing}, 3, "export: " + missing + ": No such folder"},
      {{"backup", db, "--to", missing}, 3, "backup: " + missing + ": No such folder"},
      {{"restore", archive, db}, 3, "restore: " + archive + ": No such file"},
      {{"import-archive", archive, "--to", db}, 3, "No such file"},
      {{"import-database", archive}, 3, "import-database: " + missing},
      {{"delete-archive", archive}, 3, "delete-archive: " + missing},
      {{"resize", db, "--to", ".tvg", "--dir", missing}, 3, "resize: " + missing + ": No such folder"},
      {{"check", missing + ".tav"}, 3, missing + ".tav: No such folder"},
      {{"previous", missing + ".tav"}, 3, missing + ".tav: No such folder"},
      {{"show", db, "Nobody", "1"}, 64, "No record-type Nobody in " + db + "; its record types are 0 Person, 1 Place"},
      {{"erase", db, "7", "1"}, 64, "its record types are 0 Person, 1 Place"},
      {{"erase", db, "Person", "0"}, 64, "RIN 0"},
      {{"resize", db, "--to", ".xyz"}, 64, "--to .xyz: must be one of"},
      {{"resize", db, "--to", ".tav"}, 3, db + ": the database already has the size .tav"},
      {{"previous", db, "--restore"}, 3, "There is no previous version: " + db},
  };
  for (const Case& c : cases) {
    const CliOutcome run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << ": " << run.err;
  }
}

// FFFFFh is past the end of Person.dat. The one line on standard error repeats the position as
// typed and gives the file's size in upper-case hex with an h suffix, built here with %jX.
TEST_F(CliConventions, ShowPastTheEndOfTheDataFileSaysSoOnce) {
  const std::filesystem::path data = folder_ / "Person.dat";
  char end[32];
  std::snprintf(end, sizeof end, "%jXh", static_cast<uintmax_t>(std::filesystem::file_size(data)));
  const CliOutcome run = RunCli({"show", folder_.string(), "Person", "--at", "FFFFFh"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, AsPrinted("error: No record at position FFFFFh: " + data.string() + " ends at " + end + "\n"));
  EXPECT_TRUE(run.out.empty());
}

TEST_F(CliConventions, EraseOfARinPastTheIndexSaysItHasNoRecord) {
  // The index bytes are kept to show that the refused erase wrote nothing.
  const std::string before = ReadFileBytes(folder_ / "Person.ind");
  const CliOutcome run = RunCli({"erase", "--yes", "--json", folder_.string(), "Person", "200"});
  EXPECT_EQ(run.status, 2);
  const nlohmann::json report = OneReport(run);
  EXPECT_EQ(report["ok"], false);
  EXPECT_EQ(report["messages"][0]["text"], "RIN 200 has no record");
  EXPECT_EQ(ReadFileBytes(folder_ / "Person.ind"), before);
}

TEST_F(CliConventions, EraseAndUseSpareReportInJson) {
  // Order matters: use-spare puts the spare copy in as RIN 2, so show then finds Bobby, and
  // erasing RIN 1 makes a later show of it fail with status 2.
  CliOutcome run = RunCli({"use-spare", "--yes", "--json", folder_.string(), "Person", "--at", "20h"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(OneReport(run)["result"], "written");
  run = RunCli({"show", "--json", folder_.string(), "Person", "2"});
  EXPECT_EQ(OneReport(run)["rows"][0]["text"], "Bobby");
  run = RunCli({"erase", "--yes", "--json", folder_.string(), "Person", "1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(OneReport(run)["ok"], true);
  EXPECT_EQ(RunCli({"show", folder_.string(), "Person", "1"}).status, 2);
}

TEST_F(CliConventions, ABadOptionWithJsonIsStillOneReport) {
  // Here --json comes before --bogus, the reverse of the bad-option case in the report test; the
  // option is still reported inside one JSON object whose first message names it.
  const CliOutcome run = RunCli({"check", folder_.string(), "--json", "--bogus"});
  EXPECT_EQ(run.status, 64);
  const nlohmann::json report = OneReport(run);
  EXPECT_EQ(report["ok"], false);
  EXPECT_NE(report["messages"][0]["text"].get<std::string>().find("--bogus"), std::string::npos);
}

}  // namespace
}  // namespace rav::test
