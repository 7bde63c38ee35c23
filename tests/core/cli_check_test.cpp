// ravkit-cli check and show as a script uses them: exit statuses and the
// JSON reports.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/cli_run.h"
#include "support/database_builder.h"
#include "support/sample_databases.h"

namespace rav::test {
namespace {

// RunProgram starts the built CLI at RAVKIT_CLI_PATH and returns its exit status with its standard
// output and standard error.
CliOutcome RunCli(const std::vector<std::string>& args) { return RunProgram(RAVKIT_CLI_PATH, args); }

// Expected statuses: 0 for a sound database, 1 when Place lacks its space file, and 2 when a
// Person record's header carries RIN 4 instead of 3. Status 3 is for a database that cannot be
// checked (control.ged without its EOF line, a folder with no database, a missing folder), and 64
// for a missing argument or an unknown option.
TEST(CliCheck, ExitStatusTellsWhatWasFound) {
  TempFolder tmp;
  const auto sound = PeopleAndPlaces("sound.tav").Write(tmp.Path());
  auto warned = PeopleAndPlaces("warned.tav");
  warned.Type("Place").NoSpaceFile();
  auto broken = PeopleAndPlaces("broken.tav");
  broken.Type("Person").Add(Record(3).Text(0, "Cy").OwnRin(4));
  auto incomplete = PeopleAndPlaces("incomplete.tav");
  incomplete.Ged(GedText().Record("Person", {{"Name", "text"}}, true).NoEof());
  std::filesystem::create_directories(tmp / "plain");

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"check", sound.string()}, 0},
      {{"check", warned.Write(tmp.Path()).string()}, 1},
      {{"check", broken.Write(tmp.Path()).string()}, 2},
      {{"check", incomplete.Write(tmp.Path()).string()}, 3},
      {{"check", (tmp / "plain").string()}, 3},
      {{"check", (tmp / "absent.tav").string()}, 3},
      {{"check"}, 64},
      {{"check", sound.string(), "--bogus"}, 64},
  };
  // Printing the last argument names the failing case.
  for (const Case& c : cases) EXPECT_EQ(RunCli(c.args).status, c.status) << c.args.back();
}

TEST(CliCheck, JsonReportOfAnExpertCheck) {
  TempFolder tmp;
  auto db = PeopleAndPlaces("oak.tav");
  // RIN 3 is indexed but marked deleted, and a lost RIN 9 has no index entry. The report expects
  // one error on Person, hence status 2, and lists the lost copy with the status deleted.
  db.Type("Person").Add(Record(3).Text(0, "Cy").Deleted()).Lost(Record(9).Text(0, "old"));
  const auto folder = db.Write(tmp.Path());
  const CliOutcome run = RunCli({"check", "--json", "--expert", "--all", folder.string()});
  EXPECT_EQ(run.status, 2);
  const auto report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["database"], "oak.tav");
  EXPECT_EQ(report["folder"], folder.string());
  // A .tav name gives size type 0 with 16-byte chunks.
  EXPECT_EQ(report["size_type"], 0);
  EXPECT_EQ(report["chunk_size"], 16);
  EXPECT_EQ(report["scan_mode"], 0);
  EXPECT_EQ(report["complete"], true);
  EXPECT_EQ(report["lists_dat"], true);
  EXPECT_EQ(report["advice"], "Errors must be removed");
  EXPECT_EQ(report["has_errors"], true);
  ASSERT_EQ(report["record_types"].size(), 2u);
  const auto& person = report["record_types"][0];
  EXPECT_EQ(person["name"], "Person");
  EXPECT_EQ(person["records"], 3);
  EXPECT_EQ(person["last_rin"], 3);
  EXPECT_EQ(person["errors"], 1);
  EXPECT_EQ(person["usage"], "0%");
  const auto& rows = person["rows"];
  ASSERT_GE(rows.size(), 4u);
  // Captions are RINs right-aligned in five characters.
  EXPECT_EQ(rows[0],
            (nlohmann::json{
                {"key", 0}, {"caption", "    1"}, {"status", "OK"}, {"remarks", ""}, {"start", 0}, {"size", 11}}));
  EXPECT_EQ(rows[2]["status"], "1 error");
  EXPECT_EQ(rows[3]["caption"], "    9");
  EXPECT_EQ(rows[3]["status"], "deleted");
}

TEST(CliShow, FieldListByRinAndByPosition) {
  TempFolder tmp;
  auto db = PeopleAndPlaces("oak.tav");
  // Byte 0x93 in the stored text must reach the JSON as U+201C, so the text is converted before it
  // is printed.
  db.Type("Person").Lost(Record(7).Text(0, "Old\x93quote"));
  const auto folder = db.Write(tmp.Path());
  CliOutcome run = RunCli({"show", "--json", folder.string(), "Person", "2"});
  ASSERT_EQ(run.status, 0);
  auto report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["title"], "Text for RIN 2");
  EXPECT_EQ(report["rows"][0],
            (nlohmann::json{
                {"caption", "Name"}, {"type", "text"}, {"start", 22}, {"length", 3}, {"flag", ""}, {"text", "Bob"}}));
  // The record type may be given by its number, 0 for Person. At position 32 the lost copy is
  // shown, and its title takes RIN 7 from the record itself.
  run = RunCli({"show", "--json", folder.string(), "0", "--at", "32"});
  ASSERT_EQ(run.status, 0);
  report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["title"], "Text for RIN 7");
  EXPECT_EQ(report["rows"][0]["text"], "Old\u201Cquote");
  // An unknown record type, or a type with neither a RIN nor a position, is a usage error.
  EXPECT_EQ(RunCli({"show", folder.string(), "Nothing", "1"}).status, 64);
  EXPECT_EQ(RunCli({"show", folder.string(), "Person"}).status, 64);
}

// The readable report's columns stay apart whatever a row holds: the
// longest remark is followed by a blank before the start column.
TEST(CliCheck, ReadableColumnsStayApart) {
  TempFolder tmp;
  auto db = PeopleAndPlaces("apart.tav");
  db.Type("Person").Lost(Record(2).Text(0, "Older").Deleted());
  const CliOutcome run = RunCli({"check", "--expert", db.Write(tmp.Path()).string()});
  const size_t at = run.out.find("marked deleted");
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
  // 'marked deleted' is 14 characters, so a first non-blank at 16 means two blanks before Start;
  // the header check below puts Start 16 characters after Remarks.
  EXPECT_EQ(line.find_first_not_of(' ', std::string("marked deleted").size()), 16u) << line;
  const std::string header =
      run.out.substr(run.out.find("RIN"), run.out.find('\n', run.out.find("RIN")) - run.out.find("RIN"));
  EXPECT_EQ(header.find("Start") - header.find("Remarks"), 16u) << header;
}

}  // namespace
}  // namespace rav::test
