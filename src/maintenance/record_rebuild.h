#pragma once
// The rebuild of one record type: its records are copied in RIN order into
// new files, packed from chunk 0 in the target chunk size; the new files
// are then installed (rebuild_install.h), alone or together with those of
// other record types.
//
// Nothing of a record type is lost on any failure: a record type whose
// rebuild fails keeps its files and leaves no temporary file behind.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/rebuild_install.h"
#include "platform/file_system.h"
#include "platform/prompter.h"

namespace rav {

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

  // Writes the record type named Name into its temporary files, which are
  // left open for the installation and on their way to the disk. Nothing when a record could not be
  // copied (told through the prompter; the temporaries are removed); file
  // errors are thrown after the temporary files are gone.
  std::optional<RebuiltFiles> Build(const std::string& name);

  // Installs record types built by Build, together (see TRebuildInstall).
  std::vector<InstallResult> Install(std::vector<RebuiltFiles>& batch);

 private:
  struct OldFiles {
    File index, data;
  };
  class IndexWriter;

  bool CopyAll(OldFiles& old, File& newData, IndexWriter& index);
  bool CopyRecord(File& oldData, File& newData, int32_t rin, uint16_t& position);
  void PadData(File& data);
  File WriteSpaceFile(const std::string& path);
  void FindNames(const std::string& name, RebuiltFiles& type);
  void RemoveTemporaries(const RebuiltFiles& type);
  void Tell(const std::string& text);

  RebuildTarget target_;
  FileSystem& files_;
  Prompter& prompter_;
  RebuildProgress* progress_;
  TRebuildInstall install_;
  std::vector<uint8_t> recBuffer_;
  int32_t nextChunk_ = 0;
};

}  // namespace rav
