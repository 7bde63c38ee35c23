/*
 * Runs TRecordRebuild::ProcessRecordType on one record type at a time, against databases that
 * DatabaseBuilder writes, and compares the files it produces with those a RecordTypeBuilder writes
 * for the expected records. RebuildType is the single entry point. With no new folder it
 * reorganises in place and moves the old files into rvk$bk; with a new folder it resizes into it,
 * reading one chunk size and writing the other. Each rebuild is judged by its returned flag, the
 * text of a caught error and the prompter's notices, which the failure cases tell apart. Every
 * test works in a TempFolder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "maintenance/record_rebuild.h"
#include "maintenance_fixture.h"
#include "platform/errors.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

// What one rebuild produced; result stays false when an error is thrown, so a throw and a refusal
// differ only in error and said.
struct Rebuilt {
  bool result = false;
  std::string error;  // the message of a thrown failure
  // Texts of the notices shown, in order; empty when the rebuild ran without a word.
  std::vector<std::string> said;
};

// Rebuilds record type Name of the database in Folder; a non-empty NewFolder turns it into a
// resize into that folder. Only Error is caught, so any other exception fails the test.
Rebuilt RebuildType(const fs::path& folder, const std::string& name, int oldChunk, int newChunk,
                    const fs::path& newFolder = {}) {
  FileSystem& ops = SystemFiles();
  ScriptedPrompter prompter;
  // The fourth field marks a resize: it is true exactly when a target folder was given, as in the
  // FileShapes cases whose chunk sizes differ.
  RebuildTarget target{folder.string(), oldChunk, newChunk, !newFolder.empty(), newFolder.string()};
  TRecordRebuild rebuild(target, ops, prompter);
  Rebuilt out;
  try {
    out.result = rebuild.ProcessRecordType(name);
  } catch (const Error& e) {
    out.error = e.what();
  }
  // Read after the try, so notices shown before a throw are kept too.
  out.said = prompter.Texts();
  return out;
}

// All three files are compared byte for byte with what the builder writes, so a different header,
// padding, index length or space file each fail here.
void ExpectFiles(const fs::path& folder, const RecordTypeBuilder& expected, const std::string& label) {
  const std::string name = expected.Name();
  EXPECT_EQ(ReadFileBytes(folder / (name + ".dat")), expected.DataBytes()) << label;
  EXPECT_EQ(ReadFileBytes(folder / (name + ".ind")), expected.IndexBytes()) << label;
  EXPECT_EQ(ReadFileBytes(folder / (name + ".spc")), expected.SpaceBytes()) << label;
}

TEST(RecordRebuild, InPlaceWritesPackedFilesAndKeepsTheOldOnes) {
  TempFolder tmp;
  DatabaseBuilder db = ThreeTypes();
  const fs::path folder = db.Write(tmp.Path());
  const auto before = FilesIn(folder);

  // Every type is rebuilt in turn in the same folder, each at the chunk size it already has.
  for (const char* name : {"Person", "Family", "Source"}) {
    const Rebuilt r = RebuildType(folder, name, 16, 16);
    EXPECT_TRUE(r.result) << name << " " << r.error;
    EXPECT_TRUE(r.said.empty()) << name;
  }

  // The same records in RIN order, packed, deleted mark and oversize Space gone.
  RecordTypeBuilder person("Person", 16);
  // Person's old index had 300 entries and its highest RIN is 4; the rebuilt one is expected to
  // hold 128.
  person.Add(Record(1).Text(0, "Jones"))
      .Add(Record(2).Text(0, "Smith").LongText(1, std::string(40, 'n')))
      .Add(Record(4).Text(0, "Brown"))
      .IndexEntries(128);
  RecordTypeBuilder family("Family", 16);
  family.Add(Record(1).Link(0, 1).Link(1, 2)).Add(Record(3).Link(0, 4));
  RecordTypeBuilder source("Source", 16);
  source.Add(Record(5).Text(0, std::string(200, 's'))).IndexEntries(5);
  ExpectFiles(folder, person, "Person");
  ExpectFiles(folder, family, "Family");
  ExpectFiles(folder, source, "Source");

  // Each original file, the space files included, was moved here unchanged rather than rewritten.
  const fs::path prev = folder / "rvk$bk";
  for (const char* name : {"Person", "Family", "Source"})
    for (const char* ext : {".dat", ".ind", ".spc"})
      EXPECT_EQ(ReadFileBytes(prev / (std::string(name) + ext)), before.at(std::string(name) + ext)) << name << ext;
  // The flag lists the files moved away, each rebuild adding its own.
  EXPECT_EQ(ReadFileBytes(prev / "flag"),
            "Person.dat\r\nPerson.ind\r\nPerson.spc\r\nFamily.dat\r\nFamily.ind\r\nFamily.spc\r\n"
            "Source.dat\r\nSource.ind\r\nSource.spc\r\n");
  // Every temporary (.da$, .in$, .sp$) must have been renamed into place.
  EXPECT_TRUE(TemporariesIn(folder).empty());

  // A fresh scan of the rebuilt folder must find nothing left to report.
  const TDatabaseState state = ScannedState(folder);
  EXPECT_FALSE(state.HasErrors);
  EXPECT_FALSE(state.HasWarnings);
  EXPECT_FALSE(state.MissingSpace);
}

// Each case: the old files of record type "T" and what the rebuild must write.
struct ShapeCase {
  const char* label;
  int oldChunk;
  int newChunk;
  // Fills the old record type, which the builder writes with OldChunk.
  std::function<void(RecordTypeBuilder&)> old;
  // Fills the builder whose bytes, at NewChunk, the rebuild's output must equal.
  std::function<void(RecordTypeBuilder&)> expected;
};

// A raw field area of Count bytes, all one character.
std::string Bytes(size_t count, char c = 'x') { return std::string(count, c); }

TEST(RecordRebuild, FileShapes) {
  // The chunk counts below include the six-byte record header that HeaderWordsOfTheCopy reads: 10
  // + 6 fills one 16-byte chunk and 11 + 6 needs two. The expected index lengths are 128 for an
  // empty 200-entry index and 384 when RIN 300 is the last used of 1000, while indexes of 50 and 0
  // entries keep their length.
  const ShapeCase cases[] = {
      {"all entries empty, long index", 16, 16, [](auto& t) { t.IndexEntries(200); },
       [](auto& t) { t.IndexEntries(128); }},
      {"all entries empty, short index", 16, 16, [](auto& t) { t.IndexEntries(50); },
       [](auto& t) { t.IndexEntries(50); }},
      {"zero-byte index", 16, 16, [](auto& t) { t.IndexEntries(0); }, [](auto& t) { t.IndexEntries(0); }},
      {"last used RIN 300 of 1000", 16, 16,
       [](auto& t) { t.Add(Record(300).Text(0, "a")).Add(Record(7).Text(0, "b")).IndexEntries(1000); },
       [](auto& t) { t.Add(Record(7).Text(0, "b")).Add(Record(300).Text(0, "a")).IndexEntries(384); }},
      {"field area 10 takes one chunk", 16, 16, [](auto& t) { t.Add(Record(1).RawString(Bytes(10))); },
       [](auto& t) { t.Add(Record(1).RawString(Bytes(10))); }},
      {"field area 11 takes two", 16, 16, [](auto& t) { t.Add(Record(1).RawString(Bytes(11)).Padding(0x77)); },
       [](auto& t) { t.Add(Record(1).RawString(Bytes(11))); }},
      {"records of exactly 8064 bytes", 16, 16,
       [](auto& t) {
         // RINs are written descending, so the rebuild must reorder them; 504 one-chunk records of
         // 16 bytes make 8064 bytes.
         for (int rin = 504; rin >= 1; --rin) t.Add(Record(rin).RawString(Bytes(10)));
       },
       [](auto& t) {
         for (int rin = 1; rin <= 504; ++rin) t.Add(Record(rin).RawString(Bytes(10)));
       }},
      {"resize 16 to 144", 16, 144,
       [](auto& t) { t.Add(Record(1).RawString(Bytes(20))).Add(Record(2).RawString(Bytes(300))); },
       [](auto& t) { t.Add(Record(1).RawString(Bytes(20))).Add(Record(2).RawString(Bytes(300))); }},
      {"resize 144 to 16", 144, 16,
       [](auto& t) { t.Add(Record(2).RawString(Bytes(20))).Add(Record(1).RawString(Bytes(300))); },
       [](auto& t) { t.Add(Record(1).RawString(Bytes(300))).Add(Record(2).RawString(Bytes(20))); }},
  };
  // Each case gets its own folder. A resize writes into new.tvm beside it, and the files are
  // checked wherever the rebuild wrote them.
  for (const ShapeCase& c : cases) {
    TempFolder tmp;
    DatabaseBuilder db("db.tav");
    db.ChunkSize(c.oldChunk);
    c.old(db.Type("T"));
    const fs::path folder = db.Write(tmp.Path());
    const fs::path target = c.oldChunk == c.newChunk ? fs::path() : tmp / "new.tvm";
    const Rebuilt r = RebuildType(folder, "T", c.oldChunk, c.newChunk, target);
    ASSERT_TRUE(r.result) << c.label << " " << r.error;
    RecordTypeBuilder expected("T", c.newChunk);
    c.expected(expected);
    ExpectFiles(target.empty() ? folder : target, expected, c.label);
  }
}

// A 32000-byte field area must survive being split into chunks of each listed size; one byte more
// is refused in FailuresLeaveTheRecordTypeUntouched.
TEST(RecordRebuild, LongestFieldAreaFitsEveryChunkSize) {
  for (int newChunk : {16, 48, 64, 96, 144}) {
    TempFolder tmp;
    DatabaseBuilder db("db.tav");
    db.Type("T").Add(Record(1).RawString(Bytes(32000)));
    const fs::path folder = db.Write(tmp.Path());
    const Rebuilt r = RebuildType(folder, "T", 16, newChunk, tmp / "new.tvg");
    ASSERT_TRUE(r.result) << newChunk << " " << r.error;
    RecordTypeBuilder expected("T", newChunk);
    expected.Add(Record(1).RawString(Bytes(32000)));
    ExpectFiles(tmp / "new.tvg", expected, std::to_string(newChunk));
  }
}

TEST(RecordRebuild, HeaderWordsOfTheCopy) {
  TempFolder tmp;
  DatabaseBuilder db("db.tav");
  // The record is deleted, has extra space and sits at chunk 30, so the copy must drop the mark
  // and the space and move the record to the front.
  db.Type("T").Add(Record(57).RawString(Bytes(20)).Deleted().Space(9).AtChunk(30));
  const fs::path folder = db.Write(tmp.Path());
  ASSERT_TRUE(RebuildType(folder, "T", 16, 144, tmp / "db.tvm").result);

  const std::string index = ReadFileBytes(tmp / "db.tvm" / "T.ind");
  // Index entries are two bytes, with RIN n at byte 2*(n-1), so RIN 57 is read at 112.
  EXPECT_EQ(GetU16(index, 2 * 56), 0);  // RIN 57 keeps its entry, now chunk 0
  // RIN 1 has no record, so its entry holds the empty marker.
  EXPECT_EQ(GetU16(index, 0), kNoRecord);
  const std::string data = ReadFileBytes(tmp / "db.tvm" / "T.dat");
  // Data header words: RIN at 0, chunk count at 2 and field-area length at 4. A 20-byte area plus
  // the 6-byte header fits one chunk of 144.
  EXPECT_EQ(GetU16(data, 0), 57);
  EXPECT_EQ(GetU16(data, 2), 1);  // one chunk of 144, no deleted mark
  EXPECT_EQ(GetU16(data, 4), 20);
  // The database's own files are untouched by a resize.
  EXPECT_EQ(ReadFileBytes(folder / "T.dat"), db.Type("T").DataBytes());
  // A resize moves nothing out, so no previous-version folder appears.
  EXPECT_FALSE(fs::exists(folder / "rvk$bk"));
}

// A rebuild that fails leaves the record type's files as they were and no
// temporary file; nothing goes into the previous-version folder.
struct FailureCase {
  const char* label;
  // Fills the database before it is written.
  std::function<void(DatabaseBuilder&)> build;
  bool thrown;          // an error raised rather than false returned
  const char* message;  // the notice, or the error's text
};

TEST(RecordRebuild, FailuresLeaveTheRecordTypeUntouched) {
  // The first four cases are refusals, each told in a single notice. The last four throw, and only
  // the start of their text is compared, because a path can follow it.
  const FailureCase cases[] = {
      {"header RIN differs", [](auto& db) { db.Type("T").Add(Record(1)).Add(Record(2).OwnRin(7)).Add(Record(3)); },
       false, "header RIN 7 <> record rin 2"},
      {"field area too long", [](auto& db) { db.Type("T").Add(Record(1)).Add(Record(4).RawString(Bytes(32001))); },
       false, "Record too large (32001 in rin 4)"},
      // The failing record is the last entry of the old index: the index
      // was read to its end, but the new files would lack that record.
      {"last entry fails", [](auto& db) { db.Type("T").Add(Record(1)).Add(Record(3).OwnRin(9)).IndexEntries(3); },
       false, "header RIN 9 <> record rin 3"},
      {"previous back-up exists",
       [](auto& db) {
         db.Type("T").Add(Record(1));
         // A space file already in the previous-version folder; the rebuild refuses rather than
         // overwrite it.
         db.File("rvk$bk/T.spc", "old");
       },
       false, "Previous back-up exists"},
      {"index file missing", [](auto& db) { db.Type("T").Add(Record(1)).NoIndexFile(); }, true, "File not found"},
      {"data file missing", [](auto& db) { db.Type("T").Add(Record(1)).NoDataFile(); }, true, "File not found"},
      {"record beyond the data file", [](auto& db) { db.Type("T").Add(Record(1)).IndexEntry(2, 5000); }, true,
       "Read past end of file"},
      {"field area beyond the data file",
       [](auto& db) { db.Type("T").Add(Record(1).RawString(Bytes(100))).DataFileSize(50); }, true,
       "Read past end of file"},
  };
  for (const FailureCase& c : cases) {
    TempFolder tmp;
    // Created before the database is written, so every case starts with an existing
    // previous-version folder whose snapshot must come out unchanged.
    fs::create_directory(tmp / "db.tav");
    fs::create_directory(tmp / "db.tav" / "rvk$bk");
    DatabaseBuilder db("db.tav");
    c.build(db);
    const fs::path folder = db.Write(tmp.Path());
    const auto before = FilesIn(folder);
    const auto prevBefore = FilesIn(folder / "rvk$bk");

    const Rebuilt r = RebuildType(folder, "T", 16, 16);
    EXPECT_FALSE(r.result) << c.label;
    if (c.thrown) {
      // rfind at position 0 tests for a prefix.
      EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.label << ": " << r.error;
      EXPECT_TRUE(r.said.empty()) << c.label;
    } else {
      EXPECT_EQ(r.error, "") << c.label;
      EXPECT_EQ(r.said, std::vector<std::string>{c.message}) << c.label;
    }
    // Both snapshots must match, so a failed rebuild must also have removed any temporary it
    // wrote.
    EXPECT_EQ(FilesIn(folder), before) << c.label;
    EXPECT_EQ(FilesIn(folder / "rvk$bk"), prevBefore) << c.label;
  }
}

TEST(RecordRebuild, ResizeStopsBeforeChunkNumbersRunOut) {
  TempFolder tmp;
  DatabaseBuilder db("db.tvm");
  auto& t = db.Type("T");
  // At chunk 16 each record takes 2001 chunks, since 32006 bytes over 16 rounds up to 2001.
  // Thirty-two records end at chunk 64032, and the 33rd would reach 66033, more than a two-byte
  // index entry can number; the notice names RIN 33.
  for (int rin = 1; rin <= 33; ++rin) t.Add(Record(rin).RawString(Bytes(32000)));  // 2001 chunks each at 16
  const fs::path folder = db.Write(tmp.Path());
  const auto before = FilesIn(folder);
  // Resizes from 144 to 16 into db.tav; once refused, no data file may be left in the target.
  const Rebuilt r = RebuildType(folder, "T", 144, 16, tmp / "db.tav");
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.said, std::vector<std::string>{"Record-type too large for the chunk size 16 (rin 33)"});
  EXPECT_EQ(FilesIn(folder), before);
  EXPECT_FALSE(fs::exists(tmp / "db.tav" / "T.dat"));
}

// With no space file there is nothing of it to save: only .dat and .ind go to rvk$bk, and a new
// .spc is written in the folder.
TEST(RecordRebuild, MissingSpaceFileGetsANewOne) {
  TempFolder tmp;
  DatabaseBuilder db("db.tav");
  db.Type("T").Add(Record(1).Text(0, "a")).NoSpaceFile();
  const fs::path folder = db.Write(tmp.Path());
  const Rebuilt r = RebuildType(folder, "T", 16, 16);
  ASSERT_TRUE(r.result) << r.error;
  EXPECT_TRUE(r.said.empty());
  RecordTypeBuilder expected("T", 16);
  expected.Add(Record(1).Text(0, "a"));
  ExpectFiles(folder, expected, "T");
  EXPECT_TRUE(fs::exists(folder / "rvk$bk" / "T.dat"));
  EXPECT_TRUE(fs::exists(folder / "rvk$bk" / "T.ind"));
  EXPECT_FALSE(fs::exists(folder / "rvk$bk" / "T.spc"));
}

TEST(RecordRebuild, ExistingEmptyPreviousFolderIsReusedAndFlagRenewed) {
  TempFolder tmp;
  fs::create_directories(tmp / "db.tav" / "rvk$bk");
  DatabaseBuilder db("db.tav");
  db.Type("T").Add(Record(1));
  db.File("rvk$bk/flag", "");
  const fs::path folder = db.Write(tmp.Path());
  // The flag is backdated by 48 hours, so only a rewritten flag, stamped now, is later than old
  // plus 24 hours.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(folder / "rvk$bk" / "flag", old);
  ASSERT_TRUE(RebuildType(folder, "T", 16, 16).result);
  EXPECT_GT(fs::last_write_time(folder / "rvk$bk" / "flag"), old + std::chrono::hours(24));
  EXPECT_TRUE(fs::exists(folder / "rvk$bk" / "T.dat"));
}

TEST(RecordRebuild, NamesThatLeaveTheFolderAreRefused) {
  // Path separators, a parent reference and an empty name must each end in a thrown error; no
  // database is written in the folder.
  for (const char* name : {"../T", "a/b", "..", ""}) {
    TempFolder tmp;
    const Rebuilt r = RebuildType(tmp.Path(), name, 16, 16);
    EXPECT_FALSE(r.result);
    EXPECT_NE(r.error, "") << name;
  }
}

}  // namespace
}  // namespace rav::test
