/*
 * Tests for the settings file reader and writer: values read back byte for byte from CRLF files
 * with ANSI text, a rewrite that changes only the written line, new files with their missing
 * folders, comments and unknown lines kept, integer parsing, values refused when they would break
 * the file's structure, and failed saves. Each test writes raw bytes into a temporary folder,
 * opens an IniFile on that path and compares what it reads or what lands on disk. Each Write call
 * is on disk as soon as it returns, because the tests read the bytes straight after it with the
 * IniFile still open.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "support/failing_file_system.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next line opens it; binary mode keeps the \r\n pairs as they are.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  test::TempFolder tmp_;
  // It must stay declared after tmp_, because members are initialised in declaration order and
  // this reference is taken from tmp_.
  const fs::path& dir_ = tmp_.Path();
};

// A settings file as the classic program leaves it: CRLF lines, a Windows
// path with its trailing separator, ANSI bytes, keys of other sections.
const std::string kClassicFile =
    "[Folder]\r\n"
    "StartFolder=C:\\Tavrin\\\r\n"
    "\r\n"
    "[Form]\r\n"
    "Left=112\r\n"
    "Top=-8\r\n"
    "expert=1\r\n"
    "\r\n"
    "[Backup]\r\n"
    "Folder=D:\\Sicherung f\xfcr Stammb\xe4ume\r\n"
    "\r\n"
    "[Export]\r\n"
    "Folder=\r\n";

TEST_F(IniFileTest, ReadsEveryValueOfAClassicFileUnchanged) {
  WriteBytes(PathOf("RAVKIT.INI"), kClassicFile);
  IniFile ini(PathOf("RAVKIT.INI"));
  EXPECT_EQ(ini.ReadString("Folder", "StartFolder", "x"), "C:\\Tavrin\\");
  EXPECT_EQ(ini.ReadInteger("Form", "Left", 0), 112);
  EXPECT_EQ(ini.ReadInteger("Form", "Top", 0), -8);
  EXPECT_EQ(ini.ReadInteger("Form", "expert", 0), 1);
  EXPECT_EQ(ini.ReadString("Backup", "Folder", ""), "D:\\Sicherung f\xfcr Stammb\xe4ume");
  // A key that is present with an empty value reads as empty; only a missing section or key gives
  // the default.
  EXPECT_EQ(ini.ReadString("Export", "Folder", "default"), "");
  EXPECT_EQ(ini.ReadString("Import", "Folder", "default"), "default");
}

TEST_F(IniFileTest, RewritingAClassicFileChangesOnlyTheWrittenLine) {
  const std::string path = PathOf("RAVKIT.INI");
  WriteBytes(path, kClassicFile);
  IniFile ini(path);
  ini.WriteInteger("Form", "Left", 300);
  std::string expected = kClassicFile;
  // "Left=112" and "Left=300" are both 8 characters, so every other byte of the expected file, CR
  // LF included, stays where it was.
  expected.replace(expected.find("Left=112"), 8, "Left=300");
  EXPECT_EQ(ReadBytes(path), expected);

  // Writing back what was read leaves the file byte for byte as it was.
  ini.WriteInteger("Form", "Left", 112);
  // Writing back the trailing backslash and the non-ASCII bytes must give the same bytes again, so
  // values are neither escaped nor transcoded on the way.
  ini.WriteString("Folder", "StartFolder", ini.ReadString("Folder", "StartFolder", ""));
  ini.WriteString("Backup", "Folder", ini.ReadString("Backup", "Folder", ""));
  EXPECT_EQ(ReadBytes(path), kClassicFile);
}

TEST_F(IniFileTest, RoundTripThroughANewFile) {
  // Neither "new" nor "sub" exists yet; the first write has to create both folders.
  const std::string path = PathOf("new/sub/ravkit.INI");
  {
    IniFile ini(path);
    ini.WriteString("Folder", "StartFolder", "/home/ann/Tavrin/");
    ini.WriteInteger("Form", "Left", -20);
    ini.WriteInteger("Form", "Top", 45);
    ini.WriteString("Folder", "Other", "a=b ; not a comment");
    // Writing Left a second time replaces its line in place, so Left still comes before Top in the
    // file.
    ini.WriteInteger("Form", "Left", 17);
  }
  IniFile again(path);
  // Section and key names are matched without regard to case.
  EXPECT_EQ(again.ReadString("folder", "STARTFOLDER", ""), "/home/ann/Tavrin/");
  EXPECT_EQ(again.ReadString("Folder", "Other", ""), "a=b ; not a comment");
  EXPECT_EQ(again.ReadInteger("Form", "Left", 0), 17);
  EXPECT_EQ(again.ReadInteger("Form", "Top", 0), 45);
  // A new file gets CRLF line ends, sections in the order they were first written and a blank line
  // between them, and the value with "=" and ";" stored exactly as given.
  EXPECT_EQ(ReadBytes(path),
            "[Folder]\r\nStartFolder=/home/ann/Tavrin/\r\nOther=a=b ; not a comment\r\n\r\n"
            "[Form]\r\nLeft=17\r\nTop=45\r\n");
}

TEST_F(IniFileTest, KeepsCommentsUnknownLinesAndLineEnds) {
  const std::string path = PathOf("mixed.ini");
  // LF line ends, an indented key with spaces around "=", comments starting with ";" and "#", a
  // line without "=", and a last line with no line end.
  const std::string original = "; settings\n[Form]\n  Left = 5 \n# note\nnot a key line\n[Other]\nLeft=9";
  WriteBytes(path, original);
  IniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("Form", "Left", 0), 5);
  EXPECT_EQ(ini.ReadInteger("Other", "Left", 0), 9);
  ini.WriteInteger("Form", "Top", 7);
  ini.WriteInteger("Form", "Left", 6);
  ini.WriteInteger("Other", "Top", 1);
  // The rewritten Left keeps its indent but loses the spaces; the new Top goes straight after the
  // section's last key line, ahead of the comment; [Other] gains its missing LF before Top=1; the
  // file keeps LF throughout.
  EXPECT_EQ(ReadBytes(path), "; settings\n[Form]\n  Left=6\nTop=7\n# note\nnot a key line\n[Other]\nLeft=9\nTop=1\n");
}

TEST_F(IniFileTest, IntegersThatDoNotParseReadAsTheDefault) {
  const std::string path = PathOf("numbers.ini");
  WriteBytes(path,
             "[N]\nplain=42\nneg=-7\nhex=$1F\nchex=0x10\nspaced= 12 \nword=abc\nmixed=12a\n"
             "empty=\nbig=2147483648\nlow=-2147483648\nsign=-\nfloat=1.5\n");
  IniFile ini(path);
  struct Case {
    const char* key;
    int32_t expected;
  };
  // Surrounding spaces are trimmed, and "$" and "0x" hex are read (1F is 31, 10 is 16). Trailing
  // letters, an empty value, a lone sign and a decimal point all give the default. 2147483648 is
  // one above the int32 range and falls back to the default, while -2147483648 fits exactly.
  const Case cases[] = {{"plain", 42}, {"neg", -7},   {"hex", 31},    {"chex", 16}, {"spaced", 12},
                        {"word", -1},  {"mixed", -1}, {"empty", -1},  {"big", -1},  {"low", INT32_MIN},
                        {"sign", -1},  {"float", -1}, {"missing", -1}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.key, -1), c.expected) << c.key;
}

// A line break in a value, "=" in a key, "]" in a section name and an empty key each throw before
// anything is saved: the file is never created and the read still gives the default.
TEST_F(IniFileTest, RefusesTextThatWouldBreakTheFile) {
  const std::string path = PathOf("safe.ini");
  IniFile ini(path);
  EXPECT_THROW(ini.WriteString("Folder", "StartFolder", "/a\n[Form]\nexpert=1"), Error);
  EXPECT_THROW(ini.WriteString("Folder", "Start=Folder", "x"), Error);
  EXPECT_THROW(ini.WriteString("Fol]der", "StartFolder", "x"), Error);
  EXPECT_THROW(ini.WriteString("Folder", "", "x"), Error);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ini.ReadString("Folder", "StartFolder", "none"), "none");
}

TEST_F(IniFileTest, UnwritableFileRaisesAClearErrorAndKeepsItsState) {
  // A plain file where the settings folder should be: no folder can be made.
  WriteBytes(PathOf("blocker"), "");
  const std::string path = PathOf("blocker/Tavrin Software/ravkit.INI");
  IniFile ini(path);
  // Reading from a file that cannot exist is no error; it gives the default.
  EXPECT_EQ(ini.ReadInteger("Form", "expert", 0), 0);
  try {
    ini.WriteInteger("Form", "expert", 1);
    FAIL() << "write should fail";
  } catch (const Error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Cannot save settings file"), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    // The real cause, not "File not found".
    EXPECT_NE(message.find(": " + PathOf("blocker") + " is a file, not a folder"), std::string::npos) << message;
  }
  // The failed write leaves nothing behind in memory either: the read still gives the old value.
  EXPECT_EQ(ini.ReadInteger("Form", "expert", 0), 0);
}

// Whichever step of the save fails, the settings file is whole: the old one
// or the new one, never a mixture, and no temporary file stays.
TEST_F(IniFileTest, SaveFailingAtEveryStepKeepsTheFileWhole) {
  const std::string path = PathOf("ravkit.INI");
  // The first function puts the classic file back before each run, the second saves through the
  // FileSystem it is handed, and the third looks at the folder afterwards.
  test::ForEachFault(
      [&] { WriteBytes(path, kClassicFile); },
      [&](FileSystem& files) { IniFile(path, files).WriteInteger("Form", "expert", 0); },
      [&](const test::FaultRun& run) {
        const auto contents = test::FolderSnapshot(dir_);
        // Exactly one file means no temporary file was left next to the settings file.
        ASSERT_EQ(contents.size(), 1u) << test::StepName(run.Step) << run.Count;
        const std::string now = contents.begin()->second;
        // The classic file has expert=1, so expert=0 can only come from the new save.
        EXPECT_TRUE(now == kClassicFile || now.find("expert=0") != std::string::npos);
        if (now == kClassicFile) {
          EXPECT_NE(run.Message.find("Cannot save settings file " + path + ": Disk Full"), std::string::npos)
              << run.Message;
        }
      });
}

}  // namespace
}  // namespace rav
