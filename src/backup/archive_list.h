#pragma once
// The list of archives in a backup folder, in alphabetic order (name, date,
// time) or date order (date, time, name).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rav {

// The sort record of one listed file: three keys and the file's position in
// the folder's own order.
struct TIxKeys {
  std::array<std::string, 3> Keys;
  int16_t Position = 0;
};

// The list holds at most this many files: positions are 16-bit.
inline constexpr int kMaxListedArchives = 32767;

// True when, at the first key where A and B differ, A's key is the smaller
// (ASCII letters compared without case, then bytes; a prefix is smaller).
bool KeysLess(const TIxKeys& a, const TIxKeys& b);

// Insertion sort, ascending; records with equal keys end in the reverse of
// their order before the sort.
void SortIxKeys(std::vector<TIxKeys>& records);

// The sort keys of a file name, or none when the name is not listed.
bool ArchiveSortKeys(const std::string& fileName, bool alphaOrder, std::array<std::string, 3>& keys);

// The ZIP files of BackupFolder (plain files, not hidden) whose names are
// listed, sorted. A missing folder gives an empty list.
std::vector<std::string> FillList(const std::string& backupFolder, bool alphaOrder);

}  // namespace rav
