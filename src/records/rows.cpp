/*
 * Turns the numbers kept in record and field rows into the texts the lists show, and names the
 * list columns for normal and Expert mode.
 */
#include "records/rows.h"

#include <cstdio>

namespace rav {

std::string HexPosition(int64_t value) {
  char text[32];
  // Only the low 32 bits are printed: 4096 gives "1000h", and -1 gives "FFFFFFFFh".
  std::snprintf(text, sizeof text, "%llXh", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
  return text;
}

std::vector<std::string> TRecordRow::Columns(bool expert) const {
  std::vector<std::string> columns{caption, status};
  if (!expert) return columns;
  columns.push_back(remarks);
  columns.push_back(start < 0 ? " " : HexPosition(start));
  // A size of 0 is left out, so such a row has four columns instead of five.
  if (size != 0) columns.push_back(std::to_string(size));
  return columns;
}

std::vector<std::string> TFieldRow::Columns(bool expert) const {
  if (!expert) return {caption, type, text};
  return {caption, type, HexPosition(start), length < 0 ? std::string() : std::to_string(length), flag, text};
}

std::vector<std::string> RecordListColumns(bool expert) {
  if (!expert) return {"RIN", "Status"};
  return {"RIN", "Status", "Remarks", "Start", "Size"};
}

std::vector<std::string> FieldListColumns(bool expert) {
  if (!expert) return {"Field", "Type", "Text"};
  return {"Field", "Type", "Start", "Length", "!", "Text"};
}

}  // namespace rav
