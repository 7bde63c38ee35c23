#pragma once
// Names of back-up archives: the database folder's name, the moment of the
// back-up with the fault mark between date and time, and ".zip", as in
// oak.tav(250314-0930).zip.
#include <ctime>
#include <string>

namespace rav {

inline constexpr char kFaultFree = '-';
inline constexpr char kFaulty = 'x';

// "x" when the last scan found errors, space warnings or a missing space
// file; "-" otherwise.
char FaultMark(bool hasErrors, bool hasWarnings, bool missingSpace);

// "(yymmdd" + mark + "hhnn)" for the local time When.
std::string ArchiveDatePart(const std::tm& when, char faultMark);

// BackupFolder joined with the database folder's name, the date part and
// ".zip".
std::string ArchiveFileName(const std::string& backupFolder, const std::string& dbFolder, char faultMark,
                            const std::tm& when);

// The local time now, read once.
std::tm LocalTimeNow();

}  // namespace rav
