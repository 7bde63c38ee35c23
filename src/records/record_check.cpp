/*
 * Checks one record: its 6-byte header (own RIN, deleted bit, space in chunks against the stated
 * length), then its fields, each a code byte, an optional repeat count and values whose width a
 * per-type table gives, with groups holding further fields decoded recursively by the group type's
 * definition. In scan mode CheckRecord counts statistics, claims chunks in the space map, leaves
 * gap marks in expert mode and first tries FieldWalker over the loaded bytes. In display mode it
 * fills the caller's rows with every field and problem through DecodeField, DecodeGroup and
 * ShowField.
 */
#include "records/record_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "definitions/db_defs.h"
#include "records/data_file.h"
#include "records/date_text.h"
#include "records/gap_list.h"
#include "records/scan_state.h"
#include "records/space_map.h"

namespace rav {

namespace {

// Groups may hold groups; real definitions nest a few levels. A deeper run
// can only come from damaged bytes and must not exhaust the stack.
constexpr int kMaxNesting = 200;

// Type codes 0-7 are links, 8-15 groups, 16-23 choices.
constexpr bool IsLink(int32_t t) { return t >= 0 && t <= 7; }
constexpr bool IsGroup(int32_t t) { return t >= 8 && t <= 15; }
constexpr bool IsChoice(int32_t t) { return t >= 16 && t <= 23; }

// The buffer cuts the text at 127 characters.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// How a value of a type gives its width: fixed, or held in the Prefix
// bytes (1 or 2) that stand before the value.
struct ValueLayout {
  int64_t fixed;
  int prefix;
};

// Example: a group's width comes from 2 prefix bytes, a text's from 1, and a date is always 4
// bytes.
constexpr ValueLayout LayoutOfType(int32_t type) {
  if (IsLink(type)) return {2, 0};
  if (IsChoice(type)) return {1, 0};
  if (type == kDateType) return {4, 0};
  if (IsGroup(type) || type == kLongTextType) return {0, 2};
  if (type == kTextType) return {0, 1};
  return {0, 0};
}

// Looked up for every field of every record: one load from a table rather
// than a chain of tests. Every type outside the table has no width.
constexpr uint32_t kLayoutTypes = 32;
constexpr std::array<ValueLayout, kLayoutTypes> kLayouts = [] {
  std::array<ValueLayout, kLayoutTypes> table{};
  for (uint32_t type = 0; type < kLayoutTypes; ++type) table[type] = LayoutOfType(static_cast<int32_t>(type));
  return table;
}();

// A negative type becomes a huge unsigned index and so also gets no width.
inline ValueLayout LayoutOf(int32_t type) {
  const auto index = static_cast<uint32_t>(type);
  return index < kLayoutTypes ? kLayouts[index] : ValueLayout{0, 0};
}

// Decodes fields the way DecodeField does without showing them, straight
// from the bytes of a loaded file. It gives up when a read would pass the
// file's end, so that the caller decodes the record again the ordinary way
// and tells of the refused read.
class FieldWalker {
 public:
  enum Outcome { kUnsound, kSound, kPastEnd };

  FieldWalker(const TDBDef& defs, const uint8_t* bytes, int64_t size) : defs_(defs), bytes_(bytes), size_(size) {}

  // A code byte with the high bit set is followed by a repeat count, the low 7 bits giving the
  // code; a count of 0 skips the value loop. Prefix widths are little-endian: bytes 0x10 0x02 give
  // 528.
  Outcome Field(int def, int nesting, int64_t& cursor) const {
    if (cursor + 1 > size_) return kPastEnd;
    int code = bytes_[cursor++];
    int repeat = 1;
    if (code & 0x80) {
      if (cursor + 1 > size_) return kPastEnd;
      repeat = bytes_[cursor++];
      code &= 0x7F;
    }
    const int type = defs_.FieldType(def, code);
    if (type == TDBDef::kNoEntry) return kUnsound;
    const ValueLayout layout = LayoutOf(type);
    for (; repeat > 0; --repeat) {
      int64_t width = layout.fixed;
      if (layout.prefix > 0) {
        if (cursor + layout.prefix > size_) return kPastEnd;
        width = layout.prefix == 2 ? bytes_[cursor] | bytes_[cursor + 1] << 8 : bytes_[cursor];
        cursor += layout.prefix;
      }
      if (!IsGroup(type)) {
        // A plain value is skipped unread; if that passes the end, the next call reports kPastEnd.
        cursor += width;
        continue;
      }
      const int64_t groupEnd = cursor + width;
      if (nesting >= kMaxNesting) return kUnsound;
      while (cursor < groupEnd) {
        // Inner fields are decoded by the group type's definition and must end exactly at the
        // group's end.
        const Outcome inner = Field(type, nesting + 1, cursor);
        if (inner != kSound) return inner;
      }
      if (cursor != groupEnd) return kUnsound;
    }
    return kSound;
  }

 private:
  const TDBDef& defs_;
  const uint8_t* bytes_;
  int64_t size_;
};

}  // namespace

// Cursor and Sound change only when the whole walk stayed inside the file, so the slow path can
// start from the same cursor.
bool TRecordCheck::DecodeFieldsFast(int64_t& cursor, int64_t end, bool& sound) {
  const uint8_t* bytes = p_.data.Contents();
  if (!bytes) return false;
  const FieldWalker walker(p_.defs, bytes, p_.data.Size());
  int64_t at = cursor;
  FieldWalker::Outcome outcome = FieldWalker::kSound;
  while (outcome == FieldWalker::kSound && at < end) outcome = walker.Field(recType_, 0, at);
  if (outcome == FieldWalker::kPastEnd) return false;
  sound = outcome == FieldWalker::kSound;
  cursor = at;
  return true;
}

void TRecordCheck::AddFieldRow(std::string caption, std::string type, int64_t start, int64_t length, std::string flag,
                               std::string text) {
  fieldRows_->push_back(
      TFieldRow{std::move(caption), std::move(type), start, length, std::move(flag), std::move(text)});
}

void TRecordCheck::AddProblemRow(const char* kind, int64_t start, int64_t length, std::string text) {
  AddFieldRow(kind, "", start, length, "", std::move(text));
}

// Prefix widths are read through the data file, then the cursor steps past the prefix bytes.
int64_t TRecordCheck::ValueWidth(int32_t type, int64_t& cursor) {
  const ValueLayout layout = LayoutOf(type);
  if (layout.prefix == 0) return layout.fixed;
  const int64_t width = p_.data.ReadNumber(cursor, layout.prefix);
  cursor += layout.prefix;
  return width;
}

bool TRecordCheck::DecodeGroup(int32_t type, int64_t width, int depth, bool display, int64_t& cursor) {
  const int64_t groupStart = cursor;
  const int64_t groupEnd = cursor + width;
  // Cursor moves past the group at once, so the caller continues after it even when the inside is
  // bad; the inside is walked on its own cursor.
  cursor = groupEnd;
  int64_t inner = groupStart;
  bool ok = true;
  if (nesting_ >= kMaxNesting) {
    if (display) AddProblemRow("<error>", groupStart, -1, "groups nested too deeply");
    return false;
  }
  ++nesting_;
  while (ok && inner < groupEnd) ok = DecodeField(type, 1, display, inner);
  --nesting_;
  (void)depth;
  // Example: inner fields ending 10 bytes in when 12 were declared give group length 10 <> 12.
  if (ok && inner != groupEnd) {
    ok = false;
    if (display)
      AddProblemRow("<error>", groupEnd, -1,
                    Format("group length %lld <> %lld", static_cast<long long>(inner - groupStart),
                           static_cast<long long>(width)));
  }
  return ok;
}

// Returns true whenever Display is set, so a shown record keeps listing past a bad group; an
// unknown code still stops it.
bool TRecordCheck::DecodeField(int def, int depth, bool display, int64_t& cursor) {
  int64_t fieldStart = cursor;
  int code = static_cast<int>(p_.data.ReadNumber(cursor, 1));
  cursor += 1;
  int repeat = 1;
  if (code & 0x80) {
    repeat = static_cast<int>(p_.data.ReadNumber(cursor, 1));
    cursor += 1;
    code &= 0x7F;
  }
  if (!p_.defs.IsValidEntry(def, code)) {
    if (display) AddProblemRow("<error>", cursor, -1, Format("unknown field, code %d", code));
    return false;
  }
  const int32_t type = p_.defs.EntryCode(def, code);
  bool ok = true;
  while (ok && repeat > 0) {
    --repeat;
    const int64_t width = ValueWidth(type, cursor);
    if (display) ShowField(def, code, type, width, fieldStart, cursor, depth);
    if (IsGroup(type))
      ok = DecodeGroup(type, width, depth, display, cursor);
    else
      cursor += width;
    // Each repeat's row starts where the previous value ended; the first also covers the code and
    // count bytes.
    fieldStart = cursor;
  }
  return display || ok;
}

void TRecordCheck::ShowField(int def, int code, int32_t type, int64_t width, int64_t fieldStart, int64_t valuePos,
                             int depth) {
  std::string text;
  if (IsLink(type)) {
    text = std::to_string(p_.data.ReadNumber(valuePos, 2));
  } else if (IsChoice(type)) {
    text = p_.defs.EntryName(type, static_cast<int>(p_.data.ReadNumber(valuePos, 1)));
  } else if (type == kDateType) {
    text = DateText(p_.data.ReadNumber(valuePos, 4));
  } else if ((type == kTextType || type == kLongTextType) && width > 0) {
    // Text of 30 or more bytes shows its first 27 and three dots.
    text = width < 30 ? p_.data.ReadText(valuePos, static_cast<int>(width)) : p_.data.ReadText(valuePos, 27) + "...";
  }
  // The ! flag marks an empty value or a long text over 4090 bytes.
  const bool odd = width == 0 || (type == kLongTextType && width > 4090);
  std::string caption = p_.defs.EntryName(def, code);
  if (depth > 0) caption = "  " + caption;
  AddFieldRow(std::move(caption), p_.defs.DefName(type), fieldStart, width, odd ? "!" : "", std::move(text));
}

TRecordVerdict TRecordCheck::CheckRecord(int64_t pos, int32_t rin, bool display, std::vector<TFieldRow>* fieldRows) {
  fieldRows_ = fieldRows;
  // Without FieldRows the call counts and claims chunks like a scan.
  display = display && fieldRows != nullptr;
  const int64_t chunk = p_.state.ChunkSize();
  TRecordVerdict v;

  // Each header problem adds an error; a deleted mark leaves the header sound, a wrong RIN or too
  // little space does not.
  const uint32_t ownRin = p_.data.ReadNumber(pos, 2);
  if (static_cast<int64_t>(ownRin) != rin) {
    ++v.errors;
    v.headerSound = false;
    if (display) AddProblemRow("<error>", pos, -1, Format("own RIN %u", ownRin));
  }
  uint32_t space = p_.data.ReadNumber(pos + 2, 2);
  if (space > 0x7FFF) {
    ++v.errors;
    if (display) AddProblemRow("<error>", pos, -1, "marked deleted");
  }
  space &= 0x7FFF;
  v.length = static_cast<int64_t>(p_.data.ReadNumber(pos + 4, 2)) + 6;
  // Example: chunk 16 and space 2 give 32 bytes, too few for a length of 40; space 3 gives 48.
  if (space * chunk < v.length) {
    ++v.errors;
    v.headerSound = false;
    if (display)
      AddProblemRow("<error>", pos, v.length, Format("space %lld too small", static_cast<long long>(space * chunk)));
  }
  // maxEnd is in chunks: the first chunk past the space this record claims.
  p_.maxEnd = std::max<int64_t>(p_.maxEnd, pos / chunk + space);

  const bool expert = p_.state.ExpertMode();
  if (!display) {
    p_.state.AddRecordStats(recType_, static_cast<int32_t>(v.length));
    int32_t clashes = 0;
    // A clash with chunks already claimed is a warning, kept so the display can report it later.
    if (!p_.spaceMap.Mark(pos / chunk, space, clashes)) {
      ++v.warnings;
      p_.warnList.Add(rin, pos, clashes);
    }
  } else if (const TWarnRec* note = p_.warnList.Find(rin)) {
    AddProblemRow("<warning>", note->Pos, 0, Format("%d chunks clash", note->Clashes));
  }

  int64_t cursor = pos + 6;
  // Gap marks bracket the fields: the start just after the header, the end rounded up to a chunk
  // (cursor 70, chunk 16 give 80); unsound fields get no end mark.
  if (!display && expert) p_.gapList.AddStart(pos + 6);
  // The slow loop runs when displaying or when the fast walk refused, from pos + 6, since a
  // refusal leaves the cursor unmoved.
  if (display || !DecodeFieldsFast(cursor, pos + v.length, v.fieldsSound))
    while (v.fieldsSound && cursor < pos + v.length) v.fieldsSound = DecodeField(recType_, 0, display, cursor);
  if (!display && expert && v.fieldsSound) p_.gapList.AddEnd(chunk * ((cursor - 1) / chunk + 1));

  // A length mismatch is only a warning, and only for fields that decoded soundly.
  if (v.fieldsSound && cursor != pos + v.length) {
    ++v.warnings;
    if (display)
      AddProblemRow(
          "<warning>", cursor, -1,
          Format("record length %lld <> %lld", static_cast<long long>(cursor - pos), static_cast<long long>(v.length)));
  }
  if (!v.fieldsSound) ++v.errors;
  fieldRows_ = nullptr;
  return v;
}

}  // namespace rav
