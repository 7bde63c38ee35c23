// The search for lost records: records in the stretches of the data file
// between the indexed records that no index entry points to any more.
#include "records/data_file.h"
#include "records/record_check.h"
#include "records/record_type_scan.h"
#include "records/scan_state.h"

namespace rav {

// Only end marks set lastEnd, so start marks before the first end are skipped; each later start
// closes a gap from the last end, and only gaps wider than one chunk are scanned.
void TRecordTypeScan::FindLostRecords() {
  const int64_t chunk = state_.ChunkSize();
  int64_t lastEnd = -1;
  gapList_.Walk([&](const TGapList::Mark& mark) {
    if (!mark.start) lastEnd = mark.pos;
    if (lastEnd > -1 && mark.start) {
      const int64_t gap = mark.pos - lastEnd;
      if (gap > chunk) ScanGap(lastEnd, gap);
    }
  });
}

void TRecordTypeScan::ScanGap(int64_t start, int64_t len) {
  const int64_t chunk = state_.ChunkSize();
  const int64_t end = start + len;
  TRecordCheck check({state_, *defs_, *data_, spaceMap_, warnList_, gapList_, maxEnd_}, recType_);
  int64_t p = start;
  while (p < end) {
    const int64_t rin = data_->ReadNumber(p, 2);
    int64_t space = data_->ReadNumber(p + 2, 2);
    const bool deleted = space > 0x7FFF;
    space &= 0x7FFF;
    const int64_t recLen = static_cast<int64_t>(data_->ReadNumber(p + 4, 2)) + 6;
    const int64_t recEnd = p + recLen;
    // A header counts only with RIN in 1..0x7FFF, at least one data byte after the 6 header bytes,
    // an end inside the gap, and space that covers the length but exceeds it by fewer than 2000
    // chunks.
    bool plausible = rin >= 1 && rin <= 0x7FFF && recLen > 6 && recEnd < end && space * chunk >= recLen &&
                     space - recLen / chunk < 2000;
    int64_t cursor = p + 6;
    while (plausible && cursor < recEnd && cursor < end) plausible = check.DecodeField(recType_, 0, false, cursor);
    if (plausible && cursor == recEnd) {
      curRin_ = static_cast<int32_t>(rin);
      AddRecordRow(p, RinInUse(rin) ? "spare" : "deleted", deleted ? "marked deleted" : "", p, recLen);
      // Skips the record rounded up to whole chunks, e.g. chunk 16 and length 40 give 48 bytes; a
      // miss tries the next chunk.
      p += chunk * ((recLen - 1) / chunk + 1);
    } else {
      p += chunk;
    }
  }
}

}  // namespace rav
