/*
 * Checks how TReadGed splits each line of a file into the public fields Level, XRef, Tag and
 * Value, with ReadLine returning whether the line parsed. Each case is written to a temporary
 * control.ged and opened fresh, and Read copies the fields after each call. A malformed line
 * returns false and leaves some fields as they were, an empty line throws Error, and a missing
 * file throws InOutError from the constructor.
 */
#include "definitions/read_ged.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/errors.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

using test::TempFolder;
using test::WriteFileBytes;

// One snapshot of the reader after a call; the defaulted == lets EXPECT_EQ compare whole rows.
struct Fields {
  bool good;
  int level;
  std::string xref, tag, value;
  bool operator==(const Fields&) const = default;
};

// Brackets around the strings make leading and trailing spaces visible in a failure message.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << (f.good ? "true" : "false") << " " << f.level << " [" << f.xref << "] [" << f.tag << "] [" << f.value
            << "]";
}

Fields Read(TReadGed& reader) {
  const bool good = reader.ReadLine();
  return Fields{good, reader.Level, reader.XRef, reader.Tag, reader.Value};
}

// A line read after a good line that set every field, so that a field the
// line leaves alone is seen to keep the earlier value.
constexpr const char* kPrimer = "5 @P@ PRIME primed";

TEST(ReadGed, SplitsEachLineIntoLevelXrefTagAndValue) {
  struct Case {
    const char* line;
    Fields expected;
  };
  // Only one digit is taken as the level, so 12 ABC gives level 1 and tag 2. Leading spaces are
  // skipped but a tab is not, and a tab after the level becomes part of the tag. Trailing spaces
  // stay in the value. On a failed line Value keeps the primer's text, Level keeps 5 when no digit
  // starts the line, and Tag comes back empty.
  const Case cases[] = {
      {"0 @Person@ RECORD", {true, 0, "Person", "RECORD", ""}},
      {"1 @Birth@ FIELD date", {true, 1, "Birth", "FIELD", "date"}},
      {"1 WORD Born abroad", {true, 1, "", "WORD", "Born abroad"}},
      {"1 WORD Male  ", {true, 1, "", "WORD", "Male  "}},
      {"   1 SIZE 120", {true, 1, "", "SIZE", "120"}},
      {"0 @@ GROUP", {true, 0, "", "GROUP", ""}},
      {"12 ABC", {true, 1, "", "2", "ABC"}},
      {"1\tWORD x", {true, 1, "", "\tWORD", "x"}},
      {"1 @X@TAG  v ", {true, 1, "X", "TAG", "v "}},
      {"9 TAG", {true, 9, "", "TAG", ""}},
      {"0 @Person RECORD", {false, 0, "Person RECORD", "", "primed"}},
      {"0", {false, 0, "", "", "primed"}},
      {"1 @X@", {false, 1, "X", "", "primed"}},
      {"X 0 EOF", {false, 5, "", "", "primed"}},
      {"   ", {false, 5, "", "", "primed"}},
      {"\t1 TAG", {false, 5, "", "", "primed"}},
  };
  TempFolder tmp;
  for (const Case& c : cases) {
    WriteFileBytes(tmp / "control.ged", std::string(kPrimer) + "\r\n" + c.line + "\r\n");
    TReadGed reader((tmp / "control.ged").string());
    // The primer must read as good, so each case starts with every field set.
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(Read(reader), c.expected) << "line: [" << c.line << "]";
  }
}

TEST(ReadGed, AcceptsEveryLineEnd) {
  const char* ends[] = {"\r\n", "\n", "\r"};
  const std::vector<Fields> expected = {
      {true, 0, "P", "RECORD", ""}, {true, 1, "N", "FIELD", "text"}, {true, 0, "", "EOF", ""}};
  TempFolder tmp;
  for (const char* end : ends)
    for (bool finalEnd : {true, false}) {
      const std::string text =
          std::string("0 @P@ RECORD") + end + "1 @N@ FIELD text" + end + "0 EOF" + (finalEnd ? end : "");
      WriteFileBytes(tmp / "control.ged", text);
      TReadGed reader((tmp / "control.ged").string());
      for (const Fields& f : expected) EXPECT_EQ(Read(reader), f) << "line end " << int(end[0]) << " " << finalEnd;
      // At the end every field keeps the last line's value, however often asked.
      EXPECT_EQ(Read(reader), (Fields{false, 0, "", "EOF", ""}));
      EXPECT_EQ(Read(reader), (Fields{false, 0, "", "EOF", ""}));
    }
}

TEST(ReadGed, MixedLineEndsAndLongLines) {
  const std::string value(300000, 'v');
  TempFolder tmp;
  // Levels 0 to 3 follow CRLF, LF and CR in turn. The 300000-byte value checks that a long line is
  // read whole, and the last line, with no end, still reads as good.
  WriteFileBytes(tmp / "control.ged", "0 A\r\n1 B\n2 C\r3 D " + value + "\r\n4 E");
  TReadGed reader((tmp / "control.ged").string());
  for (int level = 0; level < 4; ++level) {
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.Level, level);
  }
  EXPECT_EQ(reader.Value, value);
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.Tag, "E");
  EXPECT_FALSE(reader.ReadLine());
}

TEST(ReadGed, EmptyLineIsAReadFailure) {
  struct Case {
    const char* text;
    int goodLines;
  };
  // A CR after an LF counts as a second line end, so 0 A\n\r0 EOF holds an empty line after one
  // good line; an empty first or last line fails the same way.
  const Case cases[] = {
      {"\r\n0 EOF\r\n", 0},  {"0 A\r\n\r\n0 EOF\r\n", 1}, {"0 A\n\n0 EOF\n", 1},
      {"0 A\r\r0 EOF\r", 1}, {"0 A\n\r0 EOF", 1},         {"0 A\r\n1 B\r\n\n", 2},
  };
  TempFolder tmp;
  for (const Case& c : cases) {
    WriteFileBytes(tmp / "control.ged", c.text);
    TReadGed reader((tmp / "control.ged").string());
    for (int i = 0; i < c.goodLines; ++i) ASSERT_TRUE(reader.ReadLine()) << testing::PrintToString(c.text);
    // The empty line must throw rather than return false, so reaching the next line records a
    // failure.
    try {
      reader.ReadLine();
      ADD_FAILURE() << "no failure for " << testing::PrintToString(c.text);
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Read failure in ReadGed");
    }
  }
}

TEST(ReadGed, EmptyFileHasNoLines) {
  TempFolder tmp;
  WriteFileBytes(tmp / "control.ged", "");
  TReadGed reader((tmp / "control.ged").string());
  // An empty file gives false with every field empty and level 0.
  EXPECT_EQ(Read(reader), (Fields{false, 0, "", "", ""}));
}

TEST(ReadGed, MissingFileRaisesTheFileSystemsError) {
  TempFolder tmp;
  try {
    TReadGed reader((tmp / "absent.ged").string());
    ADD_FAILURE() << "opened a missing file";
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
}

}  // namespace
}  // namespace rav
