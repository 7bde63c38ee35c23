// Writes the largest database the format allows, for the benchmarks:
// 8 record types of 144-byte chunks, each with about 32700 records over
// about 65500 chunks, with a realistic mix of fields and some lost records.
#include <filesystem>
#include <iostream>
#include <random>

#include "support/database_builder.h"

namespace {

using namespace rav::test;

constexpr int kRecordTypes = 8;
// With 32700 records and 60 lost ones, every 545th RIN (32700 / 60) gets a lost copy, which makes
// exactly 60 per record type.
constexpr int kRecords = 32700;
constexpr int kLost = 60;
const char* const kTypeNames[kRecordTypes] = {"Person", "Family", "Event", "Place",
                                              "Source", "Note",   "Media", "Repository"};

GedText LargeGed() {
  // Each record type gets the same seven fields; the Address group and the Kind choice they use
  // are defined after the record types.
  GedText ged;
  for (const char* name : kTypeNames)
    ged.Record(name,
               {{"Name", "text"},
                {"Date", "date"},
                {"Kind", "Kind"},
                {"Owner", "Person"},
                {"Where", "Address"},
                {"Links", "Event"},
                {"Notes", "longtext"}},
               true);
  return ged.Group("Address", {{"Line", "text"}, {"Town", "text"}, {"Since", "date"}})
      .Choice("Kind", {"Birth", "Baptism", "Marriage", "Burial", "Census"});
}

// A record of 145 to 288 bytes: two chunks of 144 bytes.
Record LargeRecord(int rin, std::mt19937& random) {
  Record r(rin);
  r.Text(0, "Name of record " + std::to_string(rin))
      .Date(1, DateValue(random() % 28 + 1, random() % 12 + 1, 1700 + random() % 300))
      .Choice(2, static_cast<uint8_t>(random() % 5 + 1))
      .Link(3, static_cast<uint16_t>(random() % kRecords + 1))
      .Group(4, Fields().Text(0, "12 Mill Lane").Text(1, "Halifax").Date(2, DateValue(0, 0, 1850)));
  std::vector<Value> links;
  // Between zero and three links go into the repeated field.
  for (unsigned n = random() % 4; n > 0; --n)
    links.push_back(Value::Link(static_cast<uint16_t>(random() % kRecords + 1)));
  r.Repeat(5, links);
  // target runs from 145 to 284; the long text fills the difference less 3, so sofar 120 and
  // target 200 give 77 'n's. When target is no more than sofar + 3, the record has no long text.
  const size_t sofar = r.Bytes().size() + 6;
  const size_t target = 145 + random() % 140;
  if (target > sofar + 3) r.LongText(6, std::string(target - sofar - 3, 'n'));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-large-db PARENT-FOLDER\n";
    return 64;
  }
  // A fixed seed makes every run write the same database.
  std::mt19937 random(20261216);
  DatabaseBuilder db("Large.tvm");
  db.Ged(LargeGed());
  for (const char* name : kTypeNames) {
    auto& type = db.Type(name);
    for (int rin = 1; rin <= kRecords; ++rin) {
      type.Add(LargeRecord(rin, random));
      // The lost copy comes from a fresh LargeRecord call, which draws new random numbers, so its
      // fields differ from those of the record added under the same RIN.
      if (rin % (kRecords / kLost) == 0) type.Lost(LargeRecord(rin, random).Deleted());
    }
  }
  // The folder path is printed so that a calling script can pass it to the benchmarks.
  const auto folder = db.Write(argv[1]);
  std::cout << folder.string() << "\n";
  return 0;
}
