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
#include "support/fuzz_database.h"
#include "support/scripted_prompter.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

TEST(CheckFuzz, MutatedDatabasesEndInOrder) {
  TempFolder tmp;
  const fs::path original = FuzzSeed().Write(tmp.Path() / "seed");
  for (unsigned seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fs::path folder = MutatedCopy(original, tmp.Path() / "work", seed);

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
  const fs::path original = FuzzSeed().Write(tmp.Path() / "seed");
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
