// What the field list shows for a selected record.
#include <gtest/gtest.h>

#include "records/date_text.h"
#include "support/checked_database.h"
#include "support/person_ged.h"

namespace rav::test {
namespace {

// The field list of the only record, each row's displayed columns joined by "|".
std::vector<std::string> Shown(const Record& record, bool expert = true) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  db.Type("Person").Add(record);
  // expert is both a database option and the argument to Columns, so both come from the same
  // setting.
  CheckedDatabase checked(db, {.expert = expert});
  // 0 as the first argument asks for the record by RIN, where other tests pass kKeyMissing or
  // kKeySpace.
  const TFieldListing listing = checked.Sheet(0).ShowRecord(0, record.Rin());
  EXPECT_EQ(listing.title, "Text for RIN " + std::to_string(record.Rin()));
  std::vector<std::string> lines;
  for (const TFieldRow& row : listing.rows) {
    std::string line;
    // Empty columns stay as empty fields, so || marks a blank column.
    for (const std::string& column : row.Columns(expert)) line += (line.empty() ? "" : "|") + column;
    lines.push_back(line);
  }
  return lines;
}

TEST(RecordDisplay, FieldsOfEveryKind) {
  const Record record = Record(42)
                            .Text(0, "Ann Smith")
                            .Date(1, DateValue(3, 3, 1850, DateQualifier::Before))
                            .Choice(2, 2)
                            .LongText(3, "Weaver")
                            .Group(4, Fields().Text(0, "Leeds").Date(1, DateValue(0, 0, 1871)))
                            .Link(5, 7);
  // Expert rows hold name, type, offset in hex with an h suffix, length, a marker column and the
  // value. Group members are indented by two spaces, and the group row has no value of its own. A
  // choice shows its word, a link the target RIN, and a date its text.
  EXPECT_EQ(Shown(record), (std::vector<std::string>{
                               "Name|text|6h|9||Ann Smith",
                               "Born|date|11h|4||bef. 3 Mar 1850",
                               "Sex|Sex|16h|1||Female",
                               "Notes|longtext|18h|6||Weaver",
                               "Lived|Residence|21h|12||",
                               "  Town|text|24h|5||Leeds",
                               "  From|date|2Bh|4||1871",
                               "Parent|Person|30h|2||7",
                           }));
  // Without expert mode only name, type and value are shown; choice 1 reads Male where 2 read
  // Female.
  EXPECT_EQ(Shown(Record(1).Text(0, "Ann").Choice(2, 1), false),
            (std::vector<std::string>{"Name|text|Ann", "Sex|Sex|Male"}));
}

TEST(RecordDisplay, LongAndEmptyValues) {
  struct Case {
    const char* what;
    Record record;
    std::string line;
  };
  const std::string forty(40, 'a');
  const std::string twentyNine(29, 'b');
  // At 40 bytes a text is cut to its first 27 bytes plus ..., but at 29 bytes it is shown whole.
  // The marker column gets ! for an empty value and for the 5000-byte longtext, but not for the
  // 4090-byte one. The length counts all five bytes of ab\0cd while the value stops at the zero
  // byte.
  const Case cases[] = {
      {"text of 40 bytes", Record(1).Text(0, forty), "Name|text|6h|40||" + forty.substr(0, 27) + "..."},
      {"text of 29 bytes", Record(1).Text(0, twentyNine), "Name|text|6h|29||" + twentyNine},
      {"longtext of 5000", Record(1).LongText(3, std::string(5000, 'c')),
       "Notes|longtext|6h|5000|!|" + std::string(27, 'c') + "..."},
      {"longtext of 4090", Record(1).LongText(3, std::string(4090, 'c')),
       "Notes|longtext|6h|4090||" + std::string(27, 'c') + "..."},
      {"empty text", Record(1).Text(0, ""), "Name|text|6h|0|!|"},
      {"text with a zero byte", Record(1).Text(0, std::string("ab\0cd", 5)), "Name|text|6h|5||ab"},
      {"a choice beyond its words", Record(1).Choice(2, 7), "Sex|Sex|6h|1||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Shown(c.record), std::vector<std::string>{c.line});
  }
}

TEST(RecordDisplay, RepeatedValuesHaveARowEach) {
  // Each value of a repeated field gets its own row under the same name, and an empty repeat adds
  // none.
  EXPECT_EQ(Shown(Record(1).Repeat(5, {Value::Link(3), Value::Link(4), Value::Link(5)}).Repeat(0, {})),
            (std::vector<std::string>{"Parent|Person|6h|2||3", "Parent|Person|Ah|2||4", "Parent|Person|Ch|2||5"}));
}

TEST(RecordDisplay, ProblemsAreListedWithTheFields) {
  // The group says 9 bytes; its second member reads on into the next field.
  const Record broken = Record(5)
                            .OwnRin(9)
                            .Deleted()
                            .GroupWithLength(4, 9, Fields().Text(0, "Leeds").Raw({0x01, 0x00}))
                            .Text(0, "Ann")
                            .DataLength(16);
  // Record-level problems come first, at offset 0h. Because the group claims 9 bytes, the raw
  // bytes after Leeds are read as a From date, and the length error follows the members. The
  // record length warning ends the list.
  EXPECT_EQ(Shown(broken), (std::vector<std::string>{
                               "<error>||0h|||own RIN 9",
                               "<error>||0h|||marked deleted",
                               "Lived|Residence|6h|9||",
                               "  Town|text|9h|5||Leeds",
                               "  From|date|10h|4||bef. 259",
                               "<error>||12h|||group length 12 <> 9",
                               "Name|text|12h|3||Ann",
                               "<warning>||17h|||record length 23 <> 22",
                           }));
  EXPECT_EQ(Shown(Record(1).Space(1).Text(0, std::string(20, 'x'))).front(), "<error>||0h|28||space 16 too small");
  // The unknown field's code is given in decimal: 0x33 is 51.
  EXPECT_EQ(Shown(Record(1).Text(0, "Ann").Raw({0x33, 0x01})),
            (std::vector<std::string>{"Name|text|6h|3||Ann", "<error>||Ch|||unknown field, code 51"}));
}

TEST(RecordDisplay, MissingAndOtherRows) {
  DatabaseBuilder db("oak.tav");
  db.Ged(PersonGed());
  db.Type("Person").Add(Record(1).Text(0, "Ann")).IndexEntry(2, 900);
  CheckedDatabase checked(db, {.expert = true});
  // kKeyMissing names an index entry whose record is absent: there are no rows, but the listing is
  // still shown. kKeySpace gives an empty listing that is not shown.
  const TFieldListing missing = checked.Sheet(0).ShowRecord(kKeyMissing, 2);
  EXPECT_EQ(missing.title, "RIN 2 missing");
  EXPECT_TRUE(missing.rows.empty());
  EXPECT_TRUE(missing.shown);
  const TFieldListing space = checked.Sheet(0).ShowRecord(kKeySpace, 0);
  EXPECT_EQ(space.title, "");
  EXPECT_FALSE(space.shown);
}

TEST(DateText, Values) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  // The shifts show the layout these cases use: year from bit 16, month from bit 8, day in the low
  // byte. With bit 29 set, months 7 and 1 read as Q3 and Q1; a month of 13 prints nothing before
  // the year, and 0 prints as 0.
  const Case cases[] = {
      {0, "0"},
      {DateValue(3, 3, 1850, DateQualifier::Before), "bef. 3 Mar 1850"},
      {DateValue(0, 0, 1850, DateQualifier::About), "c. 1850"},
      {DateValue(0, 12, 1901, DateQualifier::After), "aft. Dec 1901"},
      {(1u << 29) | (7u << 8) | (1900u << 16), "Q3 1900"},
      {(1u << 29) | (1u << 8) | (1900u << 16) | 0xC0000000u, "Q1 1900"},
      {(13u << 8) | (1900u << 16), " 1900"},
      {(31u) | (1900u << 16), "31 1900"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace rav::test
