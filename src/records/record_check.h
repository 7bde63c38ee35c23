#pragma once
// Decoding one record field by field against its record type's definition,
// counting what is wrong with it. During a scan it also claims the record's
// chunks and leaves marks for the lost-record search; when a record is
// shown it lists every field and every problem instead.
#include <cstdint>
#include <string>
#include <vector>

#include "records/rows.h"

namespace rav {

class ScanState;
class TDBDef;
class TDataFile;
class TSpaceMap;
class TWarnList;
class TGapList;

struct TRecordVerdict {
  int32_t errors = 0;
  int32_t warnings = 0;
  bool headerSound = true;
  bool fieldsSound = true;
  int64_t length = 0;  // DataLength + 6
};

class TRecordCheck {
 public:
  struct Parts {
    ScanState& state;
    const TDBDef& defs;
    TDataFile& data;
    TSpaceMap& spaceMap;
    TWarnList& warnList;
    TGapList& gapList;
    int64_t& maxEnd;
  };
  TRecordCheck(const Parts& parts, int recType) : p_(parts), recType_(recType) {}

  // Checks the record at Pos that should carry Rin. With Display, fills
  // FieldRows instead of claiming chunks and counting statistics.
  TRecordVerdict CheckRecord(int64_t pos, int32_t rin, bool display, std::vector<TFieldRow>* fieldRows = nullptr);
  // Decodes one field at Cursor by definition Def and moves Cursor past it.
  bool DecodeField(int def, int depth, bool display, int64_t& cursor);

 private:
  // Decodes the fields from Cursor to End of a loaded file's record; false
  // (with Cursor unmoved) when that must be done the ordinary way.
  bool DecodeFieldsFast(int64_t& cursor, int64_t end, bool& sound);
  int64_t ValueWidth(int32_t type, int64_t& cursor);
  bool DecodeGroup(int32_t type, int64_t width, int depth, bool display, int64_t& cursor);
  void ShowField(int def, int code, int32_t type, int64_t width, int64_t fieldStart, int64_t valuePos, int depth);
  void AddFieldRow(std::string caption, std::string type, int64_t start, int64_t length, std::string flag,
                   std::string text);
  void AddProblemRow(const char* kind, int64_t start, int64_t length, std::string text);

  Parts p_;
  int recType_;
  int nesting_ = 0;
  std::vector<TFieldRow>* fieldRows_ = nullptr;
};

}  // namespace rav
