// Mutated definition files through the line reader and the definitions:
// every file must give what the line rules say (checked against a small
// reference that works on the bytes in memory) or the one read-failure
// notice, and no lookup may reach outside the tables afterwards.
#include <gtest/gtest.h>

#include <random>

#include "definitions/db_defs.h"
#include "definitions/read_ged.h"
#include "platform/errors.h"
#include "support/ged_text.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace rav {
namespace {

using test::GedText;
using test::ScriptedPrompter;
using test::TempFolder;
using test::WriteFileBytes;

// Both the line reader's exception and the definitions' notice must carry exactly this text when a
// read fails.
constexpr const char* kReadFailure = "Read failure in ReadGed";
// Only the start of this notice is fixed, so it is checked as a prefix.
constexpr const char* kExcessNotice = "control.ged defines more than";

// One ReadLine outcome as the reader exposes it; defaulted equality lets a whole step be checked
// in one assertion.
struct LineFields {
  bool good = false;
  int level = 0;
  std::string xref, tag, value;
  bool operator==(const LineFields&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LineFields& f) {
  // Values are cut to 40 characters so a megabyte-long line does not flood the failure output.
  return os << f.good << " " << f.level << " [" << f.xref << "] [" << f.tag << "] [" << f.value.substr(0, 40) << "]";
}

// Where the reference stopped: at the end of input, at a line it refused, or at an empty line,
// which the reader must report as a read failure.
enum class Stop { End, Refused, ReadFailure };

struct Reference {
  std::vector<LineFields> reads;  // every ReadLine that yields, in order
  Stop stop = Stop::End;
  // Set by a level-0 EOF line; reading goes on after it.
  bool complete = false;
};

// The line rules, applied to the file's bytes without any file handling.
Reference ReadReference(const std::string& bytes) {
  Reference ref;
  // f lives across lines, so a refused line keeps the earlier line's fields that it never reached,
  // as the reader's members do.
  LineFields f;
  size_t p = 0;
  while (true) {
    // The end of input yields one more read that reports false but keeps the last fields.
    if (p == bytes.size()) {
      f.good = false;
      ref.reads.push_back(f);
      return ref;
    }
    const size_t end = std::min(bytes.find_first_of("\r\n", p), bytes.size());
    const std::string line = bytes.substr(p, end - p);
    p = end;
    // A CR LF pair is one ending, and a lone CR or LF is one each, so "\n\r" leaves an empty line
    // between them.
    if (p < bytes.size()) p += (bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n') ? 2 : 1;
    // An empty line pushes no read; it stops as a read failure, not as a refused line.
    if (line.empty()) {
      ref.stop = Stop::ReadFailure;
      return ref;
    }
    size_t i = 0;
    // skip never passes the last character, so line[i] stays in range; a line of only spaces stops
    // on its last space, which is not a digit.
    auto skip = [&] {
      while (i + 1 < line.size() && line[i] == ' ') ++i;
    };
    skip();
    bool good = line[i] >= '0' && line[i] <= '9';
    // Only one digit is taken, so "12 ABC" gives level 1 and tag "2".
    if (good) f.level = line[i++] - '0';
    skip();
    f.xref.clear();
    // An @ with no closing @ takes the rest of the line as the cross-reference and refuses the
    // line.
    if (good && i < line.size() && line[i] == '@') {
      for (++i; i < line.size() && line[i] != '@'; ++i) f.xref += line[i];
      good = i < line.size();
      if (good) ++i;
    }
    skip();
    f.tag.clear();
    if (good) {
      for (; i < line.size() && line[i] != ' '; ++i) f.tag += line[i];
      good = !f.tag.empty();
    }
    skip();
    // The value keeps trailing spaces, as in "Male  ".
    if (good) f.value = i < line.size() ? line.substr(i) : std::string();
    f.good = good;
    ref.reads.push_back(f);
    if (!good) {
      ref.stop = Stop::Refused;
      return ref;
    }
    if (f.level == 0 && f.tag == "EOF") ref.complete = true;
  }
}

// The seeds are a well-formed file built by GedText, one with an empty cross-reference and a
// spaced word, one with CR-only endings and leading spaces, and one of 12 records plus 12 groups
// with CR LF endings.
std::vector<std::string> SeedFiles() {
  std::vector<std::string> seeds;
  seeds.push_back(GedText()
                      .Line("0 HEAD")
                      .Line("1 SIZE 120")
                      .Record("Person", {{"Name", "text"}, {"Born", "date"}, {"Sex", "Sex"}, {"Events", "Event"}}, true)
                      .Record("Family", {{"Husband", "Person"}, {"Wife", "person"}, {"Notes", "longtext"}})
                      .Group("Event", {{"When", "date"}, {"Where", "Place"}, {"Kind", "Kinds"}})
                      .Group("Place", {{"Town", "text"}})
                      .Choice("Sex", {"Male", "Female", "Born abroad"})
                      .Choice("Kinds", {"Birth", "Death"})
                      .Text());
  seeds.push_back("0 @P@ RECORD\n1 @A@ FIELD text\n1 PICTURE\n2 @X@ FIELD date\n0 @@ GROUP\n1 WORD  w  \n0 EOF");
  seeds.push_back("   0 @C@ CHOICE\r1 WORD a\r1 WORD b\r0 @R@ RECORD\r1 @F@ FIELD C\r0 EOF\r");
  std::string many;
  for (int i = 0; i < 12; ++i)
    many += "0 @R" + std::to_string(i) + "@ RECORD\r\n1 @F@ FIELD G" + std::to_string(i) + "\r\n";
  for (int i = 0; i < 12; ++i) many += "0 @G" + std::to_string(i) + "@ GROUP\r\n1 @T@ FIELD text\r\n";
  seeds.push_back(many + "0 EOF\r\n");
  return seeds;
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  // One to four mutations are applied, then optionally a line holding a 1 MiB WORD, with or
  // without a line end, at a random place.
  std::string Mutate(std::string text, bool huge) {
    const int steps = 1 + Below(4);
    for (int s = 0; s < steps; ++s) MutateOnce(text);
    if (huge) text.insert(Position(text), "1 WORD " + std::string(1 << 20, 'x') + (Below(2) ? "\r\n" : ""));
    return text;
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // The position may equal the size, so an insert can land at the very end.
  size_t Position(const std::string& text) { return text.empty() ? 0 : static_cast<size_t>(Below(text.size() + 1)); }

  void MutateOnce(std::string& text) {
    // The explicit length of 15 keeps the leading NUL, where a C-string constructor would stop.
    static const std::string kInserts = std::string("\0\r\n@ 0123456789", 15);
    switch (Below(7)) {
      case 0:  // flip a bit
        if (!text.empty()) text[Below(text.size())] ^= static_cast<char>(1 << Below(8));
        break;
      case 1:
      case 2:  // insert a byte that means something to the line rules
        text.insert(Position(text), 1, kInserts[Below(kInserts.size())]);
        break;
      case 3:  // truncate
        text.resize(Position(text));
        break;
      case 4:  // no final line end
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        break;
      case 5: {  // binary junk
        std::string junk(1 + Below(64), '\0');
        for (char& c : junk) c = static_cast<char>(Below(256));
        text.insert(Position(text), junk);
        break;
      }
      case 6: {  // repeat a stretch, to reach the tables' bounds
        const size_t from = Position(text);
        const std::string piece = text.substr(from, Below(120));
        // Up to 19 copies of one stretch push the count of definitions or entries toward the
        // tables' bounds.
        for (int n = Below(20); n > 0; --n) text.insert(from, piece);
        break;
      }
    }
  }

  std::mt19937 rng_;
};

// Reads the file with the line reader and compares every step with the reference.
void ExpectReaderFollowsTheRules(const std::string& path, const Reference& ref) {
  // The reference's reads are replayed one for one. If the reference stopped on an empty line, one
  // more ReadLine must then throw.
  TReadGed reader(path);
  for (const LineFields& expected : ref.reads) {
    const bool good = reader.ReadLine();
    ASSERT_EQ((LineFields{good, reader.Level, reader.XRef, reader.Tag, reader.Value}), expected);
  }
  if (ref.stop == Stop::ReadFailure) {
    try {
      reader.ReadLine();
      FAIL() << "no read failure";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), kReadFailure);
    }
  }
}

// TDBDef reads the same file. Every notice must be a statement, never a question.
void ExpectDefinitionsAreSound(const std::string& path, const Reference& ref) {
  ScriptedPrompter prompter;
  TDBDef defs(path, prompter);
  int readFailures = 0;
  for (const test::Said& said : prompter.Log()) {
    ASSERT_FALSE(said.question);
    // A read failure must carry help 100; any other notice must begin with the excess text.
    if (said.text == kReadFailure) {
      ++readFailures;
      EXPECT_EQ(said.help, 100);
    } else {
      EXPECT_EQ(said.text.rfind(kExcessNotice, 0), 0u) << said.text.substr(0, 200);
    }
  }
  EXPECT_LE(prompter.Log().size(), 2u) << prompter.Transcript().substr(0, 500);
  // There must be exactly one read-failure notice, and only when the reference hit an empty line.
  EXPECT_EQ(readFailures, ref.stop == Stop::ReadFailure ? 1 : 0);
  EXPECT_EQ(defs.Complete(), ref.complete);

  // Indices from -1 to 30 go past both ends, so an invalid definition or entry must answer -1 and
  // an empty name.
  for (int def = -1; def <= 30; ++def) {
    const std::string name = defs.DefName(def);
    // A named definition below 24, other than the three built-in type names, must resolve to a
    // type code no greater than its own index.
    if (def < 24 && !name.empty() && name != "text" && name != "date" && name != "longtext") {
      EXPECT_LE(defs.TypeCode(name), def) << name;
    }
    for (int entry = -1; entry <= 30; ++entry) {
      const bool valid = defs.IsValidEntry(def, entry);
      if (!valid) {
        EXPECT_EQ(defs.EntryCode(def, entry), -1);
        EXPECT_EQ(defs.EntryName(def, entry), "");
      } else {
        const int32_t code = defs.EntryCode(def, entry);
        // Resolved fields name a definition or a built-in type; words keep whatever they hold.
        EXPECT_TRUE(code >= -1 && code <= kLongTextType) << code;
        // Called only so that any reach outside the tables shows up; the result is not checked.
        defs.EntryName(def, entry);
      }
    }
  }
}

TEST(GedFuzz, MutatedDefinitionFilesGiveTheDefinedResultOnly) {
  TempFolder tmp;
  const std::string path = (tmp / "control.ged").string();
  const std::vector<std::string> seeds = SeedFiles();
  constexpr int kIterations = 200;
  for (uint32_t seed : {1u, 2u, 3u}) {
    Mutator mutator(seed);
    for (int i = 0; i < kIterations; ++i) {
      const std::string& base = seeds[i % seeds.size()];
      // Only seed 1, iteration 13, gets the megabyte line, so the huge case runs once without
      // slowing every iteration.
      const std::string text = mutator.Mutate(base, seed == 1 && i == 13);
      SCOPED_TRACE("seed " + std::to_string(seed) + " iteration " + std::to_string(i) + ": " +
                   testing::PrintToString(text.substr(0, 160)));
      WriteFileBytes(path, text);
      const Reference ref = ReadReference(text);
      ExpectReaderFollowsTheRules(path, ref);
      ExpectDefinitionsAreSound(path, ref);
      // The loop stops at the first failure, so the trace points at the file that broke.
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}

TEST(GedFuzz, ReferenceAgreesWithTheLineTable) {
  // The oracle itself must follow the rules it stands for.
  const Reference ref = ReadReference("   1 SIZE 120\r\n1 WORD Male  \n12 ABC\r0 @Person RECORD\n");
  ASSERT_EQ(ref.reads.size(), 4u);
  EXPECT_EQ(ref.reads[0], (LineFields{true, 1, "", "SIZE", "120"}));
  EXPECT_EQ(ref.reads[1], (LineFields{true, 1, "", "WORD", "Male  "}));
  EXPECT_EQ(ref.reads[2], (LineFields{true, 1, "", "2", "ABC"}));
  // The unclosed @ refuses the line; its level and value are still those of the line before, kept
  // in f.
  EXPECT_EQ(ref.reads[3], (LineFields{false, 0, "Person RECORD", "", "ABC"}));
  EXPECT_EQ(ref.stop, Stop::Refused);
  // "\n\r" counts as two endings with an empty line between them.
  EXPECT_EQ(ReadReference("0 A\n\r0 EOF\n").stop, Stop::ReadFailure);
  // An EOF line with no line end still completes the file.
  EXPECT_TRUE(ReadReference("0 EOF").complete);
}

}  // namespace
}  // namespace rav
