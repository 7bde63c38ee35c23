#pragma once
// What is known about the open database, shared by every part of the
// program: folder, size type, definitions, scan mode, record statistics and
// the flags from which the summary and the closing advice are made.
#include <cstdint>
#include <memory>
#include <string>

#include "app/rec_data.h"
#include "app/summary.h"
#include "definitions/db_defs.h"
#include "platform/folder_lock.h"
#include "records/scan_state.h"

namespace rav {

class TDatabaseState final : public ScanState {
 public:
  TRecData RecData;
  uint8_t ScanMode = kScanOnly;
  std::string DBFolder;
  std::unique_ptr<TDBDef> DBDef;
  int32_t SizeType = 0;
  uint16_t ErrorSet = 0;
  uint16_t WarningSet = 0;
  bool Expert = false;
  bool RecordsChanged = false;
  bool MissingSpace = false;
  bool HasErrors = false;
  bool HasWarnings = false;
  bool Reorganised = false;
  bool ReopenDatabase = false;
  TSummary Summary;
  // The hold on the open database: shared while it is open in the main
  // window or read by a command, which makes it exclusive for the duration
  // of a write (ExclusiveUse); exclusive for a writing command. Opening
  // the database settles what a crash left under it.
  FolderLock Lock;

  int32_t CurrentSizeType() const override { return SizeType; }
  int32_t ChunkSize() const override { return kSizeTypes[SizeType].chunkSize; }
  bool ExpertMode() const override { return Expert; }
  bool ScanNotStopped() const override { return ScanMode != kScanStop; }
  int32_t RecordCount(int recType) const { return RecData.RecordCount(recType); }
  int32_t ChunkCount(int recType, int sizeType) const { return RecData.ChunkCount(recType, sizeType); }
  int32_t ChunksInUse(int recType) const override { return ChunkCount(recType, SizeType); }
  void ResetRecordStats(int recType) override { RecData.Reset(recType); }
  void AddRecordStats(int recType, int32_t length) override { RecData.Add(recType, length); }
  bool RecogniseSizeType(const std::string& folder);

  // Draws nothing: records the record type's line, updates the error and
  // warning sets and flags, and tells the summary's listener.
  void ShowSummaryLine(int recType, int32_t records, int32_t errors, int32_t warnings,
                       const std::string& note) override;
  void SpaceFileMissing() override { MissingSpace = true; }
  // The closing advice then asks for a check in Kinhold; a reorganise that
  // came before no longer vouches for the files.
  void RecordsRepaired() override {
    RecordsChanged = true;
    Reorganised = false;
  }
  // The Message label's advice for the current flags.
  std::string Advice() const;
  // The closing advice for the flags (empty: no box).
  std::string VerdictText() const;
  // Shows the closing advice, if any, and clears the five flags it reads.
  void ShowVerdict(Prompter& prompter);
};

}  // namespace rav
