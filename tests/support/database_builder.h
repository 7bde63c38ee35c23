#pragma once
// Writes a database folder from a short description, so that a test states
// its fixture in a few lines:
//
//   TempFolder tmp;
//   DatabaseBuilder db("oak.tav");                       // chunk size 16
//   db.Ged(GedText().Record("Person", {{"Name", "text"}, {"Born", "date"}}));
//   db.Type("Person")
//       .Add(Record(1).Text(0, "Smith"))
//       .Add(Record(2).Text(0, "Jones").OwnRin(7))      // a header fault
//       .Lost(Record(9).Text(0, "old").Deleted())        // bytes with no index entry
//       .FreeUnclaimedChunks();                          // ... lying in free space
//   std::filesystem::path folder = db.Write(tmp.Path());  // tmp/oak.tav
//
// Left alone, every record type comes out sound, in the shape the
// reorganiser writes: records packed from chunk 0 in the order they were
// added, each with the smallest Space that holds it and 0x00 after its
// fields; the data file filled with 0xFF to a multiple of 8064 bytes; the
// index a multiple of 128 entries; the space file a header (EndChunk =
// the end the checks will find, Reserved 0xFFFF) and 63 empty slots.
// Every knob below breaks one of those rules on purpose; holes (AtChunk)
// and lost records leave chunks that nothing claims unless
// FreeUnclaimedChunks makes them free extents.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ged_text.h"
#include "support/record_bytes.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace rav::test {

inline constexpr uint16_t kNoRecord = 0xFFFF;
inline constexpr size_t kDataFileUnit = 8064;

// The files of one record type.
class RecordTypeBuilder {
 public:
  RecordTypeBuilder(std::string name, int chunkSize) : name_(std::move(name)), chunkSize_(chunkSize) {}

  // A record with an index entry. Records are placed in the order added,
  // each after the one before (or at its AtChunk); adding a RIN twice points
  // the index at the later copy.
  RecordTypeBuilder& Add(const Record& record);
  // A record's bytes with no index entry: a spare copy or a deleted record.
  RecordTypeBuilder& Lost(const Record& record);

  // Index file: set one entry (NoRecord, a chunk beyond the data file ...).
  RecordTypeBuilder& IndexEntry(int rin, uint16_t chunk);
  // The number of entries (0 = a zero-byte file); extra entries are NoRecord.
  RecordTypeBuilder& IndexEntries(size_t count);

  // Space file: free extents and empty slots, in the order given, after the header.
  RecordTypeBuilder& FreeExtent(uint16_t start, uint16_t count);
  RecordTypeBuilder& EmptySlot();
  RecordTypeBuilder& EndChunk(uint16_t chunk);
  // Pad the space file with empty slots up to Count slots (63 by default).
  RecordTypeBuilder& SpaceSlots(size_t count);
  // The header and the stated extents only, no padding slots.
  RecordTypeBuilder& SpaceHeaderOnly() { return SpaceSlots(0); }
  // Free extents, after the stated ones, for every run of chunks that no
  // indexed record claims below the end of the placed records: holes and
  // lost records then lie in free space, as the main application leaves them.
  RecordTypeBuilder& FreeUnclaimedChunks();

  // Data file: cut or fill it to exactly Bytes bytes.
  RecordTypeBuilder& DataFileSize(size_t bytes, uint8_t fill = 0xFF);
  // Bytes written over the data file at Offset, last of all (may grow it).
  RecordTypeBuilder& WriteAt(size_t offset, std::initializer_list<uint8_t> bytes);
  RecordTypeBuilder& WriteStringAt(size_t offset, std::string_view bytes);

  RecordTypeBuilder& NoIndexFile() { return Omit(omitIndex_); }
  RecordTypeBuilder& NoDataFile() { return Omit(omitData_); }
  RecordTypeBuilder& NoSpaceFile() { return Omit(omitSpace_); }

  // Where things went, for the test's expectations.
  const std::string& Name() const { return name_; }
  int ChunkSize() const { return chunkSize_; }
  uint16_t ChunkOf(int rin) const;  // of the indexed copy
  uint32_t PositionOf(int rin) const { return ChunkOf(rin) * static_cast<uint32_t>(chunkSize_); }
  uint16_t LostChunkOf(int rin) const;  // of the first lost copy
  uint32_t LostPositionOf(int rin) const { return LostChunkOf(rin) * static_cast<uint32_t>(chunkSize_); }
  // Chunks taken by the placed records (one past the highest).
  uint32_t ChunksUsed() const;

  // The three files' bytes.
  std::string IndexBytes() const;
  std::string DataBytes() const;
  std::string SpaceBytes() const;
  // The EndChunk written: the stated one or the end that the checks find.
  uint16_t SpaceEndChunk() const;

  void WriteIn(const std::filesystem::path& folder) const;
  void SetChunkSize(int chunkSize) { chunkSize_ = chunkSize; }

 private:
  struct Placed {
    Record record;
    bool indexed;
    uint16_t chunk;
  };
  struct Patch {
    size_t offset;
    std::string bytes;
  };
  struct Slot {
    uint16_t start;
    uint16_t count;
  };

  RecordTypeBuilder& Omit(bool& flag) {
    flag = true;
    return *this;
  }
  RecordTypeBuilder& Place(const Record& record, bool indexed);
  std::vector<uint16_t> IndexEntriesWritten() const;
  // Start chunk and Space of every record the index reaches in Data.
  std::vector<Slot> IndexedRuns(const std::string& data) const;
  std::vector<Slot> AllSlots(const std::string& data) const;
  uint32_t CheckedEnd(const std::string& data) const;

  std::string name_;
  int chunkSize_;
  std::vector<Placed> placed_;
  uint32_t cursor_ = 0;
  std::map<int, uint16_t> indexOverrides_;
  std::optional<size_t> indexCount_;
  std::vector<Slot> slots_;
  std::optional<uint16_t> endChunk_;
  size_t paddingSlots_ = 63;
  bool freeUnclaimed_ = false;
  std::optional<size_t> dataSize_;
  uint8_t dataFill_ = 0xFF;
  std::vector<Patch> patches_;
  bool omitIndex_ = false;
  bool omitData_ = false;
  bool omitSpace_ = false;
};

// A database folder: control.ged, lists.dat and the files of each record type.
class DatabaseBuilder {
 public:
  // FolderName carries the size-type extension ("oak.tav"), which fixes the
  // chunk size; a name without one gets chunk size 16.
  explicit DatabaseBuilder(std::string folderName = "test.tav");

  // control.ged as raw bytes (see CrLf), or from a GedText.
  DatabaseBuilder& Ged(std::string bytes);
  DatabaseBuilder& Ged(const GedText& ged) { return Ged(ged.Text()); }
  DatabaseBuilder& NoGed();
  DatabaseBuilder& NoListsFile();
  // Any other file in the folder (Local.ini, leftovers ...).
  DatabaseBuilder& File(const std::string& name, std::string bytes);
  // Files of another chunk size than the extension says (a wrong size type).
  DatabaseBuilder& ChunkSize(int chunkSize);

  // The record type of that name, made on first use; written in that order.
  RecordTypeBuilder& Type(const std::string& name);

  const std::string& FolderName() const { return folderName_; }
  int ChunkSize() const { return chunkSize_; }

  // Writes Parent/FolderName (made if needed) and yields its path. Files
  // described as absent are removed if they are there.
  std::filesystem::path Write(const std::filesystem::path& parent) const;

 private:
  std::string folderName_;
  int chunkSize_;
  std::optional<std::string> ged_;
  bool listsFile_ = true;
  std::vector<std::pair<std::string, std::string>> files_;
  std::vector<std::unique_ptr<RecordTypeBuilder>> types_;
};

}  // namespace rav::test
