// Archives that would write what no database holds: names that differ
// only in letter case, entries larger than any file of their kind. Each is
// a faulty archive before anything is written.
#include <gtest/gtest.h>

#include "backup/archive_extract.h"
#include "backup_fixture.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::ArchiveEntry;
using test::BuildArchive;
using test::TempFolder;

TEST(ArchiveLimits, CaseTwinsAndOversizedEntriesAreFaultyBeforeAnythingIsWritten) {
  const std::string databaseLimit(9442944 + 8064, '\0');  // 65535 chunks of 144 bytes, whole blocks, one to spare
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
    bool faulty;
  };
  const std::vector<Case> cases = {
      {"control.ged and CONTROL.GED", {{"oak.tav\\control.ged", "a"}, {"oak.tav\\CONTROL.GED", "b"}}, true},
      {"folders in other case", {{"oak.tav\\Person.dat", "a"}, {"OAK.TAV\\Person.ind", "b"}}, true},
      {"names of one case", {{"oak.tav\\control.ged", "a"}, {"oak.tav/Control.dat", "b"}}, false},
      {"a data file at the limit", {{"oak.tav\\Person.dat", databaseLimit}}, false},
      {"a data file beyond it", {{"oak.tav\\Person.dat", databaseLimit + "x"}}, true},
      {"control.ged beyond its limit", {{"oak.tav\\control.ged", std::string((64 << 20) + 1, ' ')}}, true},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    fs::create_directory(tmp / "Temp");
    BuildArchive(tmp / "a.zip", c.entries);
    std::string outcome = "extracted";
    try {
      ExtractArchive((tmp / "a.zip").string(), (tmp / "Temp").string());
    } catch (const ArchiveError& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.faulty ? kFaultyArchive : "extracted") << c.what;
    if (c.faulty) {
      EXPECT_TRUE(fs::is_empty(tmp / "Temp")) << c.what;
    }
  }
}

}  // namespace
}  // namespace rav
