/*
 * Keeps each record type's summary line and passes every clear or set on to the listener, when one
 * is set.
 */
#include "app/summary.h"

namespace rav {

void TSummary::Clear() {
  for (auto& line : lines_) line.reset();
  if (listener_) listener_->SummaryCleared();
}

void TSummary::SetLine(int recType, TSummaryLine line, const std::string& advice, bool maintenanceAllowed) {
  lines_.at(recType) = std::move(line);
  if (listener_) listener_->SummaryLineShown(recType, advice, maintenanceAllowed);
}

}  // namespace rav
