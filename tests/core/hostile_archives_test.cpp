// Archives damaged or made to mislead, restored into a database: each is
// refused with what is wrong, and not a byte of the database changes.
#include <gtest/gtest.h>
#include <zip.h>

#include <functional>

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

}  // namespace
}  // namespace rav::test
