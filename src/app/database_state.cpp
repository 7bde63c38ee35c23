/*
 * Recognises the size type and keeps the summary bookkeeping and closing advice. Each summary line
 * sets or clears its record type's bit in the error and warning masks, and HasErrors and
 * HasWarnings follow from those masks. Advice and VerdictText read the flags, and ShowVerdict
 * clears them after telling the verdict.
 */
#include "app/database_state.h"

namespace rav {

bool TDatabaseState::RecogniseSizeType(const std::string& folder) {
  const int sizeType = SizeTypeOfFolder(folder);
  // A negative size type means the folder is not recognised, and SizeType keeps its old value.
  if (sizeType < 0) return false;
  SizeType = sizeType;
  return true;
}

namespace {

// A count of 3 for record type 2 sets bit 0x4, and a count of 0 clears it. A negative count leaves
// the bit as it was.
void UpdateBit(uint16_t& set, int bit, int32_t count) {
  if (count > 0) set = static_cast<uint16_t>(set | (1u << bit));
  if (count == 0) set = static_cast<uint16_t>(set & ~(1u << bit));
}

}  // namespace

void TDatabaseState::ShowSummaryLine(int recType, int32_t records, int32_t errors, int32_t warnings,
                                     const std::string& note) {
  const std::string name = DBDef ? DBDef->DefName(recType) : std::string();
  UpdateBit(ErrorSet, recType, errors);
  UpdateBit(WarningSet, recType, warnings);
  HasWarnings = WarningSet != 0;
  HasErrors = ErrorSet != 0;
  // The advice is worked out after the flags are updated, so it already reflects this line.
  Summary.SetLine(recType, TSummaryLine{name, records, errors, warnings, note}, Advice(), !HasErrors);
}

std::string TDatabaseState::Advice() const {
  if (HasErrors) return "Errors must be removed";
  if (MissingSpace) return "Reorganise to add missing Space-file(s)";
  if (HasWarnings) return "Reorganise to clear space warnings";
  return "";
}

std::string TDatabaseState::VerdictText() const {
  const bool e = HasErrors, c = RecordsChanged, s = MissingSpace, w = HasWarnings, r = Reorganised;
  std::string text;
  if (e) text = "Errors must be removed";
  if (c) {
    text = "Record(s) have been erased or added";
    if (e) text += ", but you needed\rto remove all errors before proceeding.";
  }
  // Missing space files take precedence over space warnings; neither is told while errors remain
  // or after a reorganise.
  if (s && !e && !r) {
    if (!text.empty()) text += ".\r";
    text += "You MUST use Reorganise to\rrestore missing Space-file(s) before proceeding.";
  } else if (w && !e && !r) {
    if (!text.empty()) text += ".\r";
    text += "Use Reorganise to clear space warnings.";
  }
  if (c && !e && !s) text += " Use Kinhold to\rcheck this database and correct any faulty links.";
  return text;
}

void TDatabaseState::ShowVerdict(Prompter& prompter) {
  const std::string text = VerdictText();
  if (!text.empty()) prompter.Notify(Notice{NoticeKind::Information, text, 50});
  // Only the flags are cleared here; ErrorSet and WarningSet keep their bits.
  RecordsChanged = HasWarnings = HasErrors = MissingSpace = Reorganised = false;
  Summary.Repaint();
}

}  // namespace rav
