#pragma once
// What the scan of one record type tells the database state and the user:
// passed on at once, or, while held, kept and passed on later in the order
// it was told. Record types scanned side by side on worker threads report
// afterwards one after another, as if they had been scanned in turn.
//
// Only what a scan reports is held. The queries and the record statistics
// go straight to the state: the statistics are kept per record type, and a
// scan touches only its own.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/prompter.h"
#include "records/scan_state.h"

namespace rav {

class HeldScanReports : public ScanState, public Prompter {
 public:
  HeldScanReports(ScanState& state, Prompter& prompter) : state_(state), prompter_(prompter) {}
  HeldScanReports(const HeldScanReports&) = delete;
  HeldScanReports& operator=(const HeldScanReports&) = delete;

  void Hold() { holding_ = true; }
  // Passes on what was held, in order, and whatever comes later at once.
  void Release();

  int32_t CurrentSizeType() const override { return state_.CurrentSizeType(); }
  int32_t ChunkSize() const override { return state_.ChunkSize(); }
  bool ExpertMode() const override { return state_.ExpertMode(); }
  bool ScanNotStopped() const override { return state_.ScanNotStopped(); }
  void ResetRecordStats(int recType) override { state_.ResetRecordStats(recType); }
  void AddRecordStats(int recType, int32_t length) override { state_.AddRecordStats(recType, length); }
  int32_t ChunksInUse(int recType) const override { return state_.ChunksInUse(recType); }
  void ShowSummaryLine(int recType, int32_t records, int32_t errors, int32_t warnings,
                       const std::string& note) override;
  void SpaceFileMissing() override;
  void RecordsRepaired() override { state_.RecordsRepaired(); }

  void Notify(const Notice& notice) override;
  // A question needs its answer now: scans ask none, repairs run unheld.
  Button Ask(const Question& question) override { return prompter_.Ask(question); }

 private:
  struct SummaryLine {
    int recType;
    int32_t records, errors, warnings;
    std::string note;
  };
  struct SpaceMissing {};
  using Report = std::variant<Notice, SummaryLine, SpaceMissing>;

  void PassOn(const Report& report);

  ScanState& state_;
  Prompter& prompter_;
  bool holding_ = false;
  std::vector<Report> held_;
};

}  // namespace rav
