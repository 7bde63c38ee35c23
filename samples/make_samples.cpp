// Writes the sample databases into a folder: one sound, one with every kind
// of problem the check reports, one of another size type.
#include <filesystem>
#include <iostream>

#include "sample_family.h"

namespace {

using rav::test::DatabaseBuilder;
using rav::test::Record;
using namespace rav::samples;

// The record with a DataLength one byte short of its fields.
Record ShortLength(Record record) {
  const auto length = record.Encode(16).size() - 6;
  return record.DataLength(static_cast<uint16_t>(length - 1));
}

void WriteSound(const std::filesystem::path& parent) {
  DatabaseBuilder db("Ashworth.tav");
  db.Ged(FamilyGed());
  AddFamily(db);
  db.File("Local.ini", "[Local]\r\nOwner=Sample\r\n");
  db.Write(parent);
}

// Every row the check can show: record errors and warnings, a missing
// record, lost records, each space-file problem and a RIN supply that is
// running out.
void WriteDamaged(const std::filesystem::path& parent) {
  DatabaseBuilder db("Damaged.tav");
  db.Ged(FamilyGed());
  auto& people = db.Type("Person");
  for (int rin = 1; rin <= 4; ++rin) people.Add(Person(rin));
  people.Add(Person(5).OwnRin(55));              // Corrupt / Header Errors
  people.Add(Person(6).Raw({0x3F, 0x00}));       // Corrupt / Field Errors: unknown field
  people.Add(Person(7).Deleted());               // 1 error: marked deleted
  people.Add(ShortLength(Person(8)));            // 1 warning: record length
  people.Lost(Person(9).Text(0, "Older copy"));  // spare: RIN 9 is indexed below
  people.Add(Person(9));
  people.Lost(Person(30).Deleted());  // deleted: RIN 30 has no entry
  for (int rin = 10; rin <= 12; ++rin) people.Add(Person(rin));
  people.IndexEntry(13, 4000);  // missing: beyond the end of the file

  auto& families = db.Type("Family");
  for (int rin = 1; rin <= 5; ++rin) families.Add(Family(rin));
  families.Add(Family(6).Space(5));  // holds 3 chunks more than it needs
  const uint16_t six = families.ChunkOf(6);
  families.Add(Family(7).Space(3).AtChunk(six + 3));      // 1 warning: 2 chunks clash with Family 6
  families.Add(ShortLength(Family(8)).AtChunk(six + 5));  // 2 warnings: a clash and the record length
  families.FreeExtent(2, 1);                              // corrupt / overlap with Family 1
  families.FreeExtent(200, 10);                           // leaves chunks unmapped below the end
  families.EndChunk(240);                                 // end wrong and % lost

  auto& sources = db.Type("Source");
  for (int rin = 1; rin <= kSources; ++rin) sources.Add(Source(rin));
  sources.Add(Source(32760));  // only 7 RINs left
  sources.NoSpaceFile();       // no file
  db.Write(parent);
}

void WriteLarge(const std::filesystem::path& parent) {
  DatabaseBuilder db("Highland.tvm");
  db.Ged(FamilyGed());
  AddFamily(db);
  db.NoListsFile();
  db.Write(parent);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-samples FOLDER\n";
    return 64;
  }
  const std::filesystem::path parent = argv[1];
  std::filesystem::create_directories(parent);
  WriteSound(parent);
  WriteDamaged(parent);
  WriteLarge(parent);
  std::cout << "Sample databases written to " << parent.string() << "\n";
  return 0;
}
