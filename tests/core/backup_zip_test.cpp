/*
 * Tests the zip backup path. FaultMark turns three fault flags into a mark letter, ArchiveFileName
 * builds the archive path from folder, database, mark and local time, ListRecordTypes picks record
 * types from the index files, and SaveAsZip stores the database's files in that archive.
 * ReadArchive reopens each result with libzip so names, methods, times and contents can be
 * compared with the files on disk.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>

#include "backup/archive_names.h"
#include "backup/folder_entries.h"
#include "backup/zip_backup.h"
#include "backup_fixture.h"
#include "platform/errors.h"
#include "support/local_date.h"

namespace rav {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// One archive member as read back: the name as stored, the compression method, the modification
// time and the uncompressed bytes.
struct StoredEntry {
  std::string name;
  zip_uint16_t method;
  time_t mtime;
  std::string data;
};

std::vector<StoredEntry> ReadArchive(const fs::path& path) {
  std::vector<StoredEntry> entries;
  int code = 0;
  zip_t* archive = zip_open(Utf8Path(path).c_str(), ZIP_RDONLY, &code);
  // An archive that will not open yields no entries, so the callers' size and name checks fail
  // instead of the test crashing.
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    // ZIP_FL_ENC_RAW returns the name bytes as written, so backslash separators and letter case
    // are compared exactly; st.size is the uncompressed size, which the buffer below is sized to.
    zip_stat_index(archive, i, ZIP_FL_ENC_RAW, &st);
    std::string data(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    zip_fread(file, data.data(), data.size());
    zip_fclose(file);
    entries.push_back({st.name, st.comp_method, st.mtime, data});
  }
  zip_discard(archive);
  return entries;
}

std::vector<std::string> Names(const std::vector<StoredEntry>& entries) {
  std::vector<std::string> names;
  for (const StoredEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(FaultMark, AnyOfTheThreeFlagsMarksTheArchive) {
  EXPECT_EQ(FaultMark(false, false, false), '-');
  EXPECT_EQ(FaultMark(true, false, false), 'x');
  EXPECT_EQ(FaultMark(false, true, false), 'x');
  EXPECT_EQ(FaultMark(false, false, true), 'x');
  // Traced: the trailing slash on /data/oak.tav/ is dropped, 2025-03-14 09:30 becomes 250314 and
  // 0930 on either side of the mark, and the name lands in /b; a folder given as /b/ gives no
  // double slash.
  EXPECT_EQ(ArchiveFileName("/b", "/data/oak.tav/", 'x', test::LocalDate(2025, 3, 14, 9, 30)),
            "/b/oak.tav(250314x0930).zip");
  EXPECT_EQ(ArchiveFileName("/b/", "/data/oak.tav", '-', test::LocalDate(2009, 12, 1, 23, 5)),
            "/b/oak.tav(091201-2305).zip");
}

// Only plain files whose name before .ind is one word qualify, the extension matched in any case
// and then dropped. Hyphens, inner dots, a leading dot, other extensions and folders are refused.
// The order returned is not relied on, hence the sort.
TEST(ListRecordTypes, TakesWordNamedIndexFilesOnly) {
  TempFolder tmp;
  for (const char* name : {"Person.ind", "Family.IND", "my-type.ind", "a.b.ind", ".hidden.ind", "Note.dat"})
    test::WriteFileBytes(tmp / name, "x");
  fs::create_directory(tmp / "Folder.ind");
  std::vector<std::string> types = ListRecordTypes(tmp.Path().string());
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<std::string>{"Family", "Person"}));
}

TEST(SaveAsZip, StoresTheDatabaseFilesInOrderUnderTheFolderName) {
  TempFolder tmp;
  const fs::path db = test::WriteDatabase(tmp.Path(), "oak.tav", {"Person", "Family"});
  fs::remove(db / "Person.spc");
  test::WriteFileBytes(db / "my-type.ind", "not a record type");
  test::WriteFileBytes(db / "my-type.dat", "not a record type");
  test::WriteFileBytes(db / "Local.ini", "[x]\r\n");
  test::WriteFileBytes(db / "notes.txt", "left out");
  fs::create_directory(tmp / "backups");

  const std::string archive =
      SaveAsZip(db.string(), (tmp / "backups").string(), '-', test::LocalDate(2025, 3, 14, 9, 30));
  EXPECT_EQ(archive, (tmp / "backups" / "oak.tav(250314-0930).zip").string());

  // Fixed files come first, then each record type's .dat, .ind and .spc in that order, skipping
  // any that are absent; the my-type files and notes.txt stay out.
  std::vector<std::string> expected{"oak.tav\\control.ged", "oak.tav\\lists.dat", "oak.tav\\Local.ini"};
  for (const std::string& type : ListRecordTypes(db.string())) {
    for (const char* ext : {".dat", ".ind", ".spc"})
      if (fs::exists(db / (type + ext))) expected.push_back("oak.tav\\" + type + ext);
  }
  // Three fixed names, Person's .dat and .ind after its .spc was removed, and Family's three files
  // make 8.
  ASSERT_EQ(expected.size(), 8u);
  const std::vector<StoredEntry> stored = ReadArchive(archive);
  EXPECT_EQ(Names(stored), expected);
  for (const StoredEntry& entry : stored)
    EXPECT_EQ(entry.data, test::ReadFileBytes(db / entry.name.substr(entry.name.find('\\') + 1))) << entry.name;
}

TEST(SaveAsZip, FixedNamesTakeTheirOwnLetterCaseWhateverTheDisk) {
  TempFolder tmp;
  const fs::path db = tmp / "Oak.TAV";
  fs::create_directory(db);
  for (const char* name : {"CONTROL.GED", "Lists.Dat", "LOCAL.INI", "Person.IND", "Person.DAT", "Person.Spc"})
    test::WriteFileBytes(db / name, name);
  const std::string archive = SaveAsZip(db.string(), tmp.Path().string(), 'x', test::LocalDate(2025, 3, 14, 9, 30));
  EXPECT_EQ(LastComponent(archive), "Oak.TAV(250314x0930).zip");
  const std::vector<StoredEntry> stored = ReadArchive(archive);
  // The three fixed names take their own case, record types keep the stem's case with lower-case
  // extensions, and the folder part keeps Oak.TAV.
  EXPECT_EQ(Names(stored),
            (std::vector<std::string>{"Oak.TAV\\control.ged", "Oak.TAV\\lists.dat", "Oak.TAV\\Local.ini",
                                      "Oak.TAV\\Person.dat", "Oak.TAV\\Person.ind", "Oak.TAV\\Person.spc"}));
  EXPECT_EQ(stored[0].data, "CONTROL.GED");
  EXPECT_EQ(stored[5].data, "Person.Spc");
}

TEST(SaveAsZip, DeflatesWhereItPaysAndKeepsModificationTimes) {
  TempFolder tmp;
  const fs::path db = tmp / "oak.tav";
  fs::create_directory(db);
  std::string noise(4000, '\0');
  uint32_t seed = 12345;
  // A seeded linear congruential step keeps the top byte of each state, giving the same noise on
  // every run.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  test::WriteFileBytes(db / "control.ged", std::string(20000, 'A'));
  test::WriteFileBytes(db / "lists.dat", noise);
  test::WriteFileBytes(db / "Person.ind", "");
  const std::time_t when = 1700000000;  // an even second: DOS times count in two-second steps
  for (const char* name : {"control.ged", "lists.dat", "Person.ind"}) test::SetModTime(db / name, when);

  const std::vector<StoredEntry> stored =
      ReadArchive(SaveAsZip(db.string(), tmp.Path().string(), '-', test::LocalDate(2025, 1, 1, 0, 0)));
  ASSERT_EQ(stored.size(), 3u);
  // 20000 repeated bytes shrink, so deflate is used; the noise is stored as is, and the empty file
  // comes back empty.
  EXPECT_EQ(stored[0].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(stored[1].method, ZIP_CM_STORE);
  EXPECT_EQ(stored[1].data, noise);
  EXPECT_EQ(stored[2].data, "");
  // Each member keeps its file's modification time.
  for (const StoredEntry& entry : stored) EXPECT_EQ(entry.mtime, when) << entry.name;
}

TEST(SaveAsZip, ASecondBackupInTheSameMinuteReplacesTheFirst) {
  TempFolder tmp;
  const fs::path db = test::WriteDatabase(tmp.Path(), "oak.tav", {"Person"}, "first");
  const std::string first = SaveAsZip(db.string(), tmp.Path().string(), '-', test::LocalDate(2025, 3, 14, 9, 30));
  test::WriteDatabase(tmp.Path(), "oak.tav", {"Person"}, "second");
  // The same database, folder and minute give the same name, so the second archive overwrites the
  // first and holds the rewritten control.ged.
  const std::string second = SaveAsZip(db.string(), tmp.Path().string(), '-', test::LocalDate(2025, 3, 14, 9, 30));
  EXPECT_EQ(first, second);
  EXPECT_EQ(ReadArchive(second)[0].data, test::ReadFileBytes(db / "control.ged"));
}

TEST(SaveAsZip, FailureLeavesTheEarlierArchiveAndNoOtherFile) {
  TempFolder tmp;
  const fs::path db = test::WriteDatabase(tmp.Path(), "oak.tav", {"Person"});
  fs::create_directory(tmp / "backups");
  const std::string archive =
      SaveAsZip(db.string(), (tmp / "backups").string(), '-', test::LocalDate(2025, 3, 14, 9, 30));
  const std::string before = test::ReadFileBytes(archive);

  // Without lists.dat the backup must throw. The older archive keeps its bytes and the folder
  // still holds one file, so no partial archive stays behind.
  fs::remove(db / "lists.dat");
  EXPECT_THROW(SaveAsZip(db.string(), (tmp / "backups").string(), '-', test::LocalDate(2025, 3, 14, 9, 30)), Error);
  EXPECT_EQ(test::ReadFileBytes(archive), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "backups"), fs::directory_iterator()), 1);

  test::WriteFileBytes(db / "lists.dat", "");
  // A backup into a missing folder throws and does not create that folder.
  EXPECT_THROW(SaveAsZip(db.string(), (tmp / "absent").string(), '-', test::LocalDate(2025, 3, 14, 9, 30)), Error);
  EXPECT_FALSE(fs::exists(tmp / "absent"));
}

}  // namespace
}  // namespace rav
