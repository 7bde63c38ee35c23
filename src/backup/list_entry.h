#pragma once
// A chosen entry of the archive list: its parts, the text that shows it and
// the verdict on restoring it into the open database.
#include <string>

namespace rav {

struct ParsedEntry {
  bool Recognised = false;
  std::string Database;  // e.g. oak.tav
  std::string Date;      // six characters, e.g. 250314
  std::string Mark;      // "x", "-" or empty
  std::string Time;      // four characters, e.g. 0930
  std::string Other;     // any other trailing words, e.g. " copy (2)"
};

inline constexpr const char* kValidToRestore = "Valid to Restore.";
inline constexpr const char* kArchiveFaulty = "Archive not suitable, with various faults.";
inline constexpr const char* kControlGedRestorable = "OK to restore file control.ged.";
inline constexpr const char* kNotValidToRestore = "Not valid to Restore.";
// The date and time in an archive's name are no valid moment.
inline constexpr const char* kArchiveDateNotValid = "The date in the name of this archive is not valid";

struct EntryVerdict {
  std::string Text;
  bool RestoreEnabled = false;
};

ParsedEntry ParseListEntry(const std::string& entry);

// The database name and the moment of the back-up, as in
// "oak.tav 14 Mar 2025 09:30". Throws rav::Error (kArchiveDateNotValid)
// when the date or time characters are no valid date or time.
std::string RestoreFileText(const ParsedEntry& entry);

// Whether Entry may be restored into DBFolder, whole or (ControlGedOnly)
// only its control.ged.
EntryVerdict Verdict(const ParsedEntry& entry, const std::string& dbFolder, bool controlGedOnly);

struct EntryDisplay {
  ParsedEntry Parsed;
  std::string RestoreFile;
  EntryVerdict Verdict;
};

// Everything a click on Entry shows, in one call. Throws as RestoreFileText
// does; the caller records the chosen entry before calling.
EntryDisplay DisplayListEntry(const std::string& entry, const std::string& dbFolder, bool controlGedOnly);

// The size-type extension in Name (".tav" ...), empty when there is none.
std::string SizeTypeExtension(const std::string& name);

}  // namespace rav
