/*
 * Builds the fuzz seed database with DatabaseBuilder and damages copies of it: MutatedCopy makes a
 * fresh copy, then applies one to three mutations drawn from a generator seeded with the given
 * number, so a seed always yields the same damage.
 */
#include "support/fuzz_database.h"

#include <string>

namespace rav::test {

namespace fs = std::filesystem;

DatabaseBuilder FuzzSeed() {
  DatabaseBuilder db("fuzz.tav");
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"},
                                {"Born", "date"},
                                {"Sex", "Sex"},
                                {"Notes", "longtext"},
                                {"Lived", "Residence"},
                                {"Parent", "Person"}})
             .Record("Place", {{"Name", "text"}, {"In", "Place"}})
             .Group("Residence", {{"Town", "text"}, {"From", "date"}, {"Also", "Residence"}})
             .Choice("Sex", {"Male", "Female"}));
  auto& people = db.Type("Person");
  for (int rin = 1; rin <= 30; ++rin) {
    Record r(rin);
    // Days and months can come out 0: rin 28 gives day 0, month 2, year 1828, and rin 13 gives
    // month 0.
    r.Text(0, "Person " + std::to_string(rin)).Date(1, DateValue(rin % 28, rin % 13, 1800 + rin)).Choice(2, 1);
    if (rin % 3 == 0) r.LongText(3, std::string(rin * 3, 'n'));
    if (rin % 4 == 0) r.Group(4, Fields().Text(0, "Leeds").Group(2, Fields().Text(0, "York")));
    if (rin % 5 == 0) r.Repeat(5, {Value::Link(1), Value::Link(2)});
    people.Add(r);
    // Lost copies follow rins 7, 14, 21 and 28; Deleted gets true for 14 and 28, false for 7 and
    // 21.
    if (rin % 7 == 0) people.Lost(Record(rin).Text(0, "old copy").Deleted(rin % 2 == 0));
  }
  people.FreeExtent(200, 4);
  for (int rin = 1; rin <= 10; ++rin) db.Type("Place").Add(Record(rin).Text(0, "Town").Link(1, 1));
  return db;
}

void MutateFuzzDatabase(const fs::path& folder, std::mt19937& random) {
  static const char* const kFiles[] = {"Person.ind", "Person.dat", "Person.spc", "Place.ind", "Place.dat", "Place.spc"};
  const fs::path file = folder / kFiles[random() % 6];
  std::string bytes = ReadFileBytes(file);
  // Values 3 to 7 all flip bytes, so flipping is five times as likely as each of the other
  // damages.
  switch (random() % 8) {
    case 0:  // the file is gone
      fs::remove(file);
      return;
    case 1:  // cut short
      // The new size is below the old, so at least one byte goes; an empty file stays empty.
      bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
      break;
    case 2:  // grown with junk
      for (unsigned n = random() % 300; n > 0; --n) bytes.push_back(static_cast<char>(random()));
      break;
    default:  // bytes flipped
      // One to twelve random positions are overwritten, possibly the same one twice.
      for (unsigned n = 1 + random() % 12; n > 0 && !bytes.empty(); --n)
        bytes[random() % bytes.size()] = static_cast<char>(random());
  }
  WriteFileBytes(file, bytes);
}

fs::path FreshCopy(const fs::path& original, const fs::path& parent) {
  const fs::path folder = parent / original.filename();
  // Everything Parent held is removed first.
  fs::remove_all(parent);
  fs::create_directories(parent);
  fs::copy(original, folder);
  return folder;
}

fs::path MutatedCopy(const fs::path& original, const fs::path& parent, unsigned seed) {
  std::mt19937 random(seed);
  const fs::path folder = FreshCopy(original, parent);
  for (unsigned n = 1 + random() % 3; n > 0; --n) MutateFuzzDatabase(folder, random);
  return folder;
}

}  // namespace rav::test
