/*
 * Writes test databases byte by byte. For each record type it writes an index of 16-bit chunk
 * numbers by RIN, a data file of fixed-size chunks, and a space file giving an end chunk and free
 * extents. DatabaseBuilder adds control.ged, lists.dat and any extra files. Records are only
 * collected while the builder is set up; every byte is computed at Write, so the order of the
 * set-up calls matters only for where records without a fixed chunk are placed.
 */
#include "support/database_builder.h"

#include <algorithm>
#include <stdexcept>

#include "records/size_types.h"

namespace rav::test {

namespace {

// Unless IndexEntries sets a count, the index is written in whole units of 128 entries.
constexpr size_t kIndexUnit = 128;

// Rounds up to a multiple: 130 with unit 128 gives 256.
size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

void WriteOrRemove(const std::filesystem::path& file, bool omit, const std::string& bytes) {
  // The error_code form of remove means a file that is already absent is not an error.
  std::error_code ec;
  if (omit)
    std::filesystem::remove(file, ec);
  else
    WriteFileBytes(file, bytes);
}

}  // namespace

RecordTypeBuilder& RecordTypeBuilder::Place(const Record& record, bool indexed) {
  // A record without a fixed chunk goes at the cursor. The cursor only moves forward, so a record
  // fixed at an earlier chunk does not pull later ones back; with the cursor at 0, a record two
  // chunks long takes chunk 0 and moves the cursor to 2.
  const uint32_t chunk = record.Chunk() ? *record.Chunk() : cursor_;
  // Index entries are 16-bit, and kNoRecord marks an empty entry, so a chunk at or above it cannot
  // be named.
  if (chunk >= kNoRecord) throw std::out_of_range("no room for record " + std::to_string(record.Rin()));
  placed_.push_back(Placed{record, indexed, static_cast<uint16_t>(chunk)});
  cursor_ = std::max(cursor_, chunk + record.Footprint(chunkSize_));
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::Add(const Record& record) {
  // The index keeps RIN n at entry n-1, so only RINs from 1 to 0xFFFF have an entry.
  if (record.Rin() < 1 || record.Rin() > 0xFFFF) throw std::out_of_range("an indexed record needs a RIN from 1");
  return Place(record, true);
}

RecordTypeBuilder& RecordTypeBuilder::Lost(const Record& record) { return Place(record, false); }

RecordTypeBuilder& RecordTypeBuilder::IndexEntry(int rin, uint16_t chunk) {
  if (rin < 1 || rin > 0xFFFF) throw std::out_of_range("index entries belong to RINs from 1");
  // Entries set here are applied after those of placed records, so they win; a second call for the
  // same RIN replaces the first.
  indexOverrides_[rin] = chunk;
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::IndexEntries(size_t count) {
  indexCount_ = count;
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::FreeExtent(uint16_t start, uint16_t count) {
  slots_.push_back(Slot{start, count});
  return *this;
}

// Both fields are kNoRecord, which CheckedEnd skips when it finds the end.
RecordTypeBuilder& RecordTypeBuilder::EmptySlot() { return FreeExtent(kNoRecord, kNoRecord); }

RecordTypeBuilder& RecordTypeBuilder::EndChunk(uint16_t chunk) {
  endChunk_ = chunk;
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::SpaceSlots(size_t count) {
  paddingSlots_ = count;
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::FreeUnclaimedChunks() {
  freeUnclaimed_ = true;
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::DataFileSize(size_t bytes, uint8_t fill) {
  dataSize_ = bytes;
  dataFill_ = fill;
  return *this;
}

RecordTypeBuilder& RecordTypeBuilder::WriteAt(size_t offset, std::initializer_list<uint8_t> bytes) {
  return WriteStringAt(offset, std::string(bytes.begin(), bytes.end()));
}

RecordTypeBuilder& RecordTypeBuilder::WriteStringAt(size_t offset, std::string_view bytes) {
  patches_.push_back(Patch{offset, std::string(bytes)});
  return *this;
}

uint16_t RecordTypeBuilder::ChunkOf(int rin) const {
  // The loop does not stop at the first match, so the last indexed record with that RIN wins, as
  // it does in the index that is written.
  uint16_t chunk = kNoRecord;
  for (const Placed& p : placed_)
    if (p.indexed && p.record.Rin() == rin) chunk = p.chunk;
  if (chunk == kNoRecord) throw std::out_of_range("no indexed record " + std::to_string(rin));
  return chunk;
}

uint16_t RecordTypeBuilder::LostChunkOf(int rin) const {
  // Unlike ChunkOf, the first lost record with that RIN is returned.
  for (const Placed& p : placed_)
    if (!p.indexed && p.record.Rin() == rin) return p.chunk;
  throw std::out_of_range("no lost record " + std::to_string(rin));
}

uint32_t RecordTypeBuilder::ChunksUsed() const {
  uint32_t end = 0;
  // The end comes from the placed records themselves, not from the cursor, so patches and the
  // file's size do not count.
  for (const Placed& p : placed_) end = std::max<uint32_t>(end, p.chunk + p.record.Footprint(chunkSize_));
  return end;
}

std::vector<uint16_t> RecordTypeBuilder::IndexEntriesWritten() const {
  int highest = 0;
  for (const Placed& p : placed_)
    if (p.indexed) highest = std::max(highest, p.record.Rin());
  if (!indexOverrides_.empty()) highest = std::max(highest, indexOverrides_.rbegin()->first);
  // Highest RIN 12 gives 128 entries and 200 gives 256; an explicit count smaller than the highest
  // RIN drops the entries beyond it, through the guard in set.
  const size_t count = indexCount_ ? *indexCount_ : std::max(kIndexUnit, RoundUp(highest, kIndexUnit));
  std::vector<uint16_t> entries(count, kNoRecord);
  auto set = [&](int rin, uint16_t chunk) {
    if (static_cast<size_t>(rin) <= count) entries[rin - 1] = chunk;
  };
  for (const Placed& p : placed_)
    if (p.indexed) set(p.record.Rin(), p.chunk);
  for (const auto& [rin, chunk] : indexOverrides_) set(rin, chunk);
  return entries;
}

std::string RecordTypeBuilder::IndexBytes() const {
  std::string out;
  for (uint16_t entry : IndexEntriesWritten()) PutU16(out, entry);
  return out;
}

std::string RecordTypeBuilder::DataBytes() const {
  std::string data(static_cast<size_t>(ChunksUsed()) * chunkSize_, '\0');
  for (const Placed& p : placed_) {
    const size_t start = static_cast<size_t>(p.chunk) * chunkSize_;
    const size_t length = static_cast<size_t>(p.record.Footprint(chunkSize_)) * chunkSize_;
    const std::string bytes = p.record.Encode(chunkSize_);
    // The whole footprint is first filled with the record's padding byte and then its encoding is
    // laid over the start, so the tail of its last chunk holds that byte; a later record
    // overwrites any earlier one it overlaps.
    data.replace(start, length, std::string(length, static_cast<char>(p.record.PaddingByte())));
    data.replace(start, bytes.size(), bytes);
  }
  // The file is padded with the fill byte to at least one kDataFileUnit, rounded up to whole
  // units, or resized to the size DataFileSize gave, which can cut placed records short.
  const size_t size = dataSize_ ? *dataSize_ : std::max(kDataFileUnit, RoundUp(data.size(), kDataFileUnit));
  data.resize(size, static_cast<char>(dataFill_));
  // Patches come last, in the order they were added, and grow the file with the fill byte when
  // they reach past its end.
  for (const Patch& patch : patches_) {
    if (data.size() < patch.offset + patch.bytes.size())
      data.resize(patch.offset + patch.bytes.size(), static_cast<char>(dataFill_));
    data.replace(patch.offset, patch.bytes.size(), patch.bytes);
  }
  return data;
}

std::vector<RecordTypeBuilder::Slot> RecordTypeBuilder::IndexedRuns(const std::string& data) const {
  std::vector<Slot> runs;
  if (omitIndex_) return runs;
  for (uint16_t entry : IndexEntriesWritten()) {
    // An entry is used only when at least six bytes of data lie at its chunk; its length is the
    // 16-bit value two bytes in.
    const size_t pos = static_cast<size_t>(entry) * chunkSize_;
    if (entry != kNoRecord && pos + 6 <= data.size())
      runs.push_back(Slot{entry, static_cast<uint16_t>(GetU16(data, pos + 2) & 0x7FFF)});
  }
  return runs;
}

std::vector<RecordTypeBuilder::Slot> RecordTypeBuilder::AllSlots(const std::string& data) const {
  std::vector<Slot> slots = slots_;
  // Without FreeUnclaimedChunks only the extents given explicitly are written.
  if (!freeUnclaimed_) return slots;
  std::vector<bool> claimed(ChunksUsed(), false);
  for (const Slot& run : IndexedRuns(data))
    for (uint32_t c = run.start; c < std::min<uint32_t>(run.start + run.count, claimed.size()); ++c) claimed[c] = true;
  // Every maximal run of chunks below ChunksUsed that no indexed run covers becomes a free extent,
  // including chunks held by lost records: with five chunks used and runs covering 0-1 and 3, the
  // extents are {2,1} and {4,1}.
  for (size_t c = 0; c < claimed.size();) {
    if (claimed[c]) {
      ++c;
      continue;
    }
    const size_t start = c;
    while (c < claimed.size() && !claimed[c]) ++c;
    slots.push_back(Slot{static_cast<uint16_t>(start), static_cast<uint16_t>(c - start)});
  }
  return slots;
}

// The end the space check finds: over the records that the index reaches
// (their Space as written, deleted mark aside) and over the free extents.
uint32_t RecordTypeBuilder::CheckedEnd(const std::string& data) const {
  uint32_t end = 0;
  for (const Slot& run : IndexedRuns(data)) end = std::max<uint32_t>(end, run.start + run.count);
  for (const Slot& s : AllSlots(data))
    if (s.start != kNoRecord) end = std::max<uint32_t>(end, s.start + s.count);
  return end;
}

uint16_t RecordTypeBuilder::SpaceEndChunk() const {
  if (endChunk_) return *endChunk_;
  // When the data file is left out, the end is found from an empty buffer, so only the free
  // extents count; it is capped at 0xFFFF to fit its 16-bit field.
  return static_cast<uint16_t>(std::min<uint32_t>(CheckedEnd(omitData_ ? std::string() : DataBytes()), 0xFFFF));
}

std::string RecordTypeBuilder::SpaceBytes() const {
  const std::vector<Slot> slots = AllSlots(omitData_ ? std::string() : DataBytes());
  std::string out;
  // The file is laid out as the end chunk, then 0xFFFF, then a start and count pair for each
  // extent.
  PutU16(out, SpaceEndChunk());
  PutU16(out, 0xFFFF);
  for (const Slot& s : slots) {
    PutU16(out, s.start);
    PutU16(out, s.count);
  }
  // Filler slots of four 0xFF bytes are added until there are paddingSlots_ slots in all; one
  // extent with SpaceSlots(3) gets two.
  for (size_t n = slots.size(); n < paddingSlots_; ++n) PutU32(out, 0xFFFFFFFF);
  return out;
}

void RecordTypeBuilder::WriteIn(const std::filesystem::path& folder) const {
  // An omitted file is removed instead of written, so building over an existing folder does not
  // leave a stale copy behind.
  WriteOrRemove(folder / (name_ + ".ind"), omitIndex_, omitIndex_ ? std::string() : IndexBytes());
  WriteOrRemove(folder / (name_ + ".dat"), omitData_, omitData_ ? std::string() : DataBytes());
  WriteOrRemove(folder / (name_ + ".spc"), omitSpace_, omitSpace_ ? std::string() : SpaceBytes());
}

DatabaseBuilder::DatabaseBuilder(std::string folderName) : folderName_(std::move(folderName)) {
  const int sizeType = SizeTypeOfFolder(folderName_);
  // A folder name that matches no size type gets the chunk size of the first size type.
  chunkSize_ = sizeType < 0 ? kSizeTypes[0].chunkSize : kSizeTypes[sizeType].chunkSize;
}

DatabaseBuilder& DatabaseBuilder::Ged(std::string bytes) {
  ged_ = std::move(bytes);
  return *this;
}

DatabaseBuilder& DatabaseBuilder::NoGed() {
  ged_.reset();
  return *this;
}

DatabaseBuilder& DatabaseBuilder::NoListsFile() {
  listsFile_ = false;
  return *this;
}

DatabaseBuilder& DatabaseBuilder::File(const std::string& name, std::string bytes) {
  files_.emplace_back(name, std::move(bytes));
  return *this;
}

DatabaseBuilder& DatabaseBuilder::ChunkSize(int chunkSize) {
  chunkSize_ = chunkSize;
  // Types already created follow the new chunk size too, and types added later take it from
  // chunkSize_.
  for (auto& type : types_) type->SetChunkSize(chunkSize);
  return *this;
}

RecordTypeBuilder& DatabaseBuilder::Type(const std::string& name) {
  // A name already in use returns the same builder, so repeated calls add to one type; unique_ptr
  // keeps references returned earlier valid as the list grows.
  for (auto& type : types_)
    if (type->Name() == name) return *type;
  types_.push_back(std::make_unique<RecordTypeBuilder>(name, chunkSize_));
  return *types_.back();
}

std::filesystem::path DatabaseBuilder::Write(const std::filesystem::path& parent) const {
  const std::filesystem::path folder = parent / folderName_;
  std::filesystem::create_directories(folder);
  WriteOrRemove(folder / "control.ged", !ged_, ged_.value_or(std::string()));
  // lists.dat is written empty unless NoListsFile was called.
  WriteOrRemove(folder / "lists.dat", !listsFile_, std::string());
  // Extra files are written before the type files, so a type's own file replaces an extra file of
  // the same name.
  for (const auto& [name, bytes] : files_) WriteFileBytes(folder / name, bytes);
  for (const auto& type : types_) type->WriteIn(folder);
  return folder;
}

}  // namespace rav::test
