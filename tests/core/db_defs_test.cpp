/*
 * Checks how TDBDef reads a control.ged file of RECORD, GROUP and CHOICE definitions into fixed
 * tables, and how ResetSizeLines rewrites its SIZE lines. Each test writes a control.ged into a
 * temporary folder, builds TDBDef from it with a scripted prompter, and reads back definition
 * names, entry names, type codes and any notice the prompter logged. Records take indices 0 to 7,
 * groups 8 to 15 and choices 16 to 23, while 25, 26 and 27 are the built-in date, text and
 * longtext. The rewrite tests inject a fault at each file step and check which files are left
 * behind.
 */
#include "definitions/db_defs.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/errors.h"
#include "support/failing_file_system.h"
#include "support/ged_text.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

using test::CrLf;
using test::GedText;
using test::ReadFileBytes;
using test::ScriptedPrompter;
using test::TempFolder;
using test::WriteFileBytes;

// A value apart from -1, so an entry carrying it still counts as valid while its EntryCode check
// is skipped.
constexpr int kWord = -100;  // a word's type code is never read

// Expected entry: definition index, entry index within it, type code and name.
struct EntryExpect {
  int def, entry, code;
  std::string name;
};

struct DefCase {
  const char* what;
  std::string ged;
  bool complete;
  std::map<int, std::string> names;  // every other index 0-24 has an empty name
  std::vector<EntryExpect> entries;  // code -1 and an empty name: not a valid entry
};

// Compares every definition name from index -1 to 24, so an out-of-range index and each empty slot
// are checked too. An entry is expected valid unless it pairs code -1 with an empty name, so an
// entry that keeps its name after its type failed to resolve still counts as valid.
void ExpectDefinitions(const TDBDef& defs, const DefCase& c) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(defs.Complete(), c.complete);
  for (int i = -1; i <= 24; ++i) {
    const auto it = c.names.find(i);
    EXPECT_EQ(defs.DefName(i), it == c.names.end() ? "" : it->second) << "DefName " << i;
  }
  for (const EntryExpect& e : c.entries) {
    const bool valid = !(e.code == -1 && e.name.empty());
    EXPECT_EQ(defs.IsValidEntry(e.def, e.entry), valid) << e.def << "." << e.entry;
    if (e.code != kWord) {
      EXPECT_EQ(defs.EntryCode(e.def, e.entry), e.code) << e.def << "." << e.entry;
    }
    EXPECT_EQ(defs.EntryName(e.def, e.entry), e.name) << e.def << "." << e.entry;
  }
}

TEST(DBDef, ReadsDefinitionsAsTheFileStatesThem) {
  // Indices are given in order of appearance within each kind. A dropped definition leaves its
  // slot empty rather than moving later ones down: in the Text case P is dropped, yet Q still
  // takes index 1. A field naming a definition gets that definition's index (Sex 16, Event 8,
  // person 0). A choice's words start at entry 1, with entry 0 valid but nameless. Neither the
  // PICTURE line nor the level 2 FIELD after it adds an entry.
  const DefCase cases[] = {
      {"only EOF", "0 EOF\n", true, {}, {{0, 0, -1, ""}}},
      {"record, group and choice with their entries",
       "0 HEAD\n1 SIZE 3\n0 @Person@ RECORD\n1 @Name@ FIELD text\n1 @Born@ FIELD date\n1 @Notes@ FIELD longtext\n"
       "1 @Sex@ FIELD sex\n1 @Event@ FIELD EVENT\n1 @Mother@ FIELD person\n1 PICTURE x\n2 @Z@ FIELD text\n"
       "0 @Event@ GROUP\n1 @When@ FIELD date\n0 @Sex@ CHOICE\n1 WORD Male\n1 WORD Born abroad\n0 EOF\n",
       true,
       {{0, "Person"}, {8, "Event"}, {16, "Sex"}},
       {{0, 0, 26, "Name"},
        {0, 1, 25, "Born"},
        {0, 2, 27, "Notes"},
        {0, 3, 16, "Sex"},
        {0, 4, 8, "Event"},
        {0, 5, 0, "Mother"},
        {0, 6, -1, ""},
        {8, 0, 25, "When"},
        {8, 1, -1, ""},
        {16, 0, kWord, ""},
        {16, 1, kWord, "Male"},
        {16, 2, kWord, "Born abroad"},
        {16, 3, -1, ""},
        {24, 0, -1, ""},
        {-1, 0, -1, ""},
        {0, -1, -1, ""}}},
      {"Text is no built-in type: without a definition its record type is dropped",
       "0 @P@ RECORD\n1 @N@ FIELD Text\n0 @Q@ RECORD\n1 @M@ FIELD text\n0 EOF\n",
       true,
       {{1, "Q"}},
       {{0, 0, -1, "N"}, {1, 0, 26, "M"}}},
      {"Text resolves to a definition named text in any letter case",
       "0 @P@ RECORD\n1 @N@ FIELD Text\n1 @M@ FIELD text\n0 @TEXT@ CHOICE\n0 EOF\n",
       true,
       {{0, "P"}, {16, "TEXT"}},
       {{0, 0, 16, "N"}, {0, 1, 26, "M"}}},
      {"a field with no type drops its record type", "0 @P@ RECORD\n1 @N@ FIELD\n0 EOF\n", true, {}, {{0, 0, -1, "N"}}},
      {"same names: the lowest index wins",
       "0 @Same@ GROUP\n0 @same@ RECORD\n0 @R@ RECORD\n1 @F@ FIELD SAME\n0 EOF\n",
       true,
       {{0, "same"}, {1, "R"}, {8, "Same"}},
       {{1, 0, 0, "F"}}},
      {"FIELD lines outside a definition are ignored",
       "1 @X@ FIELD text\n0 @P@ RECORD\n1 @A@ FIELD text\n0 HEAD\n1 @B@ FIELD text\n1 WORD w\n0 EOF\n",
       true,
       {{0, "P"}},
       {{0, 0, 26, "A"}, {0, 1, -1, ""}}},
      {"tags are compared with their case", "0 @P@ record\n1 @A@ FIELD text\n0 eof\n", false, {}, {}},
      {"no EOF inside a record without PICTURE: dropped",
       "0 @P@ RECORD\n1 @A@ FIELD text\n",
       false,
       {},
       {{0, 0, 26, "A"}}},
      {"no EOF, but PICTURE came", "0 @P@ RECORD\n1 PICTURE\n1 @A@ FIELD text\n", false, {{0, "P"}}, {{0, 0, 26, "A"}}},
      {"a group after a pending record keeps the mark", "0 @P@ RECORD\n0 @G@ GROUP\n", false, {{0, "P"}}, {}},
      {"EOF keeps a record without PICTURE",
       "0 @P@ RECORD\n1 @A@ FIELD text\n0 EOF\n",
       true,
       {{0, "P"}},
       {{0, 0, 26, "A"}}},
      {"definitions after EOF are still read",
       "0 EOF\n0 @G@ GROUP\n1 @A@ FIELD text\n0 @C@ CHOICE\n1 WORD w\n",
       true,
       {{8, "G"}, {16, "C"}},
       {{8, 0, 26, "A"}, {16, 1, kWord, "w"}}},
      {"a line the reader refuses ends reading without a word",
       "0 @P@ RECORD\n1 @A@ FIELD text\nX 1 @B@ FIELD text\n0 EOF\n",
       false,
       {},
       {{0, 1, -1, ""}}},
      {"a refused line after EOF", "0 @G@ GROUP\n0 EOF\n0 @Q@ RECORD\n@bad\n", true, {{8, "G"}}, {}},
      {"an unresolved forward reference drops only its own definition",
       "0 @P@ RECORD\n1 @A@ FIELD Nowhere\n0 @Q@ RECORD\n1 @B@ FIELD Later\n0 @Later@ GROUP\n0 EOF\n",
       true,
       {{1, "Q"}, {8, "Later"}},
       {{0, 0, -1, "A"}, {1, 0, 8, "B"}}},
  };
  TempFolder tmp;
  for (const DefCase& c : cases) {
    WriteFileBytes(tmp / "control.ged", CrLf(c.ged));
    ScriptedPrompter prompter;
    TDBDef defs((tmp / "control.ged").string(), prompter);
    ExpectDefinitions(defs, c);
    // None of these cases, even those that stop early, may tell the user anything.
    EXPECT_TRUE(prompter.Log().empty()) << c.what << "\n" << prompter.Transcript();
  }
}

TEST(DBDef, TypeCodeLooksUpBuiltInsExactlyAndDefinitionsWithoutCase) {
  TempFolder tmp;
  WriteFileBytes(tmp / "control.ged",
                 GedText().Record("Person", {}).Group("Place", {}).Choice("Date", {}).Record("Pla", {}).Text());
  ScriptedPrompter prompter;
  TDBDef defs((tmp / "control.ged").string(), prompter);
  // Built-in names match only in lower case, so Date and DATE fall through to the choice named
  // Date at 16, while definitions match in any case. There is no prefix match: pl finds nothing,
  // although Pla and Place exist.
  const std::pair<const char*, int> cases[] = {
      {"text", 26}, {"longtext", 27}, {"date", 25}, {"Date", 16}, {"DATE", 16}, {"person", 0},
      {"PLACE", 8}, {"Pla", 1},       {"pl", -1},   {"", -1},     {"Text", -1}, {"LongText", -1},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(defs.TypeCode(name), code) << name;
  // Indices 25 to 27 name the built-ins; 28 lies past them and is empty.
  EXPECT_EQ(defs.DefName(25), "date");
  EXPECT_EQ(defs.DefName(26), "text");
  EXPECT_EQ(defs.DefName(27), "longtext");
  EXPECT_EQ(defs.DefName(28), "");
}

TEST(DBDef, MissingFileLeavesTheTablesEmptyAndSaysNothing) {
  TempFolder tmp;
  ScriptedPrompter prompter;
  // A missing control.ged is not a read failure: no notice, not complete, and every name empty.
  TDBDef defs((tmp / "control.ged").string(), prompter);
  EXPECT_FALSE(defs.Complete());
  EXPECT_EQ(defs.DefName(0), "");
  EXPECT_TRUE(prompter.Log().empty());
}

TEST(DBDef, ReadFailureIsOneWarningAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    std::string ged;
    std::map<int, std::string> names;
  };
  // An empty line stops reading, and a LF followed by a CR counts as one. Nothing after it is
  // kept, and even a later EOF does not make the read complete. What came before is kept, a
  // pending record without PICTURE is still dropped, and forward references are still resolved.
  const Case cases[] = {
      {"empty CR LF line",
       "0 @P@ RECORD\r\n1 @A@ FIELD text\r\n1 PICTURE\r\n\r\n0 @Q@ RECORD\r\n0 EOF\r\n",
       {{0, "P"}}},
      {"empty LF line", "0 @P@ RECORD\n1 @A@ FIELD text\n1 PICTURE\n\n0 EOF\n", {{0, "P"}}},
      {"empty CR line", "0 @P@ RECORD\r1 @A@ FIELD text\r1 PICTURE\r\r0 EOF\r", {{0, "P"}}},
      {"LF CR is an empty line", "0 @G@ GROUP\n\r0 EOF", {{8, "G"}}},
      {"pending record is still dropped", "0 @G@ GROUP\r\n0 @P@ RECORD\r\n1 @A@ FIELD text\r\n\r\n", {{8, "G"}}},
      {"forward references are still resolved",
       "0 @P@ RECORD\r\n1 @A@ FIELD G\r\n1 PICTURE\r\n0 @G@ GROUP\r\n\r\n",
       {{0, "P"}, {8, "G"}}},
  };
  TempFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(tmp / "control.ged", c.ged);
    ScriptedPrompter prompter;
    TDBDef defs((tmp / "control.ged").string(), prompter);
    ASSERT_EQ(prompter.Log().size(), 1u) << prompter.Transcript();
    const test::Said& said = prompter.Log()[0];
    EXPECT_FALSE(said.question);
    EXPECT_EQ(said.kind, NoticeKind::Warning);
    EXPECT_EQ(said.text, "Read failure in ReadGed");
    EXPECT_EQ(said.help, 100);
    // A read cut short by a failure never counts as complete.
    EXPECT_FALSE(defs.Complete());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(defs.DefName(i), c.names.count(i) ? c.names.at(i) : "") << i;
  }
}

TEST(DBDef, ResetSizeLinesRewritesOnlyLinesStartingWithOneSize) {
  TempFolder tmp;
  // Mixes LF, CR and CR LF ends with lines that only look like SIZE lines. Just a line starting
  // exactly with 1 SIZE is reset, so 1 SIZEX 7 and a bare 1 SIZE become 1 SIZE 0, while the
  // indented line, 1 SIZ and 2 SIZE are kept.
  const std::string ged = "0 HEAD\n1 SIZE 120\r\n  1 SIZE 5\r1 SIZEX 7\n1 SIZE\r\n\r\n1 SIZ 3\n2 SIZE 4\n0 EOF";
  WriteFileBytes(tmp / "control.ged", ged);
  WriteFileBytes(tmp / "control.gbu", "an older backup");
  ResetSizeLines((tmp / "control.ged").string());
  // Every line end becomes CR LF, including one added after the last line, and the empty line
  // survives.
  EXPECT_EQ(ReadFileBytes(tmp / "control.ged"),
            "0 HEAD\r\n1 SIZE 0\r\n  1 SIZE 5\r\n1 SIZE 0\r\n1 SIZE 0\r\n\r\n1 SIZ 3\r\n2 SIZE 4\r\n0 EOF\r\n");
  // The backup holds the original bytes unchanged, replacing the older backup.
  EXPECT_EQ(ReadFileBytes(tmp / "control.gbu"), ged);
  EXPECT_FALSE(std::filesystem::exists(tmp / "control.new"));
}

TEST(DBDef, ResetSizeLinesOfAMissingFileRaisesAndWritesNothing) {
  TempFolder tmp;
  EXPECT_THROW(ResetSizeLines((tmp / "control.ged").string()), InOutError);
  // The failure comes before any file is made: no backup and no temporary file appear.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

// The rewrite failed at every step leaves control.ged and control.gbu as
// they were, or both as a finished rewrite leaves them; never a control.new
// or another temporary file, and the failure names its file.
TEST(DBDef, ResetSizeLinesFailingAtAnyStepKeepsTheFilesOrFinishes) {
  TempFolder tmp;
  const std::string ged = "0 HEAD\r\n1 SIZE 120\r\n0 EOF\r\n";
  const std::map<std::string, std::string> before = {{"control.ged", ged}, {"control.gbu", "an older backup"}};
  const std::map<std::string, std::string> after = {{"control.ged", "0 HEAD\r\n1 SIZE 0\r\n0 EOF\r\n"},
                                                    {"control.gbu", ged}};
  int failures = 0;
  // Per fault, the first lambda rebuilds the folder as before, the second runs the rewrite through
  // the given file system, and the third checks what was left.
  test::ForEachFault(
      [&] {
        std::filesystem::remove_all(tmp.Path());
        std::filesystem::create_directories(tmp.Path());
        for (const auto& [name, bytes] : before) WriteFileBytes(tmp / name, bytes);
      },
      [&](FileSystem& files) { ResetSizeLines((tmp / "control.ged").string(), files); },
      [&](const test::FaultRun& run) {
        const std::string where = std::string(test::StepName(run.Step)) + " " + std::to_string(run.Count);
        const auto now = test::FolderSnapshot(tmp.Path());
        // A fault may leave the folder only as it was or as fully rewritten, never part way.
        EXPECT_TRUE(now == before || now == after) << where << ": " << testing::PrintToString(now);
        if (now == before) {
          ++failures;
          // A fault that leaves the files untouched must report Disk Full with the path of the
          // step that failed.
          EXPECT_NE(run.Message.find("Disk Full (" + run.Path), std::string::npos) << where << ": " << run.Message;
        }
      });
  // At least five faults must end with the files untouched, so the message check above runs more
  // than once.
  EXPECT_GT(failures, 4);
}

// A control.new left by a rewrite that was cut off is cleared: by the next
// rewrite, and by the next opening of the database while control.ged is
// there (without it the leftover may be all that remains, and stays).
TEST(DBDef, ALeftoverControlNewIsCleared) {
  TempFolder tmp;
  const std::string ged = "0 HEAD\r\n1 SIZE 7\r\n0 EOF\r\n";
  WriteFileBytes(tmp / "control.ged", ged);
  // A truncated control.new, as a rewrite cut off part way would leave it.
  WriteFileBytes(tmp / "control.new", "0 HEAD\r\n1 SI");
  ResetSizeLines((tmp / "control.ged").string());
  EXPECT_EQ(ReadFileBytes(tmp / "control.ged"), "0 HEAD\r\n1 SIZE 0\r\n0 EOF\r\n");
  EXPECT_FALSE(std::filesystem::exists(tmp / "control.new"));

  struct Case {
    bool gedThere;
    bool cleared;
  };
  // With control.ged present, the leftover is removed and control.ged is left as it was; without
  // control.ged, the leftover is kept.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    std::filesystem::remove(tmp / "control.ged");
    if (c.gedThere) WriteFileBytes(tmp / "control.ged", ged);
    WriteFileBytes(tmp / "control.new", "0 HEAD\r\n1 SI");
    ClearInterruptedReset((tmp / "control.ged").string());
    EXPECT_EQ(std::filesystem::exists(tmp / "control.new"), !c.cleared) << c.gedThere;
    if (c.gedThere) {
      EXPECT_EQ(ReadFileBytes(tmp / "control.ged"), ged);
    }
  }
}

std::string Numbered(const std::string& prefix, int n) { return prefix + std::to_string(n); }

TEST(DBDef, BeyondTheTablesTheExcessIsIgnoredWithOneNotice) {
  struct Case {
    const char* what;
    std::string ged;
    std::vector<std::string> ignored;  // named in the notice
    std::map<int, std::string> names;
    std::vector<EntryExpect> entries;
  };
  std::vector<Case> cases;
  // Ten definitions of each kind, where only eight fit: they fill indices first to first+7, and D8
  // and D9 go in the notice. In a choice, a FIELD line lands at entry 1, as words do, hence the
  // different entry checked.
  for (const auto& [kind, first] : {std::pair{"RECORD", 0}, {"GROUP", 8}, {"CHOICE", 16}}) {
    GedText ged;
    std::map<int, std::string> names;
    for (int i = 0; i < 10; ++i) {
      ged.Line("0 @" + Numbered("D", i) + "@ " + kind).Line("1 PICTURE").Line("1 @F@ FIELD text");
      if (i < 8) names[first + i] = Numbered("D", i);
    }
    cases.push_back(
        {kind, ged.Text(), {"D8", "D9"}, names, {{first + 7, std::string(kind) == "CHOICE" ? 1 : 0, 26, "F"}}});
  }
  {
    std::vector<test::FieldDef> fields;
    // 52 fields where 50 fit: F0 to F49 are kept, and entry 50 is not valid.
    for (int i = 0; i < 52; ++i) fields.push_back({Numbered("F", i), "text"});
    cases.push_back({"fields",
                     GedText().Record("P", fields).Text(),
                     {"F50", "F51"},
                     {{0, "P"}},
                     {{0, 49, 26, "F49"}, {0, 50, -1, ""}}});
  }
  {
    std::vector<std::string> words;
    // Words start at entry 1, so W1 to W49 fill the slots and only W50 is over.
    for (int i = 1; i <= 50; ++i) words.push_back(Numbered("W", i));
    cases.push_back({"words",
                     GedText().Choice("C", words).Text(),
                     {"W50"},
                     {{16, "C"}},
                     {{16, 49, kWord, "W49"}, {16, 50, -1, ""}}});
  }
  {
    GedText ged;
    ged.Line("0 @P@ RECORD");
    // 33 fields all refer forward to Later: F0 to F30 resolve to 8, while F31 and F32 are over and
    // go in the notice.
    for (int i = 0; i < 33; ++i) ged.Line("1 @" + Numbered("F", i) + "@ FIELD Later");
    ged.Line("0 @Later@ GROUP");
    cases.push_back({"forward references",
                     ged.Text(),
                     {"F31", "F32"},
                     {{0, "P"}, {8, "Later"}},
                     {{0, 0, 8, "F0"}, {0, 30, 8, "F30"}}});
  }
  TempFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(tmp / "control.ged", c.ged);
    ScriptedPrompter prompter;
    TDBDef defs((tmp / "control.ged").string(), prompter);
    ASSERT_EQ(prompter.Log().size(), 1u) << prompter.Transcript();
    EXPECT_EQ(prompter.Log()[0].kind, NoticeKind::Warning);
    for (const std::string& name : c.ignored)
      EXPECT_NE(prompter.Log()[0].text.find(name), std::string::npos) << name << " in " << prompter.Log()[0].text;
    EXPECT_TRUE(defs.Complete());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(defs.DefName(i), c.names.count(i) ? c.names.at(i) : "") << i;
    for (const EntryExpect& e : c.entries) {
      EXPECT_EQ(defs.EntryName(e.def, e.entry), e.name) << e.def << "." << e.entry;
      if (e.code != kWord) {
        EXPECT_EQ(defs.EntryCode(e.def, e.entry), e.code) << e.def << "." << e.entry;
      }
    }
    // Every entry index from kMaxEntries to 60, under any definition index from -1 to 30, reads as
    // code -1.
    for (int def = -1; def <= 30; ++def)
      for (int entry = kMaxEntries; entry <= 60; ++entry) EXPECT_EQ(defs.EntryCode(def, entry), -1);
  }
}

TEST(DBDef, EveryExcessTogetherStillGivesOneNotice) {
  GedText ged;
  // Twelve records, 60 fields and 60 forward-referenced choices overflow every table at once.
  for (int i = 0; i < 12; ++i) ged.Line("0 @" + Numbered("R", i) + "@ RECORD").Line("1 PICTURE");
  ged.Line("0 @Big@ GROUP");
  for (int i = 0; i < 60; ++i) ged.Line("1 @" + Numbered("F", i) + "@ FIELD " + Numbered("Later", i));
  for (int i = 0; i < 60; ++i) ged.Line("0 @" + Numbered("Later", i) + "@ CHOICE");
  TempFolder tmp;
  WriteFileBytes(tmp / "control.ged", ged.Text());
  ScriptedPrompter prompter;
  TDBDef defs((tmp / "control.ged").string(), prompter);
  EXPECT_EQ(prompter.Log().size(), 1u) << prompter.Transcript();
  EXPECT_EQ(defs.DefName(7), "R7");
  // Only eight choices fit, so Later7 is the last, at index 23.
  EXPECT_EQ(defs.DefName(23), "Later7");
}

}  // namespace
}  // namespace rav
