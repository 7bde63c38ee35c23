#include "maintenance/previous_version.h"

#include <algorithm>
#include <iomanip>
#include <locale>
#include <sstream>
#include <system_error>

#include "maintenance/rebuild_files.h"
#include "maintenance/saved_list.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/local_time.h"
#include "platform/path.h"

namespace rav {

namespace {

std::optional<std::time_t> ModificationTime(FileSystem& files, const std::string& path) {
  try {
    return static_cast<std::time_t>(files.Modified(path).Seconds);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::locale UserLocale() {
  try {
    return std::locale("");
  } catch (const std::runtime_error&) {
    return std::locale::classic();
  }
}

}  // namespace

const char* PrevStatusName(PrevStatus status) {
  switch (status) {
    case PrevStatus::None: return "none";
    case PrevStatus::Complete: return "complete";
    case PrevStatus::Partial: return "partial";
  }
  return "none";
}

TPreviousVersion::TPreviousVersion(std::string dbFolder, std::vector<std::string> recordTypes, FileSystem& files)
    : dbFolder_(std::move(dbFolder)), files_(files) {
  // A name from control.ged that is no plain name ("../x") would lead out
  // of the folders: no file of it is looked at, moved or deleted.
  for (std::string& name : recordTypes)
    if (IsPlainName(name)) recordTypes_.push_back(std::move(name));
}

// The folder and the files in it are found whatever their letter case (a
// database copied from Windows); two names that differ only in case throw.
void TPreviousVersion::FindFolder() { prevFolder_ = PrevFolderOf(files_, dbFolder_); }

std::string TPreviousVersion::PrevFile(const std::string& name) const {
  return JoinPath(prevFolder_, FindName(files_, prevFolder_, name).value_or(name));
}

std::string TPreviousVersion::CurrentFile(const std::string& name) const {
  return JoinPath(dbFolder_, FindName(files_, dbFolder_, name).value_or(name));
}

std::optional<std::vector<std::string>> TPreviousVersion::SavedList() const {
  try {
    return ReadSavedList(files_, prevFolder_);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::vector<std::string> TPreviousVersion::ListedFiles(const std::vector<std::string>& list, const std::string& name) {
  std::vector<std::string> files;
  for (const char* extension : kFinalExtensions) {
    const auto same = [&](const std::string& file) { return EqualIgnoringCase(file, name + extension); };
    const auto listed = std::find_if(list.begin(), list.end(), same);
    if (listed != list.end()) files.push_back(*listed);
  }
  return files;
}

PrevVersion TPreviousVersion::Status() {
  FindFolder();
  bool found = false, allFound = true;
  if (Exists(files_, prevFolder_)) {
    const auto list = SavedList();
    for (size_t t = 0; t < recordTypes_.size() && (!found || allFound); ++t) {
      const std::vector<std::string> listed = list ? ListedFiles(*list, recordTypes_[t]) : std::vector<std::string>{};
      if (!listed.empty()) {
        for (const std::string& file : listed) {
          const bool exists = Exists(files_, PrevFile(file));
          found = found || exists;
          allFound = allFound && exists;
        }
        continue;
      }
      // A listed run leaves unlisted record types untouched: only files
      // lying there count, read the way an unlisted folder is read.
      if (list && !Exists(files_, PrevFile(recordTypes_[t] + kFinalExtensions[0]))) continue;
      for (const char* extension : kFinalExtensions) {
        const bool exists = Exists(files_, PrevFile(recordTypes_[t] + extension));
        found = found || exists;
        allFound = allFound && exists;
        if (!exists) break;
      }
    }
  }
  PrevVersion prev;
  if (!found) return prev;
  prev.status = allFound ? PrevStatus::Complete : PrevStatus::Partial;
  const std::string flag = PrevFile(kFlagFileName);
  if (Exists(files_, flag)) prev.flagTime = ModificationTime(files_, flag);
  return prev;
}

std::string TPreviousVersion::AsideFile(const std::string& file) const {
  return PrevFile(LastComponent(file) + kAsideSuffix);
}

// The files of a listed record type that the reorganisation wrote without
// saving a counterpart are moved aside first; only then may the saved files
// come back, or the restored data would lie beside a space file written for
// the packed data. False when one could not be moved.
bool TPreviousVersion::MoveAsideWritten(const std::vector<std::string>& listed, const std::string& name) {
  for (const char* extension : kFinalExtensions) {
    const std::string file = name + extension;
    const auto same = [&](const std::string& saved) { return EqualIgnoringCase(saved, file); };
    if (std::any_of(listed.begin(), listed.end(), same)) continue;
    const std::string current = CurrentFile(file);
    if (Exists(files_, current) && !Exists(files_, PrevFile(file)) &&
        !TryRename(files_, current, AsideFile(current), &failures_))
      return false;
  }
  return true;
}

std::vector<std::string> TPreviousVersion::Restore() {
  failures_.clear();
  FindFolder();
  if (!Exists(files_, prevFolder_)) return failures_;
  // A flag that is there but cannot be read is no missing list: going on
  // without it would leave a space file the reorganisation wrote and then
  // remove the list that tells of it.
  const auto list = ReadSavedList(files_, prevFolder_);
  bool allBack = true;
  for (const std::string& name : recordTypes_) {
    const std::vector<std::string> listed = list ? ListedFiles(*list, name) : std::vector<std::string>{};
    if (!listed.empty() && !MoveAsideWritten(listed, name)) {
      allBack = false;
      continue;
    }
    // A saved file replaces the current one under the current one's name,
    // so that "person.dat" and "Person.dat" never lie side by side.
    for (const char* extension : kFinalExtensions) {
      const std::string saved = PrevFile(name + extension);
      if (!Exists(files_, saved)) continue;
      const auto current = FindName(files_, dbFolder_, name + extension);
      if (!TryRename(files_, saved, JoinPath(dbFolder_, current.value_or(LastComponent(saved))), &failures_))
        allBack = false;
    }
  }
  if (!TryFlushFolder(files_, dbFolder_, &failures_)) allBack = false;
  // After a failure the list is still needed to finish the job next time.
  if (!allBack) return failures_;
  RemoveAsideFiles();
  RemoveFlagAndFolder();
  return failures_;
}

std::vector<std::string> TPreviousVersion::Purge() {
  failures_.clear();
  FindFolder();
  if (!Exists(files_, prevFolder_)) return failures_;
  for (const std::string& name : recordTypes_) {
    for (const char* extension : kFinalExtensions) {
      const std::string saved = PrevFile(name + extension);
      if (Exists(files_, saved)) TryRemove(files_, saved, &failures_);
    }
  }
  RemoveAsideFiles();
  RemoveFlagAndFolder();
  return failures_;
}

void TPreviousVersion::RemoveAsideFiles() {
  for (const std::string& name : recordTypes_) {
    for (const char* extension : kFinalExtensions) {
      const std::string aside = PrevFile(name + extension + kAsideSuffix);
      if (Exists(files_, aside)) TryRemove(files_, aside, &failures_);
    }
  }
}

void TPreviousVersion::RemoveFlagAndFolder() {
  for (const char* name : {kFlagTempName, kFlagFileName}) {
    const std::string flag = PrevFile(name);
    if (Exists(files_, flag)) TryRemove(files_, flag, &failures_);
  }
  TryFlushFolder(files_, prevFolder_, &failures_);
  try {
    files_.RemoveFolder(prevFolder_);  // only when empty: other files stay
  } catch (const FileError&) {
    return;
  }
  TryFlushFolder(files_, dbFolder_, &failures_);
}

std::string LocalDateTimeText(std::time_t time, bool withTime) {
  const std::tm local = LocalTime(time);
  std::ostringstream text;
  text.imbue(UserLocale());
  text << std::put_time(&local, "%x");
  if (withTime) text << ' ' << std::put_time(&local, "%X");
  return text.str();
}

std::string PrevStateText(const PrevVersion& prev, const TimeFormatter& format) {
  if (prev.status == PrevStatus::None) return "none";
  std::string text;
  if (prev.flagTime) {
    const std::tm local = LocalTime(*prev.flagTime);
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    text = format(*prev.flagTime, !midnight);
  }
  return text + (prev.status == PrevStatus::Complete ? " complete" : " partial");
}

MaintenanceButtons ButtonsFor(PrevStatus status, bool resizing, bool hasErrors) {
  MaintenanceButtons buttons;
  buttons.restore = status != PrevStatus::None;
  buttons.purge = status != PrevStatus::None;
  buttons.proceed = !resizing && status == PrevStatus::None && !hasErrors;
  return buttons;
}

}  // namespace rav
