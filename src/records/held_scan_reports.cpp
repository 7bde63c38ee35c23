/*
 * Forwards scan reports to the ScanState and Prompter it wraps. While holding, it queues them
 * instead as a list of variants, which Release replays in order through PassOn.
 */
#include "records/held_scan_reports.h"

#include <utility>

namespace rav {

void HeldScanReports::Release() {
  // Cleared before the replay, so anything reported during it is passed on at once instead of
  // joining the list.
  holding_ = false;
  // Taken out first: what is passed on may report again, or throw.
  const std::vector<Report> held = std::exchange(held_, {});
  for (const Report& report : held) PassOn(report);
}

void HeldScanReports::ShowSummaryLine(int recType, int32_t records, int32_t errors, int32_t warnings,
                                      const std::string& note) {
  Report report = SummaryLine{recType, records, errors, warnings, note};
  if (holding_)
    held_.push_back(std::move(report));
  else
    PassOn(report);
}

void HeldScanReports::SpaceFileMissing() {
  if (holding_)
    held_.emplace_back(SpaceMissing{});
  else
    state_.SpaceFileMissing();
}

void HeldScanReports::Notify(const Notice& notice) {
  if (holding_)
    held_.emplace_back(notice);
  else
    prompter_.Notify(notice);
}

void HeldScanReports::PassOn(const Report& report) {
  // Each report goes back to the call it was taken from: notices to the prompter, the other two
  // kinds to the state.
  if (const auto* notice = std::get_if<Notice>(&report)) {
    prompter_.Notify(*notice);
  } else if (const auto* line = std::get_if<SummaryLine>(&report)) {
    state_.ShowSummaryLine(line->recType, line->records, line->errors, line->warnings, line->note);
  } else {
    state_.SpaceFileMissing();
  }
}

}  // namespace rav
