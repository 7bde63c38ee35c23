/*
 * Builds the sorted list of archives in a backup folder. FillList lists the folder's ZIP files,
 * and ArchiveSortKeys matches each name against ListPattern, ordering name, date and time as three
 * keys. SortIxKeys then sorts the records with KeysLess, which compares keys through
 * CompareIgnoringCase. Each record keeps its index into the folder listing, so sorted records map
 * back to file names.
 */
#include "backup/archive_list.h"

#include "backup/database_name_pattern.h"
#include "backup/folder_entries.h"
#include "backup/name_pattern.h"

namespace rav {

namespace {

// Only ASCII a to z are folded; other bytes compare as unsigned values. Thus "Oak" and "oak2"
// agree on three bytes and the shorter "Oak" comes first.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Group 1 is the name part: word characters and dots, and the blanks and
// punctuation inside a database name; groups 2 and 3 the date and time.
const NamePattern& ListPattern() {
  // The pattern is anchored only at the start, so text after the match does not stop a name from
  // being listed, and the bracketed date and time may be absent.
  static const NamePattern pattern("^(?i)(\\w(?:[\\w.]|" + NameJoinRun() + ")+)(?:\\(([0-9]+)[-x]([0-9]+)\\))?",
                                   PatternMode::Unicode);
  return pattern;
}

}  // namespace

bool KeysLess(const TIxKeys& a, const TIxKeys& b) {
  for (size_t k = 0; k < a.Keys.size(); ++k) {
    const int c = CompareIgnoringCase(a.Keys[k], b.Keys[k]);
    if (c != 0) return c < 0;
  }
  return false;
}

void SortIxKeys(std::vector<TIxKeys>& records) {
  for (size_t i = 1; i < records.size(); ++i) {
    TIxKeys current = std::move(records[i]);
    size_t gap = i;
    // Shifting while the earlier record is not smaller moves equal records past each other; this
    // is what reverses their order.
    while (gap > 0 && !KeysLess(records[gap - 1], current)) {
      records[gap] = std::move(records[gap - 1]);
      --gap;
    }
    records[gap] = std::move(current);
  }
}

bool ArchiveSortKeys(const std::string& fileName, bool alphaOrder, std::array<std::string, 3>& keys) {
  const auto groups = ListPattern().Match(fileName);
  if (!groups) return false;
  const std::string& name = (*groups)[1];
  const std::string& date = (*groups)[2];
  const std::string& time = (*groups)[3];
  keys = alphaOrder ? std::array<std::string, 3>{name, date, time} : std::array<std::string, 3>{date, time, name};
  return true;
}

std::vector<std::string> FillList(const std::string& backupFolder, bool alphaOrder) {
  std::vector<std::string> files = ListFolder(backupFolder, "*.zip", EntryKinds::PlainFiles);
  // Truncating before the loop keeps every index within range of the int16_t Position.
  if (files.size() > static_cast<size_t>(kMaxListedArchives)) files.resize(kMaxListedArchives);
  std::vector<TIxKeys> records;
  for (size_t i = 0; i < files.size(); ++i) {
    TIxKeys record;
    if (!ArchiveSortKeys(files[i], alphaOrder, record.Keys)) continue;
    record.Position = static_cast<int16_t>(i);
    records.push_back(std::move(record));
  }
  SortIxKeys(records);
  std::vector<std::string> list;
  list.reserve(records.size());
  for (const TIxKeys& record : records) list.push_back(files[record.Position]);
  return list;
}

}  // namespace rav
