#pragma once
// How full each record type of the open database would be in each size
// type, from the record statistics of the last scan: the texts of the size
// table and which size types the database fits.
#include <cstdint>
#include <string>
#include <vector>

#include "app/rec_data.h"

namespace rav {

struct SizeRow {
  std::string name;
  std::string records;        // record count, decimal
  std::string recordPercent;  // of 32767 records, "%d%%"
  std::string data;           // "%d kb", thousands of bytes
  std::string dataPercent;    // of 65535 chunks, "%d%%"
  bool tooBig = false;        // more than 65535 chunks
};

class TSizeTable {
 public:
  TSizeTable(const TRecData& recData, std::vector<std::string> recordTypes, int ownSizeType);

  // "%d Mb" with the size type's factor; "%d Mb <<" for the database's own.
  std::string RadioCaption(int sizeType) const;
  // Every record type takes at most 65535 chunks of that size type.
  bool Fits(int sizeType) const;
  std::vector<SizeRow> Rows(int sizeType) const;
  // "New Size" is offered for another size type that the database fits.
  bool ResizeAllowed(int sizeType) const { return sizeType != ownSizeType_ && Fits(sizeType); }
  // The name of the first record type that does not fit, or empty.
  std::string FirstTooBig(int sizeType) const;

 private:
  const TRecData& recData_;
  std::vector<std::string> recordTypes_;
  int ownSizeType_;
};

}  // namespace rav
