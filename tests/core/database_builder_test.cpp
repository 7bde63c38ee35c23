/*
 * Tests DatabaseBuilder, which the other tests use to write database folders. It checks the bytes
 * the builder gives control.ged and each type's index, data and space files, chunk sizes by
 * extension, the knobs that place records, fake headers and reshape or drop files, and the field
 * encodings. DefaultFixturesPassEveryCheck ties the builder to the checker, since other tests rely
 * on an untouched builder writing a database with no findings. The last test covers
 * ScriptedPrompter, which logs every notice and question and answers from its script.
 */
#include <gtest/gtest.h>

#include "support/checked_database.h"
#include "support/database_builder.h"

namespace rav::test {
namespace {

std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(DatabaseBuilder, SoundDefaultsHaveTheReorganisersShape) {
  TempFolder tmp;
  DatabaseBuilder db("oak.tav");
  db.Ged(GedText().Record("Person", {{"Name", "text"}}));
  db.Type("Person").Add(Record(1).Text(0, "Smith")).Add(Record(3).Text(0, std::string(20, 'x')));
  const auto folder = db.Write(tmp.Path());

  EXPECT_EQ(folder, tmp / "oak.tav");
  // Lines end in CR LF, and the file ends with the EOF line.
  EXPECT_EQ(ReadFileBytes(folder / "control.ged"), "0 @Person@ RECORD\r\n1 @Name@ FIELD text\r\n0 EOF\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "lists.dat"));

  const std::string index = ReadFileBytes(folder / "Person.ind");
  ASSERT_EQ(index.size(), 256u);  // 128 entries
  // Entries are 16-bit little-endian chunk numbers by RIN from 1: RIN 1 at chunk 0, RIN 2 absent
  // as FFFF, and RIN 3 at chunk 1.
  EXPECT_EQ(index.substr(0, 6), Bytes({0x00, 0x00, 0xFF, 0xFF, 0x01, 0x00}));

  // RIN 1: 6 + 7 bytes in one chunk; RIN 3: 6 + 22 bytes in two chunks from chunk 1.
  const std::string data = ReadFileBytes(folder / "Person.dat");
  ASSERT_EQ(data.size(), 8064u);
  EXPECT_EQ(data.substr(0, 12), Bytes({1, 0, 1, 0, 7, 0, 0, 5, 'S', 'm', 'i', 't'}));
  EXPECT_EQ(data.substr(12, 4), Bytes({'h', 0, 0, 0}));
  // Headers hold RIN, chunk count and data length, 16 bits each. Smith's text field is 2 + 5 = 7
  // bytes and fits one chunk. RIN 3's 20-character text is 22 bytes, and 6 + 22 = 28 spans chunks
  // 1 and 2, so bytes 44 to 47 are zero padding.
  EXPECT_EQ(data.substr(16, 8), Bytes({3, 0, 2, 0, 22, 0, 0, 20}));
  EXPECT_EQ(data.substr(44, 4), std::string(4, '\0'));
  // Chunks after the last record are filled with 0xFF.
  EXPECT_EQ(data.substr(48), std::string(8064 - 48, '\xFF'));

  const std::string space = ReadFileBytes(folder / "Person.spc");
  ASSERT_EQ(space.size(), 256u);
  // The space file starts with the end chunk, 3 here, then FFFF; every slot after that is empty.
  EXPECT_EQ(space.substr(0, 4), Bytes({3, 0, 0xFF, 0xFF}));
  EXPECT_EQ(space.substr(4), std::string(252, '\xFF'));
}

TEST(DatabaseBuilder, ChunkSizeFollowsTheExtension) {
  const std::pair<const char*, int> cases[] = {{"a.tav", 16}, {"a.TVG", 48},  {"a.tvh", 64},
                                               {"a.tvj", 96}, {"a.tvm", 144}, {"a", 16}};
  for (const auto& [name, chunk] : cases) {
    DatabaseBuilder db(name);
    EXPECT_EQ(db.ChunkSize(), chunk) << name;
    auto& t = db.Type("T").Add(Record(1)).Add(Record(2));
    // The second record follows the first at one chunk, so its position equals the chunk size; a
    // name without an extension counts as 16.
    EXPECT_EQ(t.PositionOf(2), static_cast<uint32_t>(chunk)) << name;
  }
}

TEST(DatabaseBuilder, HeaderFaultsAndPlacement) {
  DatabaseBuilder db("oak.tav");
  auto& t = db.Type("T")
                .Add(Record(1).OwnRin(0x1234).Deleted().Text(0, "ab"))
                .Add(Record(2).Space(1).DataLength(40))
                .Add(Record(3).AtChunk(10).Space(4))
                .Lost(Record(4).Deleted().AtChunk(11).Padding(0xEE))
                .Add(Record(5))
                .IndexEntry(6, 60000)
                .IndexEntry(1, kNoRecord);
  const std::string data = t.DataBytes();
  // OwnRin writes 0x1234 in place of the RIN, Deleted sets the top bit of the chunk count
  // (0x8001), and the text ab makes a length of 4.
  EXPECT_EQ(data.substr(0, 6), Bytes({0x34, 0x12, 0x01, 0x80, 4, 0}));
  EXPECT_EQ(data.substr(16, 6), Bytes({2, 0, 1, 0, 40, 0}));
  // AtChunk(10) puts record 3 at 10 × 16 = 160. Space(4) claims chunks 10 to 13, so the lost
  // record at chunk 11 lies inside it and record 5 follows at 14.
  EXPECT_EQ(t.PositionOf(3), 160u);
  EXPECT_EQ(data.substr(160, 6), Bytes({3, 0, 4, 0, 0, 0}));
  EXPECT_EQ(t.LostPositionOf(4), 176u);  // inside record 3's space
  EXPECT_EQ(data.substr(176, 6), Bytes({4, 0, 0x01, 0x80, 0, 0}));
  // Padding fills the lost record's body after its 6-byte header.
  EXPECT_EQ(data.substr(182, 10), std::string(10, '\xEE'));
  EXPECT_EQ(t.ChunkOf(5), 14);                            // after record 3's four chunks
  EXPECT_EQ(data.substr(32, 16), std::string(16, '\0'));  // the hole

  const std::string index = t.IndexBytes();
  // IndexEntry(1, kNoRecord) replaces record 1's entry, and IndexEntry(6, 60000) adds one pointing
  // past the file.
  EXPECT_EQ(GetU16(index, 0), kNoRecord);
  EXPECT_EQ(GetU16(index, 2), 1);
  EXPECT_EQ(GetU16(index, 6), kNoRecord);  // the lost record has no entry
  EXPECT_EQ(GetU16(index, 8), 14);
  EXPECT_EQ(GetU16(index, 10), 60000);
  // The end the checks find: record 5 ends at chunk 15; entry 6 lies past the file.
  EXPECT_EQ(t.SpaceEndChunk(), 15);
}

TEST(DatabaseBuilder, FieldEncodings) {
  const Record r = Record(1)
                       .Link(0, 0x0102)
                       .Choice(1, 2)
                       .Date(2, DateValue(3, 3, 1850, DateQualifier::Before))
                       .LongText(3, "abc")
                       .Group(4, Fields().Text(0, "x").Repeat(1, {}))
                       .Repeat(5, {Value::Link(7), Value::Link(8)})
                       .GroupWithLength(4, 10, Fields().Choice(2, 1))
                       .Raw({0xFF});
  // Traced: a link is the field byte and a little-endian value (0, 02 01), and a choice is field
  // and value. Long text has a 16-bit length, and a group has a 16-bit length, 5 here for its text
  // and empty repeat. A repeat sets 0x80 on the field byte and gives a count, and GroupWithLength
  // states 10 over 2 bytes of contents.
  EXPECT_EQ(r.Bytes(), Bytes({0, 2, 1, 1,   2,    2, 3,    3, 0x3A, 0x47, 3, 3, 0, 'a', 'b', 'c', 4, 5,
                              0, 0, 1, 'x', 0x81, 0, 0x85, 2, 7,    0,    8, 0, 4, 10,  0,   2,   1, 0xFF}));
  EXPECT_EQ(QuarterDateValue(3, 1900), (1u << 29) | (1900u << 16) | (7u << 8));
  EXPECT_EQ(DateValue(0, 0, 1850, DateQualifier::About), 0x80000000u | (1850u << 16));
  EXPECT_EQ(DateValue(0, 0, 1850, DateQualifier::After), 0xC0000000u | (1850u << 16));
  // Text lengths take one byte, so 256 characters throw; field numbers stop at 127, below the
  // repeat bit.
  EXPECT_THROW(Record(1).Text(0, std::string(256, 'x')), std::length_error);
  EXPECT_THROW(Record(1).Link(128, 1), std::out_of_range);
}

TEST(DatabaseBuilder, FileShapeKnobs) {
  TempFolder tmp;
  DatabaseBuilder db("oak.tvg");
  db.NoGed().NoListsFile();
  db.Type("A")
      .Add(Record(1))
      .FreeExtent(5, 2)
      .EmptySlot()
      .FreeExtent(1, 1)
      .SpaceSlots(4)
      .IndexEntries(3)
      .DataFileSize(50, 0x00)
      .WriteAt(60, {0xAB});
  db.Type("B").SpaceHeaderOnly().EndChunk(9).IndexEntries(0).NoDataFile();
  db.Type("C").NoIndexFile().NoSpaceFile();
  const auto folder = db.Write(tmp.Path());

  EXPECT_FALSE(std::filesystem::exists(folder / "control.ged"));
  EXPECT_FALSE(std::filesystem::exists(folder / "lists.dat"));
  // IndexEntries(3) writes three entries: record 1 at chunk 0, then two empty ones.
  EXPECT_EQ(ReadFileBytes(folder / "A.ind"), Bytes({0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  // End chunk 7 is the end of the extent at 5 of 2 chunks. The slots then follow in order: that
  // extent, the empty slot, the extent at 1 of 1, and a fourth empty slot from SpaceSlots(4).
  EXPECT_EQ(ReadFileBytes(folder / "A.spc"),
            Bytes({7, 0, 0xFF, 0xFF, 5, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  const std::string data = ReadFileBytes(folder / "A.dat");
  ASSERT_EQ(data.size(), 61u);
  EXPECT_EQ(data.substr(6, 44), std::string(44, '\0'));
  // DataFileSize sizes the file to 50 with zero fill; WriteAt past that extends it to 61, with
  // zeros between.
  EXPECT_EQ(data.substr(50), std::string(10, '\0') + "\xAB");

  EXPECT_EQ(ReadFileBytes(folder / "B.spc"), Bytes({9, 0, 0xFF, 0xFF}));
  EXPECT_TRUE(std::filesystem::exists(folder / "B.ind"));
  EXPECT_EQ(std::filesystem::file_size(folder / "B.ind"), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "B.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder / "C.ind"));
  EXPECT_EQ(std::filesystem::file_size(folder / "C.dat"), 8064u);
  EXPECT_FALSE(std::filesystem::exists(folder / "C.spc"));

  // Writing again removes what the description now leaves out.
  db.Type("A").NoDataFile();
  db.Write(tmp.Path());
  EXPECT_FALSE(std::filesystem::exists(folder / "A.dat"));
}

// The promise every other test leans on: left alone, the builder writes a
// database that the checks pass, in every size type.
TEST(DatabaseBuilder, DefaultFixturesPassEveryCheck) {
  for (const char* name : {"a.tav", "a.tvg", "a.tvh", "a.tvj", "a.tvm"}) {
    SCOPED_TRACE(name);
    DatabaseBuilder db(name);
    db.Ged(GedText()
               .Record("Person", {{"Name", "text"},
                                  {"Notes", "longtext"},
                                  {"Lived", "Residence"},
                                  {"Sex", "Sex"},
                                  {"Parent", "Person"},
                                  {"Born", "date"}})
               .Record("Family", {{"Husband", "Person"}})
               .Record("Note", {{"Text", "longtext"}})
               .Group("Residence", {{"Town", "text"}, {"From", "date"}})
               .Choice("Sex", {"Male", "Female"}));
    auto& person = db.Type("Person");
    person.Add(Record(1).Text(0, "Ann").Date(5, QuarterDateValue(2, 1850)))
        .Add(Record(2).LongText(1, std::string(1000, 'n')).Choice(3, 2))
        .Lost(Record(9).Text(0, "gone").Deleted())  // in free space, found as "deleted"
        .Add(Record(4)
                 .Group(2, Fields().Text(0, "Leeds").Date(1, DateValue(1, 2, 1900, DateQualifier::About)))
                 .Repeat(4, {Value::Link(1), Value::Link(2)})
                 .Repeat(0, {}))
        .Add(Record(5).AtChunk(static_cast<uint16_t>(person.ChunksUsed() + 3)))  // a hole
        .FreeUnclaimedChunks();
    db.Type("Family");
    db.Type("Note").Add(Record(300).LongText(0, "late")).Add(Record(7));

    // The only row expected is the lost RIN 9 found as deleted, with no errors, warnings or
    // notices.
    CheckedDatabase checked(db, {.expert = true});
    EXPECT_EQ(checked.status, OpenStatus::Scanned);
    EXPECT_EQ(checked.sheets.size(), 3u);
    EXPECT_EQ(checked.Statuses(0), (Rows{{"    9", "deleted"}}));
    EXPECT_TRUE(checked.RowsOf(1).empty());
    EXPECT_TRUE(checked.RowsOf(2).empty());
    EXPECT_FALSE(checked.state.HasErrors);
    EXPECT_FALSE(checked.state.HasWarnings);
    EXPECT_FALSE(checked.state.MissingSpace);
    EXPECT_TRUE(checked.prompter.Log().empty()) << checked.prompter.Transcript();
  }
}

TEST(DatabaseBuilder, FreeUnclaimedChunksCoversHolesAndLostRecords) {
  DatabaseBuilder db("oak.tav");
  auto& t = db.Type("T")
                .FreeExtent(90, 1)
                .Add(Record(1).Space(3))
                .Lost(Record(2))
                .Add(Record(3).AtChunk(6))
                .Lost(Record(4).AtChunk(1))  // inside record 1's space: not free
                .FreeUnclaimedChunks();
  const std::string space = t.SpaceBytes();
  // Record 1 takes chunks 0 to 2, lost record 2 takes chunk 3, and record 3 takes chunk 6. Chunks
  // 3 to 5 form the extent 3 of 3 after the given 90 of 1, and the end chunk is 91.
  EXPECT_EQ(space.substr(0, 16), Bytes({91, 0, 0xFF, 0xFF, 90, 0, 1, 0, 3, 0, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ScriptedPrompter, RecordsEverythingAndAnswersFromTheScript) {
  ScriptedPrompter prompter{Button::Yes};
  prompter.Notify(Notice{NoticeKind::Warning, "first", 100});
  EXPECT_EQ(prompter.Ask(Question{NoticeKind::Confirmation, "sure?", {Button::Yes, Button::No}, 7}), Button::Yes);
  // With the script's one answer used up, the second question gets Cancel.
  EXPECT_EQ(prompter.Ask(Question{NoticeKind::Confirmation, "again?", {Button::Ok, Button::Cancel}, 0}),
            Button::Cancel);

  ASSERT_EQ(prompter.Log().size(), 3u);
  EXPECT_FALSE(prompter.Log()[0].question);
  EXPECT_EQ(prompter.Log()[1].help, 7);
  EXPECT_EQ(prompter.Log()[1].buttons, (std::vector<Button>{Button::Yes, Button::No}));
  EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{"first", "sure?", "again?"}));
  EXPECT_EQ(prompter.Notices().size(), 1u);
  EXPECT_EQ(prompter.Questions().size(), 2u);
  EXPECT_EQ(prompter.UnusedAnswers(), 0u);
  EXPECT_EQ(prompter.Transcript(),
            "notice warning (help 100): first\n"
            "question confirmation (help 7): sure? [Yes/No] -> Yes\n"
            "question confirmation (help 0): again? [OK/Cancel] -> Cancel\n");
}

}  // namespace
}  // namespace rav::test
