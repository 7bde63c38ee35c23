/*
 * Checks how TDatabaseState handles a database folder. It covers which folder extensions count as
 * a database and the size type each gives, how record lengths are counted in chunks of each size
 * type, how percentages are rounded, and how summary lines set the error and warning flags from
 * which the advice and verdict texts are chosen. Each test builds its own TDatabaseState, so no
 * state passes between them.
 */
#include <gtest/gtest.h>

#include "app/database_state.h"

namespace rav {
namespace {

TEST(DatabaseState, RecognisesSizeTypeByExtension) {
  struct Case {
    const char* folder;
    bool database;
    int sizeType;
  };
  const Case cases[] = {
      {"/data/X.TAV", true, 0}, {"/data/oak.tvg", true, 1}, {"oak.Tvh", true, 2},  {"/a/b.tvj/", true, 3},
      {"/a/b.tvm", true, 4},    {"/data/X.tav2", false, 7}, {"/data/X", false, 7}, {"/a.tav/X", false, 7},
  };
  for (const Case& c : cases) {
    TDatabaseState state;
    // Preset to a known value so a folder that is refused can be seen to leave it untouched; the 7
    // in those cases is never compared.
    state.SizeType = 2;
    const int before = state.SizeType;
    EXPECT_EQ(state.RecogniseSizeType(c.folder), c.database) << c.folder;
    EXPECT_EQ(state.SizeType, c.database ? c.sizeType : before) << c.folder;
  }
}

TEST(DatabaseState, AddRecordStatsCountsChunksOfEverySizeType) {
  TDatabaseState state;
  // A 100-byte record needs 100 divided by the chunk size, rounded up, of each of the five chunk
  // sizes: 100/16 gives 7, 100/48 gives 3, 100/64 and 100/96 give 2, and 100/144 gives 1.
  state.AddRecordStats(3, 100);
  const int expected[] = {7, 3, 2, 2, 1};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(state.ChunkCount(3, s), expected[s]);
  // An empty record still counts as a record but adds no chunk to any size type.
  state.AddRecordStats(3, 0);
  EXPECT_EQ(state.RecordCount(3), 2);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(state.ChunkCount(3, s), expected[s]);

  state.AddRecordStats(4, 16);
  // Resetting type 3 leaves the counts of type 4 alone.
  state.ResetRecordStats(3);
  EXPECT_EQ(state.RecordCount(3), 0);
  EXPECT_EQ(state.ChunkCount(3, 0), 0);
  EXPECT_EQ(state.RecordCount(4), 1);
  EXPECT_EQ(state.ChunkCount(4, 0), 1);
}

TEST(DatabaseState, PercentRoundsHalfUp) {
  EXPECT_EQ(Percent(1, 3), 33);
  EXPECT_EQ(Percent(1, 2), 50);
  EXPECT_EQ(Percent(2, 3), 67);
  EXPECT_EQ(Percent(65535, 65535), 100);
  // 655 of 65535 is about 0.9995 per cent, which rounds to 1 rather than down to 0.
  EXPECT_EQ(Percent(655, 65535), 1);
}

TEST(DatabaseState, ChunkSizeAndScanStop) {
  TDatabaseState state;
  const int sizes[] = {16, 48, 64, 96, 144};
  for (int s = 0; s < 5; ++s) {
    state.SizeType = s;
    EXPECT_EQ(state.ChunkSize(), sizes[s]);
  }
  EXPECT_TRUE(state.ScanNotStopped());
  state.ScanMode = kScanStop;
  EXPECT_FALSE(state.ScanNotStopped());
}

TEST(Summary, AdviceAndFlagsFollowTheLines) {
  TDatabaseState state;
  state.ShowSummaryLine(0, 10, 2, 0, "");
  EXPECT_TRUE(state.HasErrors);
  EXPECT_EQ(state.Advice(), "Errors must be removed");
  state.ShowSummaryLine(1, 10, -1, 3, "");  // a negative count leaves its bit
  EXPECT_EQ(state.WarningSet, 2);
  // Zero counts clear HasErrors, but the warning bit set by the second line stays, so the advice
  // turns to the warnings.
  state.ShowSummaryLine(0, 10, 0, 0, "");
  EXPECT_FALSE(state.HasErrors);
  EXPECT_EQ(state.Advice(), "Reorganise to clear space warnings");
  // Missing Space-files outrank the warnings in the advice.
  state.MissingSpace = true;
  EXPECT_EQ(state.Advice(), "Reorganise to add missing Space-file(s)");
}

TEST(Summary, VerdictTexts) {
  struct Case {
    bool e, c, s, w, r;
    const char* text;
  };
  // Errors outrank every other flag. Reorganised silences the missing-space and warning advice,
  // leaving only the note of changed records. A missing Space-file outranks warnings, as the last
  // row shows.
  const Case cases[] = {
      {false, false, false, false, false, ""},
      {true, false, false, false, false, "Errors must be removed"},
      {true, true, false, false, false,
       "Record(s) have been erased or added, but you needed\rto remove all errors before proceeding."},
      {false, true, false, false, false,
       "Record(s) have been erased or added Use Kinhold to\rcheck this database and correct any faulty links."},
      {false, false, true, false, false,
       "You MUST use Reorganise to\rrestore missing Space-file(s) before proceeding."},
      {false, true, true, false, false,
       "Record(s) have been erased or added.\rYou MUST use Reorganise to\rrestore missing Space-file(s) before "
       "proceeding."},
      {false, false, false, true, false, "Use Reorganise to clear space warnings."},
      {false, true, false, true, false,
       "Record(s) have been erased or added.\rUse Reorganise to clear space warnings. Use Kinhold to\rcheck this "
       "database and correct any faulty links."},
      {false, false, true, false, true, ""},
      {false, false, false, true, true, ""},
      {false, true, true, false, true, "Record(s) have been erased or added"},
      {false, true, false, true, true,
       "Record(s) have been erased or added Use Kinhold to\rcheck this database and correct any faulty links."},
      {false, false, true, true, false, "You MUST use Reorganise to\rrestore missing Space-file(s) before proceeding."},
  };
  for (const Case& c : cases) {
    TDatabaseState state;
    state.HasErrors = c.e;
    state.RecordsChanged = c.c;
    state.MissingSpace = c.s;
    state.HasWarnings = c.w;
    state.Reorganised = c.r;
    EXPECT_EQ(state.VerdictText(), c.text);
    SilentPrompter quiet;
    // Showing the verdict resets all five flags, whatever text it showed.
    state.ShowVerdict(quiet);
    EXPECT_FALSE(state.HasErrors || state.RecordsChanged || state.MissingSpace || state.HasWarnings ||
                 state.Reorganised);
  }
}

}  // namespace
}  // namespace rav
