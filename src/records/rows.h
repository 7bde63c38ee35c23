#pragma once
// The rows a record-type check produces: one per record that needs
// attention (the record list) and one per field of a shown record (the
// field list). The numbers are kept; Columns() gives the texts as shown.
#include <cstdint>
#include <string>
#include <vector>

namespace rav {

inline constexpr int64_t kKeyMissing = -1;
inline constexpr int64_t kKeySpace = -2;
inline constexpr int64_t kKeyRins = -3;

struct TRecordRow {
  int64_t key;          // byte position of the record, or one of the kKey values
  std::string caption;  // "%5d" RIN, "space" or "RINs"
  std::string status;
  std::string remarks;
  int64_t start;
  int64_t size;

  // Caption and status; in Expert mode also remarks, start and size (the
  // size left out when 0).
  std::vector<std::string> Columns(bool expert) const;
};

struct TFieldRow {
  std::string caption;
  std::string type;
  int64_t start;
  int64_t length;  // negative: shown empty
  std::string flag;
  std::string text;

  std::vector<std::string> Columns(bool expert) const;
};

// "%xh": upper-case hexadecimal followed by "h".
std::string HexPosition(int64_t value);

std::vector<std::string> RecordListColumns(bool expert);
std::vector<std::string> FieldListColumns(bool expert);

}  // namespace rav
