/*
 * Encodes test records as little-endian bytes: Value builds one field's bytes, FieldRun collects
 * coded fields, and Record::Encode puts a six-byte header of RIN, Space (with the deleted bit) and
 * data length before them.
 */
#include "support/record_bytes.h"

#include <algorithm>
#include <stdexcept>

namespace rav::test {

void PutU8(std::string& out, uint8_t value) { out.push_back(static_cast<char>(value)); }

void PutU16(std::string& out, uint16_t value) {
  PutU8(out, static_cast<uint8_t>(value & 0xFF));
  PutU8(out, static_cast<uint8_t>(value >> 8));
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(value >> 16));
}

uint16_t GetU16(const std::string& bytes, size_t pos) {
  // Low byte first; at() throws out_of_range when pos + 1 lies beyond the string.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(pos)) | static_cast<uint8_t>(bytes.at(pos + 1)) << 8);
}

uint32_t GetU32(const std::string& bytes, size_t pos) {
  return GetU16(bytes, pos) | static_cast<uint32_t>(GetU16(bytes, pos + 2)) << 16;
}

// Day in bits 0-7, month in 8-15, year in 16-27 (higher bits dropped), qualifier from bit 30; day
// 5, month 3, year 1850 fill the low bits as 0x073A0305.
uint32_t DateValue(int day, int month, int year, DateQualifier qualifier) {
  return static_cast<uint32_t>(day & 0xFF) | static_cast<uint32_t>(month & 0xFF) << 8 |
         static_cast<uint32_t>(year & 0xFFF) << 16 | static_cast<uint32_t>(qualifier) << 30;
}

// Quarter 2 becomes month 4, day 0, with bit 29 set.
uint32_t QuarterDateValue(int quarter, int year) { return DateValue(0, (quarter - 1) * 3 + 1, year) | 1u << 29; }

Value Value::Link(uint16_t rin) {
  Value v;
  PutU16(v.bytes, rin);
  return v;
}

Value Value::Choice(uint8_t entry) { return Value{std::string(1, static_cast<char>(entry))}; }

Value Value::Date(uint32_t date) {
  Value v;
  PutU32(v.bytes, date);
  return v;
}

Value Value::Text(std::string_view text) {
  if (text.size() > 0xFF) throw std::length_error("a text field holds at most 255 bytes; use LongText or Raw");
  Value v;
  PutU8(v.bytes, static_cast<uint8_t>(text.size()));
  v.bytes += text;
  return v;
}

Value Value::LongText(std::string_view text) {
  if (text.size() > 0xFFFF) throw std::length_error("a longtext field holds at most 65535 bytes");
  Value v;
  PutU16(v.bytes, static_cast<uint16_t>(text.size()));
  v.bytes += text;
  return v;
}

Value Value::Group(const Fields& members) {
  if (members.Bytes().size() > 0xFFFF) throw std::length_error("a group holds at most 65535 bytes");
  return GroupWithLength(static_cast<uint16_t>(members.Bytes().size()), members);
}

// The stated length may differ from the member bytes that follow.
Value Value::GroupWithLength(uint16_t length, const Fields& members) {
  Value v;
  PutU16(v.bytes, length);
  v.bytes += members.Bytes();
  return v;
}

Value Value::Raw(std::string_view bytes) { return Value{std::string(bytes)}; }

template <class Self>
uint8_t FieldRun<Self>::CheckedCode(int code) {
  if (code < 0 || code > 0x7F) throw std::out_of_range("a field code is 0 to 127; use Raw for other bytes");
  return static_cast<uint8_t>(code);
}

// Explicit instantiations are needed because the template's members are defined in this file.
template class FieldRun<Fields>;
template class FieldRun<Record>;

size_t Record::HeaderLength() const { return 6 + (dataLength_ ? *dataLength_ : Bytes().size()); }

// A stated Space wins, with its top bit dropped; otherwise ceil of the larger of header length and
// real size, so 6 + 20 bytes at chunk size 16 gives 2.
uint16_t Record::SpaceChunks(int chunkSize) const {
  if (space_) return *space_ & 0x7FFF;
  const size_t length = std::max(HeaderLength(), 6 + Bytes().size());
  return static_cast<uint16_t>((length + chunkSize - 1) / chunkSize);
}

int Record::Footprint(int chunkSize) const {
  // At least the chunks the written bytes fill: Space 1 with 40 field bytes at chunk size 16 still
  // takes 3.
  const int written = static_cast<int>((6 + Bytes().size() + chunkSize - 1) / chunkSize);
  return std::max<int>(SpaceChunks(chunkSize), written);
}

std::string Record::Encode(int chunkSize) const {
  // More than 65535 field bytes is allowed only with a stated data length, which the header
  // carries in their place.
  if (Bytes().size() > 0xFFFF && !dataLength_) throw std::length_error("a record holds at most 65535 field bytes");
  std::string out;
  PutU16(out, ownRin_ ? *ownRin_ : static_cast<uint16_t>(rin_));
  // The deleted flag is the top bit of the Space word.
  PutU16(out, static_cast<uint16_t>(SpaceChunks(chunkSize) | (deleted_ ? 0x8000 : 0)));
  PutU16(out, dataLength_ ? *dataLength_ : static_cast<uint16_t>(Bytes().size()));
  return out + Bytes();
}

}  // namespace rav::test
