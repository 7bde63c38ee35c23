// ravkit-cli undo as a script uses it: the list, the question, the exit
// statuses and the JSON report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup_fixture.h"

namespace rav::test {
namespace {

// Standard input is empty: no terminal answers a question.
CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

TEST(UndoCli, ListsTakesBackTheNewestAndRefusesWithoutAnAnswer) {
  TempFolder tmp;
  const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person", "Place"});
  const auto before = FolderContents(db);
  const std::string folder = db.string();

  CliOutcome run = RunCli({"undo", folder, "--list", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.json()["changes"].empty());
  EXPECT_EQ(RunCli({"undo", folder, "--yes"}).status, 3);  // nothing to undo

  ASSERT_EQ(RunCli({"erase", folder, "Person", "1", "--yes"}).status, 0);
  ASSERT_EQ(RunCli({"erase", folder, "Place", "1", "--yes"}).status, 0);
  run = RunCli({"undo", folder, "--list", "--json"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const nlohmann::json report = run.json();
  ASSERT_EQ(report["changes"].size(), 2u);
  EXPECT_EQ(report["changes"][0]["what"], "Erase");
  EXPECT_EQ(report["changes"][0]["record_type"], "Place");
  EXPECT_EQ(report["changes"][0]["rin"], 1);
  EXPECT_EQ(report["changes"][1]["record_type"], "Person");
  EXPECT_TRUE(report["ok"]);

  // Without --yes and without a terminal the question is answered No.
  EXPECT_EQ(RunCli({"undo", folder}).status, 3);
  run = RunCli({"undo", folder, "--yes", "--json"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(run.json()["undone"]);
  EXPECT_EQ(RunCli({"undo", folder, "--yes"}).status, 0);
  EXPECT_EQ(FolderContents(db), before);

  EXPECT_EQ(RunCli({"undo", tmp.Path().string(), "--list"}).status, 3);  // not a database
  EXPECT_EQ(RunCli({"undo"}).status, 64);
}

TEST(UndoCli, RefusalNamesTheFileChangedSince) {
  TempFolder tmp;
  const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person"});
  ASSERT_EQ(RunCli({"erase", db.string(), "Person", "1", "--yes"}).status, 0);
  WriteFileBytes(db / "Person.ind", ReadFileBytes(db / "Person.ind") + "xx");
  const CliOutcome run = RunCli({"undo", db.string(), "--yes"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE((run.out + run.err).find("Person.ind has changed since the repair of RIN 1"), std::string::npos)
      << run.out << run.err;
}

}  // namespace
}  // namespace rav::test
