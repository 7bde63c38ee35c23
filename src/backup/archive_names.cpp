/*
 * Builds archive file names by joining the database folder's last component with ArchiveDatePart
 * and ".zip".
 */
#include "backup/archive_names.h"

#include <cstdio>

#include "backup/folder_entries.h"
#include "platform/local_time.h"

namespace rav {

char FaultMark(bool hasErrors, bool hasWarnings, bool missingSpace) {
  return (hasErrors || hasWarnings || missingSpace) ? kFaulty : kFaultFree;
}

std::string ArchiveDatePart(const std::tm& when, char faultMark) {
  char text[32];
  // For 14 March 2025 at 09:30 with mark '-', tm_year 125 gives 25 and tm_mon 2 gives 03, so the
  // text is "(250314-0930)".
  std::snprintf(text, sizeof text, "(%02d%02d%02d%c%02d%02d)", when.tm_year % 100, when.tm_mon + 1, when.tm_mday,
                faultMark, when.tm_hour, when.tm_min);
  return text;
}

std::string ArchiveFileName(const std::string& backupFolder, const std::string& dbFolder, char faultMark,
                            const std::tm& when) {
  return JoinPath(backupFolder, LastComponent(dbFolder) + ArchiveDatePart(when, faultMark) + ".zip");
}

std::tm LocalTimeNow() { return LocalTime(std::time(nullptr)); }

}  // namespace rav
