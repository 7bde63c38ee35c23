/*
 * Splits an archive-list entry into its parts with one Unicode pattern, formats the back-up moment
 * from those parts and judges whether the entry may be restored. DisplayListEntry runs these in
 * order: it parses, then calls RestoreFileText, which may throw on a bad date, then Verdict.
 */
#include "backup/list_entry.h"

#include <cstdio>

#include "backup/database_name_pattern.h"
#include "backup/folder_entries.h"
#include "backup/name_pattern.h"
#include "platform/errors.h"

namespace rav {

namespace {

const NamePattern& EntryPattern() {
  // Group 1 is the database name. Either groups 2 to 4 take a parenthesised six characters, an
  // optional x or dash and four characters, or group 5 takes other trailing words, never both.
  static const NamePattern pattern(
      "^(?ix) (" + DatabaseNameUpToExtension() + R"() (?: \((\w{6})([x-]?)(\w{4})\) | (\s*[()\w\s]+\s*) )?)",
      PatternMode::Unicode);
  return pattern;
}

const NamePattern& ExtensionPattern() {
  static const NamePattern pattern(R"((?ix)(\.t(?:av|v[ghjm])))");
  return pattern;
}

// Letters, which the pattern's \w allows in the date, throw here.
int PairValue(const std::string& digits, size_t pair) {
  const std::string text = digits.substr(2 * pair, 2);
  for (char c : text)
    if (c < '0' || c > '9') throw Error(kArchiveDateNotValid);
  return (text[0] - '0') * 10 + (text[1] - '0');
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must already lie between 1 and 12, which RestoreFileText checks before calling.
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

ParsedEntry ParseListEntry(const std::string& entry) {
  ParsedEntry parsed;
  const auto groups = EntryPattern().Match(entry);
  // No match leaves Recognised false and every part empty.
  if (!groups) return parsed;
  parsed.Recognised = true;
  parsed.Database = (*groups)[1];
  parsed.Date = (*groups)[2];
  parsed.Mark = (*groups)[3];
  parsed.Time = (*groups)[4];
  parsed.Other = (*groups)[5];
  return parsed;
}

std::string RestoreFileText(const ParsedEntry& entry) {
  std::string text = entry.Database;
  if (!entry.Date.empty() && !entry.Time.empty()) {
    // For Date "250314" and Time "0930", the pairs give 2025, 3, 14, 9 and 30, shown as " 14 Mar
    // 2025 09:30".
    const std::string digits = entry.Date + entry.Time;
    const int year = 2000 + PairValue(digits, 0);
    const int month = PairValue(digits, 1);
    const int day = PairValue(digits, 2);
    const int hour = PairValue(digits, 3);
    const int minute = PairValue(digits, 4);
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59)
      throw Error(kArchiveDateNotValid);
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char moment[64];
    std::snprintf(moment, sizeof moment, " %02d %s %04d %02d:%02d", day, months[month - 1], year, hour, minute);
    text += moment;
  }
  // Other is set only when the date branch did not match, so the result becomes the database name
  // followed by those words.
  if (!entry.Other.empty()) text = entry.Database + " " + entry.Other;
  return text;
}

std::string SizeTypeExtension(const std::string& name) {
  const auto groups = ExtensionPattern().Match(name);
  return groups ? (*groups)[1] : std::string();
}

EntryVerdict Verdict(const ParsedEntry& entry, const std::string& dbFolder, bool controlGedOnly) {
  const std::string openName = LastComponent(dbFolder);
  // An entry naming the open database's folder is restorable only when its mark is a dash; an x or
  // a missing mark makes it faulty.
  if (entry.Recognised && SameNameIgnoringCase(entry.Database, openName)) {
    if (entry.Mark == "-") return {kValidToRestore, true};
    return {kArchiveFaulty, false};
  }
  // Otherwise, in control.ged mode, the archive and the open database need only share the same
  // size-type extension.
  if (controlGedOnly) {
    const std::string archived = SizeTypeExtension(entry.Database);
    if (!archived.empty() && EqualIgnoringCase(archived, SizeTypeExtension(openName)))
      return {kControlGedRestorable, true};
  }
  return {kNotValidToRestore, false};
}

EntryDisplay DisplayListEntry(const std::string& entry, const std::string& dbFolder, bool controlGedOnly) {
  EntryDisplay display;
  display.Parsed = ParseListEntry(entry);
  display.RestoreFile = RestoreFileText(display.Parsed);
  display.Verdict = Verdict(display.Parsed, dbFolder, controlGedOnly);
  return display;
}

}  // namespace rav
