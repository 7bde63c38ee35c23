/*
 * Builds one small family history whose control.ged defines Person, Family and Source records, a
 * Residence group and a Sex choice. Every field of a record is computed from its RIN alone, so
 * Person(n) gives the same record each time it is called, in any sample. AddFamily adds kPeople
 * people, kFamilies families and kSources sources, each in RIN order from 1.
 */
#include "sample_family.h"

#include <string>

namespace rav::samples {

using test::DateQualifier;
using test::DateValue;
using test::Fields;
using test::Record;
using test::Value;

namespace {

const char* const kGiven[] = {"John", "Mary", "William", "Ann", "Thomas", "Elizabeth", "George", "Sarah"};
const char* const kFamily[] = {"Ashworth", "Brennan", "Carrick", "Dunmore"};
const char* const kTowns[] = {"Leeds", "Halifax", "Skipton", "Keighley", "Otley"};

}  // namespace

test::GedText FamilyGed() {
  return test::GedText()
      .Line("0 HEAD")
      .Line("1 SOUR Kinhold")
      .Record("Person",
              {{"Name", "text"},
               {"Sex", "Sex"},
               {"Born", "date"},
               {"Died", "date"},
               {"Residence", "Residence"},
               {"Parents", "Family"},
               {"Notes", "longtext"},
               {"Source", "Source"}},
              true)
      .Line("1 SIZE 120")
      .Record("Family", {{"Husband", "Person"}, {"Wife", "Person"}, {"Child", "Person"}, {"Married", "date"}}, true)
      .Record("Source", {{"Title", "text"}, {"Text", "longtext"}}, true)
      .Group("Residence", {{"Town", "text"}, {"From", "date"}})
      .Choice("Sex", {"Male", "Female"});
}

Record Person(int rin) {
  // The birth year grows four years per RIN, so RIN 1 is born in 1794.
  const int year = 1790 + rin * 4;
  Record r(rin);
  // The given name depends on rin % 8 and the surname on rin % 4, so RIN 5 is Elizabeth Brennan.
  r.Text(0, std::string(kGiven[rin % 8]) + " " + kFamily[rin % 4])
      .Choice(1, static_cast<uint8_t>(rin % 2 + 1))
      .Date(2, DateValue(rin % 28 + 1, rin % 12 + 1, year, rin % 5 == 0 ? DateQualifier::About : DateQualifier::None));
  // Every third person gets a quarter date of death 61 years after the birth year.
  if (rin % 3 == 0) r.Date(3, test::QuarterDateValue(rin % 4 + 1, year + 61));
  r.Group(4, Fields().Text(0, kTowns[rin % 5]).Date(1, DateValue(0, 0, year + 25, DateQualifier::After)));
  // From RIN 3 on, three people share each parents' family: RINs 3 to 5 link to Family 1 and RIN
  // 24 to Family 8.
  if (rin > 2) r.Link(5, static_cast<uint16_t>((rin - 3) / 3 + 1));
  if (rin % 4 == 1) r.LongText(6, "Baptised at the parish church; the register gives the father's trade as weaver.");
  if (rin % 6 == 2) r.Link(7, static_cast<uint16_t>(rin % kSources + 1));
  return r;
}

Record Family(int rin) {
  Record r(rin);
  // Family n links husband 2n - 1, wife 2n and children 3n, 3n + 1 and 3n + 2.
  r.Link(0, static_cast<uint16_t>(2 * rin - 1)).Link(1, static_cast<uint16_t>(2 * rin));
  std::vector<Value> children;
  for (int c = 0; c < 3; ++c) children.push_back(Value::Link(static_cast<uint16_t>(3 * rin + c)));
  r.Repeat(2, children).Date(3, DateValue(0, rin % 12 + 1, 1812 + rin * 4, DateQualifier::Before));
  return r;
}

Record Source(int rin) {
  Record r(rin);
  r.Text(0, "Parish register volume " + std::to_string(rin));
  // The text is 60 + 40 × (rin % 10) x's whose first 38 are replaced by the 39-character sentence,
  // so RIN 1's text is 101 characters.
  r.LongText(1, std::string(60 + rin % 10 * 40, 'x').replace(0, 38, "Transcribed from the original register."));
  return r;
}

void AddFamily(test::DatabaseBuilder& db) {
  for (int rin = 1; rin <= kPeople; ++rin) db.Type("Person").Add(Person(rin));
  for (int rin = 1; rin <= kFamilies; ++rin) db.Type("Family").Add(Family(rin));
  for (int rin = 1; rin <= kSources; ++rin) db.Type("Source").Add(Source(rin));
}

}  // namespace rav::samples
