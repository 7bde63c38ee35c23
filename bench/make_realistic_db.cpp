// Writes a database shaped like real family data, the largest the format
// allows, for the benchmarks: 8 record types of 144-byte chunks, each with
// 32000 records of two chunks (given name, surname, a choice, a group of
// date and place, a link, a long text of 14 to 22 words, a qualified date).
// Every 50th record has a third chunk that still holds an old, shorter copy
// of the record before it, so the lost-record search finds 640 spare copies
// per record type. Some RINs were erased along the way, so the RINs reach
// 99% of what a record type can number; every record type has its space
// file.
#include <array>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "support/database_builder.h"

namespace {

using namespace rav::test;

constexpr int kRecordTypes = 8;
constexpr int kRecords = 32000;
constexpr int kErasedEvery = 81;  // 32400 RINs, 400 of them erased
constexpr int kOldCopyEvery = 50;
constexpr int kChunk = 144;
const char* const kTypeNames[kRecordTypes] = {"Person", "Family", "Event", "Place",
                                              "Source", "Note",   "Media", "Repository"};

const std::array<const char*, 16> kGiven = {"Mary",   "John",    "Elizabeth", "William", "Sarah",  "Thomas",
                                            "Ann",    "James",   "Margaret",  "George",  "Hannah", "Joseph",
                                            "Martha", "Richard", "Alice",     "Samuel"};
const std::array<const char*, 16> kSurnames = {
    "Smith",    "Ackroyd",  "Holroyd", "Sutcliffe", "Greenwood", "Barker", "Crossley",  "Pickles",
    "Horsfall", "Mitchell", "Hartley", "Wilkinson", "Firth",     "Haigh",  "Bottomley", "Priestley"};
const std::array<const char*, 12> kPlaces = {"Halifax",   "Heptonstall",   "Sowerby Bridge", "Elland",
                                             "Todmorden", "Hebden Bridge", "Brighouse",      "Luddenden",
                                             "Ripponden", "Mytholmroyd",   "Stainland",      "Northowram"};
const std::array<const char*, 24> kWords = {
    "baptised", "at", "the",    "parish", "church", "of",     "witness",  "was", "his",     "uncle", "weaver", "farmer",
    "recorded", "in", "census", "living", "with",   "family", "daughter", "son", "married", "later", "moved",  "mill"};

rav::test::GedText RealisticGed() {
  GedText ged;
  for (const char* name : kTypeNames)
    ged.Record(name,
               {{"Given", "text"},
                {"Surname", "text"},
                {"Kind", "Kind"},
                {"Occasion", "Occasion"},
                {"Related", "Person"},
                {"Notes", "longtext"},
                {"Dated", "date"}},
               true);
  return ged.Group("Occasion", {{"Date", "date"}, {"Place", "text"}})
      .Choice("Kind", {"Birth", "Baptism", "Marriage", "Burial", "Census", "Residence"});
}

template <size_t N>
const char* Pick(const std::array<const char*, N>& words, std::mt19937& random) {
  return words[random() % N];
}

std::string Words(int count, std::mt19937& random) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += Pick(kWords, random);
  }
  return text;
}

DateQualifier Qualifier(std::mt19937& random) { return static_cast<DateQualifier>(random() % 4); }

// Fields of the record; its long text of Words words is stretched or cut so
// that the record takes Chunks chunks.
Record Fill(int rin, int words, int chunks, std::mt19937& random) {
  Record r(rin);
  r.Text(0, Pick(kGiven, random))
      .Text(1, Pick(kSurnames, random))
      .Choice(2, static_cast<uint8_t>(random() % 6 + 1))
      .Group(3, Fields()
                    .Date(0, DateValue(random() % 28 + 1, random() % 12 + 1, 1700 + random() % 200))
                    .Text(1, Pick(kPlaces, random)))
      .Link(4, static_cast<uint16_t>(random() % kRecords + 1));
  std::string notes = Words(words, random);
  const size_t others = r.Bytes().size() + 6 + 3 + 5;  // header, long-text prefix, date field
  const size_t least = static_cast<size_t>((chunks - 1) * kChunk + 1);
  const size_t most = static_cast<size_t>(chunks * kChunk);
  while (others + notes.size() < least) notes += " " + Words(1, random);
  if (others + notes.size() > most) notes.resize(most - others);
  r.LongText(5, notes).Date(6, DateValue(0, random() % 13, 1750 + random() % 150, Qualifier(random)));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-realistic-db PARENT-FOLDER\n";
    return 64;
  }
  std::mt19937 random(20261216);
  DatabaseBuilder db("Realistic.tvm");
  db.Ged(RealisticGed());
  for (const char* name : kTypeNames) {
    auto& type = db.Type(name);
    int placed = 0;
    int previousRin = 0;
    for (int rin = 1; placed < kRecords; ++rin) {
      if (rin % kErasedEvery == 0) continue;
      ++placed;
      const int words = 14 + static_cast<int>(random() % 9);
      if (placed % kOldCopyEvery != 0) {
        type.Add(Fill(rin, words, 2, random));
      } else {
        // Kinhold moved the record before into a new place and left its old,
        // shorter copy behind in what became this record's third chunk.
        type.Add(Fill(rin, words, 2, random).Space(3));
        const uint16_t third = static_cast<uint16_t>(type.ChunksUsed() - 1);
        type.Lost(Fill(previousRin, 3, 1, random).AtChunk(third));
      }
      previousRin = rin;
    }
  }
  const auto folder = db.Write(argv[1]);
  std::cout << folder.string() << "\n";
  return 0;
}
