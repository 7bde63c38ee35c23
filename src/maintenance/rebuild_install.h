#pragma once
// The installation of rebuilt record types, several at once: their new
// files are put onto the disk (each record type's while the next one is
// being rebuilt), then each record type's files
// are moved into place (in place: the current files go to the
// previous-version folder, listed in its flag before the first move), and
// then the folders and the previous version's list are flushed once for all
// of them. Waiting for the disk once per run
// rather than several times per record type is what keeps a reorganisation
// near the speed of copying the files.
//
// Nothing is lost on any failure: no new file replaces an old one before
// it is on the disk, a record type whose moves fail is moved back at once,
// and when the folders or the list cannot be flushed every record type of
// the batch is moved back.
#include <array>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

struct RebuildTarget {
  std::string dbFolder;   // the database folder, without a trailing separator
  int32_t oldChunk = 16;  // chunk size of the database's size type
  int32_t newChunk = 16;  // chunk size to write
  bool resizing = false;  // install into newFolder instead of in place
  std::string newFolder;
};

// One record type written into its temporary files, which are still open.
struct RebuiltFiles {
  std::string name;
  // Data, index and space file, as named on the disk, and their temporaries.
  std::array<std::string, 3> finalNames, tempNames;
  std::array<File, 3> files;
  // The flush of the files, started when they were written (after the
  // files: it is waited for before they are closed).
  std::future<std::exception_ptr> flushing;
};

struct InstallResult {
  bool installed = false;
  std::exception_ptr error;  // a file error while the new files were flushed
};

class TRebuildInstall {
 public:
  TRebuildInstall(const RebuildTarget& target, FileSystem& files, Prompter& prompter);

  // Starts putting Type's files onto the disk on a thread of its own, while
  // the next record type is being rebuilt.
  static void FlushAhead(RebuiltFiles& type);

  // Installs every record type of Batch; one result each, in order. The
  // temporary files of a record type that is not installed are removed.
  std::vector<InstallResult> Install(std::vector<RebuiltFiles>& batch);

 private:
  struct Moves {
    std::array<bool, 3> moved{}, installed{};
  };

  void FlushAll(std::vector<RebuiltFiles>& batch, std::vector<InstallResult>& results);
  void InstallInPlace(const std::vector<RebuiltFiles>& batch, std::vector<InstallResult>& results);
  void InstallResized(const std::vector<RebuiltFiles>& batch, std::vector<InstallResult>& results);
  bool SavedBefore(const std::string& prev, const RebuiltFiles& type);
  bool MoveIntoPlace(const RebuiltFiles& type, const std::string& prev, Moves& moves);
  bool MoveBack(const RebuiltFiles& type, const std::string& prev, Moves& moves);
  bool PrevFolderReady(const std::string& prev);
  const std::vector<std::string>& EarlierList(const std::string& prev);
  bool ListedAhead(const std::string& prev, const std::vector<RebuiltFiles>& batch, const std::vector<size_t>& touched);
  bool ListSaved(const std::string& prev, const std::vector<RebuiltFiles>& batch, const std::vector<size_t>& touched);
  void UnlistQuietly(const std::string& prev);
  void RemoveTemporaries(const RebuiltFiles& type);
  bool FoldersFlushed(const std::vector<std::string>& folders);
  std::string Final(const RebuiltFiles& type, size_t i) const;
  std::string Temp(const RebuiltFiles& type, size_t i) const;
  void Tell(const std::string& text);

  const RebuildTarget& target_;
  FileSystem& files_;
  Prompter& prompter_;
  // The files listed in the previous version's flag by earlier runs, once
  // read, and whether there was a flag.
  std::optional<std::vector<std::string>> savedList_;
  bool flagBefore_ = false;
};

}  // namespace rav
