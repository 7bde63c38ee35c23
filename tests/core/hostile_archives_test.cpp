// Archives damaged or made to mislead, restored into a database: each is
// refused with what is wrong, and not a byte of the database changes.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <system_error>

#include "backup/restore.h"
#include "backup_fixture.h"
#include "platform/errors.h"

namespace rav::test {
namespace {

const std::vector<ArchiveEntry> kSound = {{"oak.tav\\control.ged", "0 HEAD\r\n0 EOF\r\n"},
                                          {"oak.tav\\Person.dat", std::string(300, 'p'), false, 0, true},
                                          {"oak.tav\\Person.daX", "second"}};

std::string Bytes(const std::vector<ArchiveEntry>& entries, const fs::path& scratch) {
  BuildArchive(scratch, entries);
  return ReadFileBytes(scratch);
}

void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to) {
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
    bytes.replace(at, from.size(), to);
}

// An archive whose one entry is encrypted with a password the restore never has.
std::string Encrypted(const fs::path& scratch) {
  int code = 0;
  zip_t* archive = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  const std::string data = "0 HEAD\r\n0 EOF\r\n";
  zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
  const zip_int64_t index = zip_file_add(archive, "oak.tav\\control.ged", source, 0);
  zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "secret");
  zip_close(archive);
  return ReadFileBytes(scratch);
}

// Little-endian fields of ZIP records, appended in order.
class ZipRecord {
 public:
  ZipRecord& U16(uint64_t value) { return Put(value, 2); }
  ZipRecord& U32(uint64_t value) { return Put(value, 4); }
  ZipRecord& U64(uint64_t value) { return Put(value, 8); }
  ZipRecord& Text(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  ZipRecord& Put(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string bytes_;
};

struct Zip64Entry {
  std::string name;
  std::string data;
  uint64_t declared;  // the size its headers give, true or not
};

// A stored archive in the form tools write beyond 4 GB: every size and
// offset only in the zip64 extra fields, and a zip64 end record. Built by
// hand, as the archive library writes that form only for archives that
// large.
std::string Zip64Archive(const std::vector<Zip64Entry>& entries) {
  constexpr uint64_t kInZip64 = 0xFFFFFFFF;
  constexpr uint16_t kVersion = 45, kDosTime = 0x4800, kDosDate = 0x5A21;
  ZipRecord out, central;
  for (const Zip64Entry& entry : entries) {
    const uint64_t offset = out.Size();
    const uint64_t crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size());
    out.Text("PK\x03\x04").U16(kVersion).U16(0).U16(0).U16(kDosTime).U16(kDosDate).U32(crc);
    out.U32(kInZip64).U32(kInZip64).U16(entry.name.size()).U16(20).Text(entry.name);
    out.U16(1).U16(16).U64(entry.declared).U64(entry.declared).Text(entry.data);
    central.Text("PK\x01\x02").U16(kVersion).U16(kVersion).U16(0).U16(0).U16(kDosTime).U16(kDosDate).U32(crc);
    central.U32(kInZip64).U32(kInZip64).U16(entry.name.size()).U16(28).U16(0).U16(0).U16(0).U32(0).U32(kInZip64);
    central.Text(entry.name).U16(1).U16(24).U64(entry.declared).U64(entry.declared).U64(offset);
  }
  const uint64_t centralAt = out.Size(), count = entries.size();
  out.Text(central.Bytes());
  const uint64_t endAt = out.Size();
  out.Text("PK\x06\x06").U64(44).U16(kVersion).U16(kVersion).U32(0).U32(0).U64(count).U64(count);
  out.U64(central.Size()).U64(centralAt);
  out.Text("PK\x06\x07").U32(0).U64(endAt).U32(1);
  out.Text("PK\x05\x06").U16(0).U16(0).U16(0xFFFF).U16(0xFFFF).U32(kInZip64).U32(kInZip64).U16(0);
  return out.Bytes();
}

// The files of a sound database Tag, for an archive of its folder: stored
// name -> bytes.
std::vector<std::pair<std::string, std::string>> DatabaseEntries(const fs::path& scratch, const std::string& tag) {
  const fs::path folder = WriteDatabase(scratch, "oak.tav", {"Person", "Family"}, tag);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [name, bytes] : FolderContents(folder)) entries.emplace_back("oak.tav\\" + name, bytes);
  return entries;
}

// Whatever Person.dat's headers say, its data is the sound database's.
std::string Zip64WithPersonDeclared(const fs::path& scratch, int64_t change) {
  std::vector<Zip64Entry> entries;
  for (const auto& [name, bytes] : DatabaseEntries(scratch, "new"))
    entries.push_back({name, bytes, bytes.size() + (name.ends_with("Person.dat") ? change : 0)});
  return Zip64Archive(entries);
}

TEST(HostileArchives, EachIsRefusedAndTheDatabaseIsUntouched) {
  struct Case {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // the archive's bytes
  };
  const std::vector<Case> cases = {
      {"empty: no entry at all", [](const fs::path&) { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }},
      {"truncated",
       [](const fs::path& s) {
         const std::string b = Bytes(kSound, s);
         return b.substr(0, b.size() / 2);
       }},
      {"central directory damaged",
       [](const fs::path& s) {
         std::string b = Bytes(kSound, s);
         ReplaceAll(b, std::string("PK\x01\x02", 4), std::string("PK\x09\x09", 4));
         return b;
       }},
      {"CRC mismatch",
       [](const fs::path& s) {
         std::string b = Bytes(kSound, s);
         b[b.find(std::string(10, 'p')) + 5] = 'q';
         return b;
       }},
      {"one name twice",
       [](const fs::path& s) {
         std::string b = Bytes(kSound, s);
         ReplaceAll(b, "Person.daX", "Person.dat");
         return b;
       }},
      {"encrypted", [](const fs::path& s) { return Encrypted(s); }},
      {"a link",
       [](const fs::path& s) {
         return Bytes({kSound[0], {"oak.tav\\Person.dat", "/etc/passwd", false, S_IFLNK | 0777}}, s);
       }},
      {"climbs out",
       [](const fs::path& s) {
         return Bytes({kSound[0], {"oak.tav\\..\\..\\evil", "x"}}, s);
       }},
      {"absolute",
       [](const fs::path& s) {
         return Bytes({kSound[0], {"/tmp/evil", "x"}}, s);
       }},
      {"drive letter",
       [](const fs::path& s) {
         return Bytes({kSound[0], {"C:\\evil", "x"}}, s);
       }},
      {"zip64 declaring a file beyond 4 GB",
       [](const fs::path& s) { return Zip64WithPersonDeclared(s.parent_path() / "src", 1LL << 32); }},
      {"zip64 declaring less than it holds",
       [](const fs::path& s) { return Zip64WithPersonDeclared(s.parent_path() / "src", -8); }},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person"}, "old");
    const auto before = FolderContents(db);
    const fs::path archive = tmp / "hostile.zip";
    WriteFileBytes(archive, c.make(tmp / "scratch.zip"));
    ScriptedPrompter prompter;
    std::string said;
    RestoreResult result = RestoreResult::Restored;
    try {
      result = RestoreFromArchive(db.string(), archive.string(), false, prompter);
      said = prompter.Transcript();
    } catch (const InOutError& e) {
      result = RestoreResult::Failed;
      said = e.what();
    }
    EXPECT_NE(result, RestoreResult::Restored) << c.what;
    EXPECT_FALSE(said.empty()) << c.what;
    EXPECT_EQ(FolderContents(db), before) << c.what << ": " << said;
    EXPECT_FALSE(fs::exists(db / "Temp")) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/evil")) << c.what;
  }
}

// Ten thousand flushes take a fraction of the time in memory, where the
// system offers it.
fs::path MemoryOrTemporaryFolder() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// Archives at the edges of what the format allows, yet sound: each is
// restored whole, and the database then holds exactly the archive's files.
TEST(HostileArchives, SoundArchivesAtTheFormatsEdgesAreRestoredWhole) {
  struct Case {
    const char* what;
    // The archive's bytes, given the archived database's stored names and bytes.
    std::function<std::string(std::vector<std::pair<std::string, std::string>>&, const fs::path&)> make;
  };
  const std::vector<Case> cases = {
      {"zip64",
       [](auto& entries, const fs::path&) {
         std::vector<Zip64Entry> zip64;
         for (const auto& [name, bytes] : entries) zip64.push_back({name, bytes, bytes.size()});
         return Zip64Archive(zip64);
       }},
      {"10 000 tiny entries",
       [](auto& entries, const fs::path& s) {
         for (int i = 0; i < 10000; ++i)
           entries.emplace_back("oak.tav\\note" + std::to_string(i) + ".txt", std::to_string(i));
         std::vector<ArchiveEntry> all;
         for (const auto& [name, bytes] : entries) all.push_back({name, bytes});
         return Bytes(all, s);
       }},
  };
  for (const Case& c : cases) {
    TempFolder tmp(MemoryOrTemporaryFolder());
    const fs::path db = WriteDatabase(tmp.Path(), "oak.tav", {"Person", "Family"}, "old");
    auto entries = DatabaseEntries(tmp / "src", "new");
    const fs::path archive = tmp / "edge.zip";
    WriteFileBytes(archive, c.make(entries, tmp / "scratch.zip"));
    ScriptedPrompter prompter;
    ASSERT_EQ(RestoreFromArchive(db.string(), archive.string(), false, prompter), RestoreResult::Restored)
        << c.what << ": " << prompter.Transcript();
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : entries) expected[name.substr(std::string("oak.tav\\").size())] = bytes;
    EXPECT_EQ(FolderContents(db), expected) << c.what;
    EXPECT_FALSE(fs::exists(db / "Temp")) << c.what;
  }
}

}  // namespace
}  // namespace rav::test
