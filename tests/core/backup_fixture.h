#pragma once
// Fixtures for the back-up tests, over the shared test support: sound
// database folders, archives built entry by entry (hostile ones included),
// folder snapshots, and running other archive tools.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "support/cli_run.h"
#include "support/database_builder.h"
#include "support/scripted_prompter.h"
#include "support/temp_folder.h"

namespace rav::test {

namespace fs = std::filesystem;

// A sound database Parent/Name with one record per record type; Tag goes
// into every record and into control.ged, so that the files of two
// databases made with different tags differ.
inline fs::path WriteDatabase(const fs::path& parent, const std::string& name, const std::vector<std::string>& types,
                              const std::string& tag = "a") {
  GedText ged;
  ged.Line("0 HEAD").Line("1 NOTE " + tag);
  for (const std::string& type : types) ged.Record(type, {{"Name", "text"}}).Line("1 SIZE 40");
  DatabaseBuilder db(name);
  db.Ged(ged);
  for (const std::string& type : types) db.Type(type).Add(Record(1).Text(0, tag + " " + type));
  return db.Write(parent);
}

// File name -> content of every plain file in Folder and below (names
// relative to Folder, "/" separated).
// The database's own files: the undo journal, which keeps what a restore
// replaced, has tests of its own.
inline std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return contents;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "rvk$undo") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) contents[fs::relative(it->path(), folder).generic_string()] = ReadFileBytes(it->path());
  }
  return contents;
}

// Exactly When: a time worked out from the clock's "now" could be a second
// off when the second turns between two readings.
inline void SetModTime(const fs::path& path, std::time_t when) {
  SystemFiles().SetModified(Utf8Path(path), FileTime{when, 0});
}

inline std::time_t ModTime(const fs::path& path) {
  return static_cast<std::time_t>(SystemFiles().Modified(Utf8Path(path)).Seconds);
}

struct ArchiveEntry {
  std::string name;
  std::string data;
  bool folder = false;
  uint32_t unixMode = 0;  // 0: leave the library's default
  bool stored = false;    // store rather than deflate
  std::time_t mtime = 0;  // 0: the library's default (now)
};

// Writes an archive exactly as listed, hostile names and modes included.
inline void BuildArchive(const fs::path& path, const std::vector<ArchiveEntry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(Utf8Path(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw std::runtime_error("cannot create " + path.string());
  for (const ArchiveEntry& entry : entries) {
    zip_int64_t index;
    if (entry.folder) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_CP437);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_CP437);
    }
    if (index < 0) throw std::runtime_error("cannot add " + entry.name + ": " + zip_strerror(archive));
    if (entry.unixMode) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    if (entry.stored) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    if (entry.mtime) zip_file_set_mtime(archive, index, entry.mtime, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error(std::string("cannot write archive: ") + zip_strerror(archive));
}

// The stored names of an archive, in order.
inline std::vector<std::string> ArchiveNames(const fs::path& path) {
  std::vector<std::string> names;
  int code = 0;
  zip_t* archive = zip_open(Utf8Path(path).c_str(), ZIP_RDONLY, &code);
  if (!archive) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    names.push_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
  zip_discard(archive);
  return names;
}

}  // namespace rav::test
