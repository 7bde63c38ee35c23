#pragma once
// What the maintenance tests share: a database of three record types whose
// files a reorganisation changes, a snapshot of a folder's files to compare
// before and after, and the state that the maintenance sheet works from.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/database_open.h"
#include "app/database_state.h"
#include "support/database_builder.h"

namespace rav::test {

// Every regular file directly in Folder, by name.
inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  return files;
}

// The names of the files that differ between two snapshots, or are in one
// only: a short message where the bytes would fill the screen.
inline std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& before,
                                             const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) changed.push_back(name);
  return changed;
}

// Names of the files in Folder that a rebuild writes as temporaries.
inline std::vector<std::string> TemporariesIn(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".da$" || ext == ".in$" || ext == ".sp$") found.push_back(entry.path().filename().string());
  }
  return found;
}

// Three record types whose files are not in the reorganiser's shape: gaps,
// records out of RIN order, a deleted mark, a long index, free extents.
inline DatabaseBuilder ThreeTypes(const std::string& folderName = "oak.tav") {
  DatabaseBuilder db(folderName);
  db.Ged(GedText()
             .Record("Person", {{"Name", "text"}, {"Note", "longtext"}})
             .Record("Family", {{"Husband", "Person"}, {"Wife", "Person"}})
             .Record("Source", {{"Title", "text"}}));
  db.Type("Person")
      .Add(Record(2).Text(0, "Smith").LongText(1, std::string(40, 'n')))
      .Add(Record(1).Text(0, "Jones").AtChunk(8))
      .Add(Record(4).Text(0, "Brown").Deleted().Space(3))
      .FreeExtent(5, 3)
      .IndexEntries(300);
  db.Type("Family").Add(Record(1).Link(0, 1).Link(1, 2)).Add(Record(3).Link(0, 4).AtChunk(4)).FreeExtent(2, 2);
  db.Type("Source").Add(Record(5).Text(0, std::string(200, 's'))).IndexEntries(5);
  return db;
}

// The state that the maintenance sheet works from: definitions, size type
// and the statistics of a scan of Folder.
inline TDatabaseState ScannedState(const std::filesystem::path& folder) {
  TDatabaseState state;
  SilentPrompter quiet;
  OpenAndScan(state, folder.string(), quiet);
  return state;
}

}  // namespace rav::test
