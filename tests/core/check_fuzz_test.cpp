// Any byte of an index, data or space file may be anything: the check must
// end in order, never crash or read out of bounds (run under the sanitizer
// build). Mutations are seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <random>

#include "app/database_state.h"
#include "definitions/db_defs.h"
#include "records/data_file.h"
#include "records/gap_list.h"
#include "records/record_check.h"
#include "records/space_map.h"
#include "support/checked_database.h"
#include "support/scripted_prompter.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

DatabaseBuilder Seed() {
  DatabaseBuilder db("fuzz.tav");
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}, {"Born", "date"}, {"Sex", "Sex"}, {"Notes", "longtext"},
                                {"Lived", "Residence"}, {"Parent", "Person"}})
             .Record("Place", {{"Name", "text"}, {"In", "Place"}})
             .Group("Residence", {{"Town", "text"}, {"From", "date"}, {"Also", "Residence"}})
             .Choice("Sex", {"Male", "Female"}));
  auto& people = db.Type("Person");
  for (int rin = 1; rin <= 30; ++rin) {
    Record r(rin);
    r.Text(0, "Person " + std::to_string(rin)).Date(1, DateValue(rin % 28, rin % 13, 1800 + rin)).Choice(2, 1);
    if (rin % 3 == 0) r.LongText(3, std::string(rin * 3, 'n'));
    if (rin % 4 == 0) r.Group(4, Fields().Text(0, "Leeds").Group(2, Fields().Text(0, "York")));
    if (rin % 5 == 0) r.Repeat(5, {Value::Link(1), Value::Link(2)});
    people.Add(r);
    if (rin % 7 == 0) people.Lost(Record(rin).Text(0, "old copy").Deleted(rin % 2 == 0));
  }
  people.FreeExtent(200, 4);
  for (int rin = 1; rin <= 10; ++rin) db.Type("Place").Add(Record(rin).Text(0, "Town").Link(1, 1));
  return db;
}

void Mutate(const fs::path& folder, std::mt19937& random) {
  static const char* const kFiles[] = {"Person.ind", "Person.dat", "Person.spc", "Place.ind", "Place.dat", "Place.spc"};
  const fs::path file = folder / kFiles[random() % 6];
  std::string bytes = ReadFileBytes(file);
  switch (random() % 8) {
    case 0:  // the file is gone
      fs::remove(file);
      return;
    case 1:  // cut short
      bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
      break;
    case 2:  // grown with junk
      for (unsigned n = random() % 300; n > 0; --n) bytes.push_back(static_cast<char>(random()));
      break;
    default:  // bytes flipped
      for (unsigned n = 1 + random() % 12; n > 0 && !bytes.empty(); --n)
        bytes[random() % bytes.size()] = static_cast<char>(random());
  }
  WriteFileBytes(file, bytes);
}

// A copy of the database Original in an emptied folder Parent.
fs::path FreshCopy(const fs::path& original, const fs::path& parent) {
  const fs::path folder = parent / original.filename();
  fs::remove_all(parent);
  fs::create_directories(parent);
  fs::copy(original, folder);
  return folder;
}

TEST(CheckFuzz, MutatedDatabasesEndInOrder) {
  TempFolder tmp;
  const fs::path original = Seed().Write(tmp.Path() / "seed");
  for (unsigned seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const fs::path folder = FreshCopy(original, tmp.Path() / "work");
    for (unsigned n = 1 + random() % 3; n > 0; --n) Mutate(folder, random);

    for (bool expert : {true, false}) {
      SilentPrompter quiet;
      TDatabaseState state;
      state.Expert = expert;
      struct Host : RecordSheetHost {
        TDatabaseState& state;
        Prompter& prompter;
        std::vector<std::unique_ptr<TRecordTypeScan>> sheets;
        Host(TDatabaseState& s, Prompter& p) : state(s), prompter(p) {}
        TRecordTypeScan& CreateSheet(int, const std::string&) override {
          sheets.push_back(std::make_unique<TRecordTypeScan>(state, prompter));
          sheets.back()->SetShowAll(true);
          return *sheets.back();
        }
        void DropSheet(int) override { sheets.pop_back(); }
      } host(state, quiet);
      const OpenStatus status = OpenAndScan(state, folder.string(), quiet, &host);
      EXPECT_TRUE(status == OpenStatus::Scanned || status == OpenStatus::WrongSizeType);
      for (auto& sheet : host.sheets) {
        for (const TRecordRow& row : sheet->Rows()) {
          const TFieldListing listing = sheet->ShowRecord(row.key, std::atoi(row.caption.c_str()));
          EXPECT_EQ(listing.shown, row.key >= kKeyMissing);
        }
        sheet->ReScan();
        EXPECT_GE(sheet->Counts().records, 0);
      }
    }
  }
}

// What checking the record at every chunk of a data file left: verdicts,
// gap marks and notices, in order.
std::string CheckEveryChunk(const fs::path& folder, const std::string& type, bool loaded) {
  ScriptedPrompter prompter;
  TDatabaseState state;
  state.Expert = true;
  state.RecogniseSizeType(folder.string());
  const TDBDef defs((folder / "control.ged").string(), prompter);
  TDataFile data((folder / (type + ".dat")).string(), prompter);
  if (loaded) data.Load();
  TSpaceMap spaceMap;
  TWarnList warnList;
  TGapList gapList;
  gapList.Clear(state.ChunkSize());
  int64_t maxEnd = 0;
  TRecordCheck check({state, defs, data, spaceMap, warnList, gapList, maxEnd}, 0);
  std::string log;
  for (int64_t pos = 0; pos + 6 <= data.Size(); pos += state.ChunkSize()) {
    const TRecordVerdict v = check.CheckRecord(pos, 1, false);
    log += std::to_string(pos) + ": " + std::to_string(v.errors) + " " + std::to_string(v.warnings) + " " +
           std::to_string(v.headerSound) + std::to_string(v.fieldsSound) + " " + std::to_string(v.length) + "\n";
  }
  gapList.Walk([&](const TGapList::Mark& m) { log += (m.start ? "s " : "e ") + std::to_string(m.pos) + "\n"; });
  return log + prompter.Transcript();
}

// Records decoded from the file in memory must give exactly what reading
// each number from the file gives, refused reads past the end included.
TEST(CheckFuzz, DecodingFromMemoryAgreesWithReadingTheFile) {
  TempFolder tmp;
  const fs::path original = Seed().Write(tmp.Path() / "seed");
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const fs::path folder = FreshCopy(original, tmp.Path() / "work");
    std::string bytes = ReadFileBytes(folder / "Person.dat");
    for (unsigned n = 1 + random() % 40; n > 0; --n) bytes[random() % bytes.size()] = static_cast<char>(random());
    if (seed % 3 == 0) bytes.resize(random() % bytes.size());
    WriteFileBytes(folder / "Person.dat", bytes);
    ASSERT_EQ(CheckEveryChunk(folder, "Person", true), CheckEveryChunk(folder, "Person", false));
  }
  // Cut at every byte of the first records: each read that would pass
  // the end is refused the same way.
  const std::string bytes = ReadFileBytes(original / "Person.dat");
  const fs::path folder = FreshCopy(original, tmp.Path() / "cut");
  for (size_t cut = 0; cut < std::min<size_t>(bytes.size(), 700); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteFileBytes(folder / "Person.dat", bytes.substr(0, cut));
    ASSERT_EQ(CheckEveryChunk(folder, "Person", true), CheckEveryChunk(folder, "Person", false));
  }
}

}  // namespace
}  // namespace rav::test
