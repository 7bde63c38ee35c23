// ravkit-cli undo as a script uses it: the list, the question, the exit
// statuses and the JSON report.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backup_fixture.h"

namespace rav::test {
namespace {

std::string Cli(const std::string& args) { return std::string(RAVKIT_CLI_PATH) + " " + args; }

TEST(UndoCli, ListsTakesBackTheNewestAndRefusesWithoutAnAnswer) {
  TempFolder tmp;
  const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person", "Place"});
  const auto before = FolderContents(db);
  const std::string folder = Quoted(db);

  ToolRun run = RunTool(Cli("undo " + folder + " --list --json"), false);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(nlohmann::json::parse(run.output)["changes"].empty());
  EXPECT_EQ(RunTool(Cli("undo " + folder + " --yes </dev/null")).status, 3);  // nothing to undo

  ASSERT_EQ(RunTool(Cli("erase " + folder + " Person 1 --yes")).status, 0);
  ASSERT_EQ(RunTool(Cli("erase " + folder + " Place 1 --yes")).status, 0);
  run = RunTool(Cli("undo " + folder + " --list --json"), false);
  ASSERT_EQ(run.status, 0) << run.output;
  const nlohmann::json report = nlohmann::json::parse(run.output);
  ASSERT_EQ(report["changes"].size(), 2u);
  EXPECT_EQ(report["changes"][0]["what"], "Erase");
  EXPECT_EQ(report["changes"][0]["record_type"], "Place");
  EXPECT_EQ(report["changes"][0]["rin"], 1);
  EXPECT_EQ(report["changes"][1]["record_type"], "Person");
  EXPECT_TRUE(report["ok"]);

  // Without --yes and without a terminal the question is answered No.
  EXPECT_EQ(RunTool(Cli("undo " + folder + " </dev/null")).status, 3);
  run = RunTool(Cli("undo " + folder + " --yes --json"), false);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(nlohmann::json::parse(run.output)["undone"]);
  EXPECT_EQ(RunTool(Cli("undo " + folder + " --yes")).status, 0);
  EXPECT_EQ(FolderContents(db), before);

  EXPECT_EQ(RunTool(Cli("undo " + Quoted(tmp.Path()) + " --list")).status, 3);  // not a database
  EXPECT_EQ(RunTool(Cli("undo")).status, 64);
}

TEST(UndoCli, RefusalNamesTheFileChangedSince) {
  TempFolder tmp;
  const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person"});
  ASSERT_EQ(RunTool(Cli("erase " + Quoted(db) + " Person 1 --yes")).status, 0);
  WriteFileBytes(db / "Person.ind", ReadFileBytes(db / "Person.ind") + "xx");
  const ToolRun run = RunTool(Cli("undo " + Quoted(db) + " --yes"));
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.output.find("Person.ind has changed since the repair of RIN 1"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace rav::test
