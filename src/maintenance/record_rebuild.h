#pragma once
// The rebuild of one record type: its records are copied in RIN order into
// new files, packed from chunk 0 in the target chunk size, and the new files
// are installed either in place (the replaced files go to the
// previous-version folder) or into the folder of a resized database.
//
// Nothing of a record type is lost on any failure: the new files are on the
// disk before the first rename, a failed installation moves the old files
// back, and a record type whose rebuild fails keeps its files and leaves no
// temporary file behind.
#include <array>
#include <cstdint>
#include <memory>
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

// Receives the progress through the old index (once per 100 entries).
class RebuildProgress {
 public:
  virtual ~RebuildProgress() = default;
  virtual void ProgressStart(int32_t /*maximum*/) {}
  virtual void ProgressStep() {}
  virtual void ProgressEnd() {}
};

class TRecordRebuild {
 public:
  TRecordRebuild(RebuildTarget target, FileSystem& files, Prompter& prompter, RebuildProgress* progress = nullptr);

  // Rebuilds and installs the record type named Name. False when a record
  // could not be copied or the files could not be installed (told through
  // the prompter); file errors are thrown after the temporary files are gone.
  bool ProcessRecordType(const std::string& name);

 private:
  struct Files {
    File oldIndex, oldData, newIndex, newData, newSpace;
  };
  class IndexWriter;

  bool CopyAll(Files& files, IndexWriter& index);
  bool CopyRecord(Files& files, int32_t rin, uint16_t& position);
  void PadData(File& data);
  File WriteSpaceFile();
  void CloseAll(Files& files);
  bool RenameFiles(const std::string& name);
  bool InstallInPlace(const std::string& name);
  bool InstallResized();
  bool ListSaved(const std::string& prevFolder);
  void UnlistQuietly(const std::string& prevFolder);
  void RemoveTemporaries();
  bool Exists(const std::string& path);
  bool Renamed(const std::string& from, const std::string& to);
  bool Removed(const std::string& path);
  bool FoldersFlushed(const std::vector<std::string>& folders);
  void FindNames(const std::string& name);
  // Data, index or space file (I = 0, 1, 2), and its temporary, in the database folder.
  std::string Final(size_t i) const;
  std::string Temp(size_t i) const;
  void Tell(const std::string& text);

  RebuildTarget target_;
  FileSystem& files_;
  Prompter& prompter_;
  RebuildProgress* progress_;
  std::vector<uint8_t> recBuffer_;
  int32_t nextChunk_ = 0;
  // The names of the record type's files and temporaries on the disk.
  std::array<std::string, 3> finalNames_, tempNames_;
  // The files listed in the previous version's flag, once read.
  std::optional<std::vector<std::string>> savedList_;
};

}  // namespace rav
