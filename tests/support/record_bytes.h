#pragma once
// Records and their fields as a data file holds them, stated field by field:
//
//   Record(12).Text(0, "Smith").Date(1, DateValue(3, 3, 1850)).Link(2, 7)
//   Record(13).Group(3, Fields().Text(0, "Leeds").Choice(1, 2)).Deleted()
//   Record(14).Repeat(4, {Value::Link(1), Value::Link(2)}).Repeat(5, {})
//
// The field code is the entry number of the field in its definition; the
// method names the encoding (the builder does not look at control.ged), so a
// fixture may just as well encode a field by the wrong type. Raw() appends
// any bytes at all, for fields no method can make.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rav::test {

// Little-endian numbers, as every database file holds them.
void PutU8(std::string& out, uint8_t value);
void PutU16(std::string& out, uint16_t value);
void PutU32(std::string& out, uint32_t value);
uint16_t GetU16(const std::string& bytes, size_t pos);
uint32_t GetU32(const std::string& bytes, size_t pos);

enum class DateQualifier : uint32_t { None = 0, Before = 1, About = 2, After = 3 };

// A date value: day (0 = none), month (0 = none), year, qualifier.
uint32_t DateValue(int day, int month, int year, DateQualifier qualifier = DateQualifier::None);
// A date value in quarter form: quarter 1 to 4 of Year.
uint32_t QuarterDateValue(int quarter, int year);

class Fields;

// One value of a field, without its field code: what a repeated field holds
// Count times.
struct Value {
  std::string bytes;

  static Value Link(uint16_t rin);
  static Value Choice(uint8_t entry);
  static Value Date(uint32_t date);
  static Value Text(std::string_view text);      // u8 length + bytes
  static Value LongText(std::string_view text);  // u16 length + bytes
  static Value Group(const Fields& members);     // u16 length + members
  // A group whose length word says Length whatever its members hold.
  static Value GroupWithLength(uint16_t length, const Fields& members);
  static Value Raw(std::string_view bytes);
};

// A run of encoded fields. Self is the class that the calls chain on.
template <class Self>
class FieldRun {
 public:
  // A field with one value.
  Self& Field(int code, const Value& value) {
    PutU8(bytes_, CheckedCode(code));
    bytes_ += value.bytes;
    return self();
  }
  // A field with a repeat count (bit 7 of the code) and that many values.
  Self& Repeat(int code, const std::vector<Value>& values) {
    return Repeat(code, static_cast<int>(values.size()), values);
  }
  // A repeat count that need not match the values that follow.
  Self& Repeat(int code, int count, const std::vector<Value>& values) {
    PutU8(bytes_, CheckedCode(code) | 0x80);
    PutU8(bytes_, static_cast<uint8_t>(count));
    for (const Value& v : values) bytes_ += v.bytes;
    return self();
  }
  Self& Link(int code, uint16_t rin) { return Field(code, Value::Link(rin)); }
  Self& Choice(int code, uint8_t entry) { return Field(code, Value::Choice(entry)); }
  Self& Date(int code, uint32_t date) { return Field(code, Value::Date(date)); }
  Self& Text(int code, std::string_view text) { return Field(code, Value::Text(text)); }
  Self& LongText(int code, std::string_view text) { return Field(code, Value::LongText(text)); }
  Self& Group(int code, const Fields& members) { return Field(code, Value::Group(members)); }
  Self& GroupWithLength(int code, uint16_t length, const Fields& members) {
    return Field(code, Value::GroupWithLength(length, members));
  }
  // Bytes appended as they are: broken codes, counts, lengths.
  Self& Raw(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) PutU8(bytes_, b);
    return self();
  }
  Self& RawString(std::string_view bytes) {
    bytes_ += bytes;
    return self();
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  static uint8_t CheckedCode(int code);
  Self& self() { return static_cast<Self&>(*this); }
  std::string bytes_;
};

// The fields of a group.
class Fields : public FieldRun<Fields> {};

// One record: its RIN, its fields, and anything about its header or place
// that a fixture wants to be wrong or explicit.
class Record : public FieldRun<Record> {
 public:
  explicit Record(int rin) : rin_(rin) {}

  // Header faults and explicit values.
  Record& OwnRin(uint16_t rin) {
    ownRin_ = rin;
    return *this;
  }  // header RIN differs
  Record& Deleted(bool on = true) {
    deleted_ = on;
    return *this;
  }  // bit 15 of Space
  Record& Space(uint16_t chunks) {
    space_ = chunks;
    return *this;
  }  // bits 0-14 of Space
  Record& DataLength(uint16_t length) {
    dataLength_ = length;
    return *this;
  }
  // Place the record at this chunk instead of after the one before it.
  Record& AtChunk(uint16_t chunk) {
    chunk_ = chunk;
    return *this;
  }
  // The byte that fills the record's chunks after its fields (0x00 by default).
  Record& Padding(uint8_t fill) {
    padding_ = fill;
    return *this;
  }

  int Rin() const { return rin_; }
  std::optional<uint16_t> Chunk() const { return chunk_; }
  uint8_t PaddingByte() const { return padding_; }
  // The Space word without the deleted mark: the stated one, or the smallest
  // number of chunks that holds the record.
  uint16_t SpaceChunks(int chunkSize) const;
  // The chunks the written bytes take: at least SpaceChunks.
  int Footprint(int chunkSize) const;
  // Header and fields, without padding.
  std::string Encode(int chunkSize) const;

 private:
  size_t HeaderLength() const;

  int rin_;
  std::optional<uint16_t> ownRin_;
  bool deleted_ = false;
  std::optional<uint16_t> space_;
  std::optional<uint16_t> dataLength_;
  std::optional<uint16_t> chunk_;
  uint8_t padding_ = 0x00;
};

}  // namespace rav::test
