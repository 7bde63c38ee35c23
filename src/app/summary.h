#pragma once
// The rows of the summary picture, one per record type, and the listener
// that draws them. The rows hold what was said; drawing is the GUI's.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace rav {

struct TSummaryLine {
  std::string name;
  int32_t records = 0;
  int32_t errors = 0;
  int32_t warnings = 0;
  std::string note;
};

class SummaryListener {
 public:
  virtual ~SummaryListener() = default;
  virtual void SummaryCleared() {}
  // A record type's line was set; Advice is the Message label's new text;
  // MaintenanceAllowed asks to enable the Maintenance button.
  virtual void SummaryLineShown(int /*recType*/, const std::string& /*advice*/, bool /*maintenanceAllowed*/) {}
  virtual void SummaryRepaint() {}
};

class TSummary {
 public:
  void SetListener(SummaryListener* listener) { listener_ = listener; }
  void Clear();
  void SetLine(int recType, TSummaryLine line, const std::string& advice, bool maintenanceAllowed);
  void Repaint() {
    if (listener_) listener_->SummaryRepaint();
  }
  const std::optional<TSummaryLine>& Line(int recType) const { return lines_.at(recType); }

 private:
  std::array<std::optional<TSummaryLine>, 8> lines_;
  SummaryListener* listener_ = nullptr;
};

}  // namespace rav
