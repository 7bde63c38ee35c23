/*
 * Tests how backup archive names are listed, ordered, parsed and judged for restore. FillList
 * reads a folder and returns its zip names, sorted by name key when passed true and by date key
 * when passed false, and KeysLess compares the three-part keys behind that order. ParseListEntry
 * splits one name into database, date, mark and time, and RestoreFileText turns those parts into
 * the text shown to the user. DisplayListEntry pairs a name with the open database's path to give
 * a verdict and say whether restore is enabled. Each test builds its files in a fresh TempFolder
 * through Touch.
 */
#include <gtest/gtest.h>

#include "backup/archive_list.h"
#include "backup/folder_entries.h"
#include "backup/list_entry.h"
#include "backup_fixture.h"
#include "platform/errors.h"

namespace rav {
namespace {

using test::TempFolder;

// Only the names matter to these tests, so each file gets the same two bytes.
void Touch(const TempFolder& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) test::WriteFileBytes(folder / name, "PK");
}

TEST(ArchiveList, SortsByNameOrByDate) {
  TempFolder backups;
  // By name, the dated a.tav has name key a.tav, a prefix of the undated key a.tav.zip, so it
  // comes first. By date, the empty date key of a.tav.zip leads, then 250101, then 250102.
  Touch(backups, {"b.tav(250101-1200).zip", "a.tav(250102-0800).zip", "a.tav.zip"});
  EXPECT_EQ(FillList(backups.Path().string(), true),
            (std::vector<std::string>{"a.tav(250102-0800).zip", "a.tav.zip", "b.tav(250101-1200).zip"}));
  EXPECT_EQ(FillList(backups.Path().string(), false),
            (std::vector<std::string>{"a.tav.zip", "b.tav(250101-1200).zip", "a.tav(250102-0800).zip"}));
}

TEST(ArchiveList, EqualKeysEndInReverseOfFolderOrder) {
  TempFolder backups;
  // The two names differ only in case and in the mark between date and time. Their name, date and
  // time keys are therefore equal once case is folded.
  Touch(backups, {"Oak.TAV(250314-0930).zip", "oak.tav(250314x0930).zip"});
  // The folder's own enumeration order is read first, because the expected result depends on it
  // and not on the names.
  std::vector<std::string> folderOrder = ListFolder(backups.Path().string(), "*.zip", EntryKinds::PlainFiles);
  ASSERT_EQ(folderOrder.size(), 2u);
  const std::vector<std::string> reversed(folderOrder.rbegin(), folderOrder.rend());
  // With equal keys, both sorts give the reverse of the folder order.
  EXPECT_EQ(FillList(backups.Path().string(), true), reversed);
  EXPECT_EQ(FillList(backups.Path().string(), false), reversed);
}

TEST(ArchiveList, ListsOnlyPlainZipFilesWithNamesThatStartWithAWordCharacter) {
  TempFolder backups;
  // Rejected in turn: a name starting with a parenthesis, one starting with a blank, one starting
  // with a dot, and a .txt file. oak.tav.ZIP is kept, which shows the .zip ending is matched
  // without regard to case.
  Touch(backups, {"(oak).zip", " oak.tav.zip", "\xC3\xA9lm.tav.zip", ".hidden.tav.zip", "oak.tav.ZIP", "notes.txt",
                  "x(250101-1200).zip", "\xFF\xFE.tav.zip"});
  // A folder whose name ends in .zip is left out, since only plain files are listed.
  std::filesystem::create_directory(backups / "folder.tav.zip");
  // The name part needs at least two characters before the parenthesis; a
  // letter outside ASCII is a word character, a byte that is no UTF-8 is not.
  EXPECT_EQ(FillList(backups.Path().string(), true), (std::vector<std::string>{"oak.tav.ZIP", "\xC3\xA9lm.tav.zip"}));
}

TEST(ArchiveList, MissingFolderGivesEmptyList) {
  TempFolder scratch;
  // A folder that does not exist is no error: the list is simply empty.
  EXPECT_TRUE(FillList((scratch / "absent").string(), true).empty());
}

TEST(ArchiveList, KeysLessFoldsAsciiCaseAndPrefixesSortFirst) {
  struct Case {
    std::array<std::string, 3> a, b;
    bool less;
  };
  // Rows in turn: names equal after folding are not less, and equal names fall through to the date
  // key. A shorter name that is a prefix sorts first even with a larger date. The '_' row shows
  // letters fold to upper case, because lower-case z (0x7A) would sort after '_' (0x5F). An empty
  // date is never beaten by a filled one.
  const Case cases[] = {
      {{"oak", "", ""}, {"OAK", "", ""}, false},
      {{"oak", "1", ""}, {"OAK", "2", ""}, true},
      {{"oa", "9", ""}, {"oak", "1", ""}, true},
      {{"a_b", "", ""}, {"aZ", "", ""}, false},  // '_' (0x5F) sorts after 'Z' (0x5A)
      {{"", "250101", ""}, {"", "", ""}, false},
  };
  for (const Case& c : cases) {
    // a gets index 0 and b index 1, yet the first row still expects false for equal keys.
    TIxKeys a{c.a, 0}, b{c.b, 1};
    EXPECT_EQ(KeysLess(a, b), c.less) << c.a[0] << "/" << c.a[1] << " vs " << c.b[0] << "/" << c.b[1];
  }
}

TEST(ListEntry, ParsesNameDateMarkAndTime) {
  // The mark x is kept as its own field. RestoreFileText reads 250314 as year 2025, month 3, day
  // 14 and 0930 as 09:30.
  const ParsedEntry e = ParseListEntry("oak.tav(250314x0930).zip");
  EXPECT_TRUE(e.Recognised);
  EXPECT_EQ(e.Database, "oak.tav");
  EXPECT_EQ(e.Date, "250314");
  EXPECT_EQ(e.Mark, "x");
  EXPECT_EQ(e.Time, "0930");
  EXPECT_EQ(RestoreFileText(e), "oak.tav 14 Mar 2025 09:30");
}

TEST(ListEntry, VerdictsAgainstTheOpenDatabase) {
  struct Case {
    const char* entry;
    bool ctrlGed;
    const char* verdict;
    bool enabled;
    const char* shown;
  };
  // Against the open oak.tav: the x mark makes even a matching archive faulty, while a case-only
  // difference still matches. Another .tav database is refused unless only control.ged is wanted,
  // and is then offered even with the x mark. A different extension is refused either way. Copies
  // and undated names are faulty, and an unrecognised name shows nothing.
  const Case cases[] = {
      {"oak.tav(250314x0930).zip", false, kArchiveFaulty, false, "oak.tav 14 Mar 2025 09:30"},
      {"OAK.TAV(250314-0930).zip", false, kValidToRestore, true, "OAK.TAV 14 Mar 2025 09:30"},
      {"OAK.TAV(250314-0930).zip", true, kValidToRestore, true, "OAK.TAV 14 Mar 2025 09:30"},
      {"elm.tav(250314-0930).zip", false, kNotValidToRestore, false, "elm.tav 14 Mar 2025 09:30"},
      {"elm.tav(250314-0930).zip", true, kControlGedRestorable, true, "elm.tav 14 Mar 2025 09:30"},
      {"elm.TAV(250314x0930).zip", true, kControlGedRestorable, true, "elm.TAV 14 Mar 2025 09:30"},
      {"elm.tvg(250314-0930).zip", true, kNotValidToRestore, false, "elm.tvg 14 Mar 2025 09:30"},
      {"oak.tav copy (2).zip", false, kArchiveFaulty, false, "oak.tav  copy (2)"},
      {"oak.tav.zip", false, kArchiveFaulty, false, "oak.tav"},
      {"notes.zip", false, kNotValidToRestore, false, ""},
      {"notes.zip", true, kNotValidToRestore, false, ""},
  };
  for (const Case& c : cases) {
    // ctrlGed selects the control.ged-only restore, which changes which databases are accepted.
    const EntryDisplay shown = DisplayListEntry(c.entry, "/data/oak.tav", c.ctrlGed);
    EXPECT_EQ(shown.Verdict.Text, c.verdict) << c.entry;
    EXPECT_EQ(shown.Verdict.RestoreEnabled, c.enabled) << c.entry;
    // The copy row shows two blanks: one after the name and the one that Other begins with.
    EXPECT_EQ(shown.RestoreFile, c.shown) << c.entry;
  }
}

TEST(ListEntry, ImpossibleDatesEndTheClickWithAnError) {
  // Each name fails one check: month 13, 30 February, hour 24, minute 60, a letter among the date
  // digits, and month 00.
  for (const char* entry : {"oak.tav(251301-0930).zip", "oak.tav(250230-0930).zip", "oak.tav(250314-2400).zip",
                            "oak.tav(250314-0960).zip", "oak.tav(25a314-0930).zip", "oak.tav(250014-0930).zip"}) {
    // An impossible date is thrown as an Error while the entry is displayed, not returned as a
    // verdict.
    EXPECT_THROW(DisplayListEntry(entry, "/data/oak.tav", false), Error) << entry;
  }
  // 29 February passes in 2024, so the year is checked as a leap year, and 23:59 is accepted as
  // the last minute.
  EXPECT_EQ(RestoreFileText(ParseListEntry("oak.tav(240229-2359).zip")), "oak.tav 29 Feb 2024 23:59");
}

TEST(ListEntry, SizeTypeExtensionOfANameIsFoundAnywhere) {
  // The extension keeps its case and is found anywhere in the name. .tvx is not one, and x.tavern
  // yields .tav from inside a longer ending.
  EXPECT_EQ(SizeTypeExtension("elm.TVM"), ".TVM");
  EXPECT_EQ(SizeTypeExtension("a.tvx"), "");
  EXPECT_EQ(SizeTypeExtension("x.tavern"), ".tav");
}

}  // namespace
}  // namespace rav
