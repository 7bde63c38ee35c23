// The writing commands on damaged databases, run as a user runs them: each
// ravkit-cli run must end by itself with one JSON report and a documented
// exit status, touch nothing outside the database folder, change the folder
// only as its outcome says, and leave it byte-identical when it fails.
// Damage is seeded, so a failure repeats; RAVKIT_FUZZ_SEEDS=N runs the
// seeds 1 to N instead of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "records/rows.h"
#include "support/cli_run.h"
#include "support/folder_snapshot.h"
#include "support/fuzz_database.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

const char* const kDbName = "fuzz.tav";
const char* const kUndoFolder = "rvk$undo/";
// Far beyond any run on these small databases: a run still going then hangs.
const std::chrono::seconds kHangAfter(120);

// The seeds to run: Table, or those that RAVKIT_FUZZ_SEEDS names ("N" for
// 1 to N, "FIRST-LAST" for a range).
std::vector<unsigned> Seeds(std::vector<unsigned> table) {
  const char* wanted = std::getenv("RAVKIT_FUZZ_SEEDS");
  if (!wanted) return table;
  char* rest = nullptr;
  unsigned first = 1, last = std::strtoul(wanted, &rest, 10);
  if (*rest == '-') {
    first = last;
    last = std::strtoul(rest + 1, nullptr, 10);
  }
  std::vector<unsigned> seeds;
  for (unsigned seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

// The exit statuses each command's help documents.
std::set<int> DocumentedStatuses(const std::string& command) {
  if (command == "backup" || command == "check") return {0, 1, 2, 3};
  return {0, 2, 3};
}

// The exit statuses whose report says "ok": the check's means it ran to
// its end, the back-up's that the archive was written.
bool OkStatus(const std::string& command, int status) {
  if (command == "check") return status <= 2;
  if (command == "backup") return status <= 1;
  return status == 0;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The entries of Shot below Prefix, with the prefix taken off.
Snapshot Below(const Snapshot& shot, const std::string& prefix) {
  Snapshot inner;
  for (const auto& [path, bytes] : shot)
    if (StartsWith(path, prefix) && path != prefix) inner[path.substr(prefix.size())] = bytes;
  return inner;
}

Snapshot Without(Snapshot shot, const std::string& prefix) {
  std::erase_if(shot, [&](const auto& entry) { return StartsWith(entry.first, prefix); });
  return shot;
}

std::string Listed(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += " " + path;
  return text;
}

// How often each command ended with each exit status, printed after a run
// so that a long run shows what it reached.
using Tally = std::map<std::string, std::map<int, int>>;

std::string TallyText(const Tally& tally) {
  std::string text;
  for (const auto& [command, statuses] : tally) {
    text += command + ":";
    for (const auto& [status, count] : statuses)
      text += " exit " + std::to_string(status) + " x" + std::to_string(count);
    text += "\n";
  }
  return text;
}

// A damaged database in a parent folder, beside a sentinel file, a sibling
// folder, a backup folder and a folder for resized copies.
class Scene {
 public:
  Scene(const fs::path& original, unsigned seed, Tally& tally) : random_(seed), tally_(tally) {
    db_ = MutatedCopy(original, tmp_ / "scene", seed);
    parent_ = db_.parent_path();
    WriteFileBytes(parent_ / "sentinel.txt", "keep me\n");
    fs::create_directories(parent_ / "sibling.tav");
    WriteFileBytes(parent_ / "sibling.tav" / "control.ged", "0 HEAD\n");
    fs::create_directories(parent_ / "backups");
    fs::create_directories(parent_ / "resized");
  }

  const fs::path& Db() const { return db_; }
  fs::path Backups() const { return parent_ / "backups"; }
  fs::path Resized() const { return parent_ / "resized"; }
  std::mt19937& Random() { return random_; }

  Snapshot Folder() const { return FolderSnapshot(db_); }
  // Everything beside the database folder, but what lies below Output.
  Snapshot Outside(const std::string& output) const {
    const Snapshot beside = Without(FolderSnapshot(parent_), std::string(kDbName) + "/");
    return output.empty() ? beside : Without(beside, output);
  }

  // Runs a command with --json ("DB" stands for the database folder) and
  // checks what every run owes: an end, one report, a documented status,
  // and nothing changed outside the database folder but below Output.
  CliOutcome Run(std::vector<std::string> args, const std::string& output = "") {
    const Snapshot before = Outside(output);
    std::vector<std::string> line;
    for (const std::string& arg : args) line.push_back(arg == "DB" ? db_.string() : arg);
    line.push_back("--json");
    const CliOutcome run = RunProgram(RAVKIT_CLI_PATH, line, kHangAfter);
    ++tally_[args[0]][run.status];
    const std::string what = Listed(args);
    EXPECT_FALSE(run.hung) << what << ": still running after " << kHangAfter.count() << " s";
    EXPECT_TRUE(DocumentedStatuses(args[0]).count(run.status)) << what << ": exit " << run.status << "\n" << run.err;
    nlohmann::json report;
    try {
      report = nlohmann::json::parse(run.out);
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << what << ": no single JSON object: " << e.what() << "\n" << run.out;
    }
    EXPECT_TRUE(report.is_object() && report.contains("ok") && report["messages"].is_array()) << what << run.out;
    if (report.contains("ok")) {
      EXPECT_EQ(report["ok"].get<bool>(), OkStatus(args[0], run.status)) << what;
    }
    const std::vector<std::string> outside = Differences(before, Outside(output));
    EXPECT_TRUE(outside.empty()) << what << " changed outside the database folder:" << Listed(outside);
    return run;
  }

 private:
  TempFolder tmp_;
  fs::path db_, parent_;
  std::mt19937 random_;
  Tally& tally_;
};

// The paths where two snapshots of the database folder differ, the undo
// journal left out: a repair or a restore records itself there.
std::vector<std::string> ChangedBesidesJournal(const Snapshot& before, const Snapshot& after) {
  return Differences(Without(before, kUndoFolder), Without(after, kUndoFolder));
}

// A failed or refused command leaves the folder as it found it.
void ExpectUnchanged(const Snapshot& before, const Snapshot& after, const std::string& what) {
  const std::vector<std::string> changed = Differences(before, after);
  EXPECT_TRUE(changed.empty()) << what << " failed but changed:" << Listed(changed);
}

// Bytes with the little-endian 16-bit entry at Index set to Value.
std::string WithEntry(std::string bytes, size_t index, uint16_t value) {
  bytes[index * 2] = static_cast<char>(value & 0xFF);
  bytes[index * 2 + 1] = static_cast<char>(value >> 8);
  return bytes;
}

nlohmann::json CheckReport(Scene& scene) {
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"check", "DB", "--expert", "--all"});
  ExpectUnchanged(before, scene.Folder(), "check");
  try {
    return nlohmann::json::parse(run.out);
  } catch (const nlohmann::json::exception&) {
    return {};
  }
}

bool IsFaultyRecordRow(const nlohmann::json& row) {
  const std::string status = row.value("status", "");
  return row.value("key", int64_t{-9}) >= kKeyMissing && status != "OK" && status != "spare" && status != "deleted" &&
         status.find("warning") == std::string::npos;
}

// Erases RIN of Type and checks that only its index entry changed.
void EraseAndCheck(Scene& scene, const std::string& type, int rin) {
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"erase", "DB", type, std::to_string(rin), "--yes"});
  const Snapshot after = scene.Folder();
  const std::string what = "erase " + type + " " + std::to_string(rin);
  if (run.status != 0) return ExpectUnchanged(before, after, what);
  EXPECT_EQ(ChangedBesidesJournal(before, after), std::vector<std::string>{type + ".ind"}) << what;
  const std::string& index = before.at(type + ".ind");
  ASSERT_GE(index.size(), static_cast<size_t>(rin) * 2) << what;
  EXPECT_EQ(after.at(type + ".ind"), WithEntry(index, rin - 1, 0xFFFF)) << what;
}

// Erases a random RIN, then the RINs the check calls faulty (the first
// dozen: an index grown with junk has hundreds), as a user clears a
// database's errors before a reorganisation.
void RepairByErasing(Scene& scene) {
  const char* type = scene.Random()() % 2 ? "Person" : "Place";
  EraseAndCheck(scene, type, 1 + static_cast<int>(scene.Random()() % 34));
  const nlohmann::json report = CheckReport(scene);
  if (!report.contains("record_types")) return;
  int erased = 0;
  for (const nlohmann::json& t : report["record_types"])
    for (const nlohmann::json& row : t.value("rows", nlohmann::json::array())) {
      const int rin = std::atoi(row.value("caption", "").c_str());
      if (IsFaultyRecordRow(row) && rin > 0 && erased++ < 12) EraseAndCheck(scene, t["name"], rin);
    }
}

// Points a RIN at a spare copy the check found, or at a random position,
// and checks that only its index entry and the copy's deleted mark changed.
void UseSpareAndCheck(Scene& scene) {
  const nlohmann::json report = CheckReport(scene);
  std::string type = "Person";
  int64_t at = 16 * static_cast<int64_t>(scene.Random()() % 120);
  int rin = 0;
  if (report.contains("record_types"))
    for (const nlohmann::json& t : report["record_types"])
      for (const nlohmann::json& row : t.value("rows", nlohmann::json::array()))
        if (row.value("status", "") == "spare" && scene.Random()() % 2 == 0) {
          type = t["name"];
          at = row["key"];
          rin = std::atoi(row["caption"].get<std::string>().c_str());
        }
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"use-spare", "DB", type, "--at", std::to_string(at), "--yes"});
  const Snapshot after = scene.Folder();
  const std::string what = "use-spare " + type + " --at " + std::to_string(at);
  if (run.status != 0) return ExpectUnchanged(before, after, what);
  ASSERT_GT(rin, 0) << what << " used no spare copy the check listed";
  for (const std::string& path : ChangedBesidesJournal(before, after))
    EXPECT_TRUE(path == type + ".ind" || path == type + ".dat") << what << " changed " << path;
  EXPECT_EQ(after.at(type + ".ind"), WithEntry(before.at(type + ".ind"), rin - 1, static_cast<uint16_t>(at / 16)))
      << what;
  std::string data = before.at(type + ".dat");
  data[at + 3] = static_cast<char>(data[at + 3] & 0x7F);
  EXPECT_EQ(after.at(type + ".dat"), data) << what;
}

// Reorganises; a reorganisation keeps every file it replaced, and putting
// the previous version back gives the folder as it was.
void ReorganiseAndCheck(Scene& scene) {
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"reorganise", "DB"});
  const Snapshot after = scene.Folder();
  if (run.status == 3) return ExpectUnchanged(before, after, "reorganise");
  const Snapshot kept = Below(after, "rvk$bk/");
  for (const auto& [name, bytes] : kept) {
    if (name == "flag") continue;
    EXPECT_EQ(bytes, before.count(name) ? before.at(name) : "?") << "rvk$bk/" << name;
  }
  // A record type without a space file gets one: there is nothing to keep.
  for (const std::string& path : Differences(before, after)) {
    const bool replaced = before.count(path) && kept.count(path);
    const bool made = !before.count(path) && fs::path(path).extension() == ".spc";
    EXPECT_TRUE(replaced || made || StartsWith(path, "rvk$bk/"))
        << "reorganise changed " << path << " without keeping it";
  }
  if (run.status != 0) return;
  const CliOutcome restore = scene.Run({"previous", "DB", "--restore"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  const std::vector<std::string> changed = Differences(before, scene.Folder());
  EXPECT_TRUE(changed.empty()) << "the previous version did not give back:" << Listed(changed);
}

const char* const kSizeExtensions[] = {".tvg", ".tvh", ".tvj", ".tvm"};

// Resizes into a folder of its own; the database itself never changes.
void ResizeAndCheck(Scene& scene) {
  const std::string ext = kSizeExtensions[scene.Random()() % 4];
  fs::remove_all(scene.Resized());
  fs::create_directories(scene.Resized());
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"resize", "DB", "--to", ext, "--dir", scene.Resized().string()}, "resized/");
  ExpectUnchanged(before, scene.Folder(), "resize");
  const fs::path made = scene.Resized() / ("fuzz" + ext);
  if (run.status == 3) {
    EXPECT_TRUE(fs::is_empty(scene.Resized())) << "a refused resize made a folder";
    return;
  }
  if (run.status != 0) return;
  const Snapshot copy = FolderSnapshot(made);
  EXPECT_EQ(copy.at("control.ged"), before.at("control.ged"));
  const CliOutcome check = scene.Run({"check", made.string(), "--expert"}, "resized/");
  EXPECT_LE(check.status, 1) << "the resized database has errors:\n" << check.err;
}

// The files a back-up of a folder holds (Shot): control.ged, lists.dat,
// Local.ini, and the three files of every record type with an index file.
std::set<std::string> ArchivedNames(const Snapshot& shot) {
  std::set<std::string> names = {"control.ged", "lists.dat", "Local.ini"};
  for (const auto& [path, bytes] : shot) {
    const fs::path file(path);
    if (file.has_parent_path() || file.extension() != ".ind") continue;
    for (const char* ext : {".dat", ".ind", ".spc"}) names.insert(file.stem().string() + ext);
  }
  std::erase_if(names, [&](const std::string& name) { return !shot.count(name); });
  return names;
}

// The archive's path under the fault-free mark, which the restore accepts:
// a damaged database may still be restored by a user who renames its
// archive.
fs::path FaultFreeName(const fs::path& archive) {
  std::string name = archive.filename().string();
  const size_t mark = name.rfind('(') + 7;
  if (mark < name.size() && name[mark] == 'x') name[mark] = '-';
  const fs::path renamed = archive.parent_path() / name;
  if (renamed != archive) fs::rename(archive, renamed);
  return renamed;
}

// Backs the database up; only the backup folder gains a file, the
// archive, and nothing else changes.
std::optional<fs::path> BackupAndCheck(Scene& scene) {
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"backup", "DB", "--to", scene.Backups().string()}, "backups/");
  ExpectUnchanged(before, scene.Folder(), "backup");
  const std::set<std::string> written = NamesIn(scene.Backups());
  if (run.status >= 2) {
    EXPECT_TRUE(written.empty()) << "a failed back-up left" << Listed({written.begin(), written.end()});
    return std::nullopt;
  }
  EXPECT_EQ(written.size(), 1u);
  if (written.size() != 1) return std::nullopt;
  const fs::path archive = scene.Backups() / *written.begin();
  EXPECT_EQ(run.json()["archive"], archive.string());
  EXPECT_EQ(run.json()["fault_mark"], run.status == 1 ? "x" : "-");
  return archive;
}

// Restores Archive over a database damaged since; a full restore gives back
// every archived file as it was backed up (Archived) and leaves the others.
void RestoreAndCheck(Scene& scene, const fs::path& archive, const Snapshot& archived, bool controlGedOnly) {
  const Snapshot before = scene.Folder();
  std::vector<std::string> args = {"restore", archive.string(), "DB"};
  if (controlGedOnly) args.push_back("--control-ged-only");
  const CliOutcome run = scene.Run(args);
  const Snapshot after = scene.Folder();
  const std::string what = Listed(args);
  if (run.status != 0) return ExpectUnchanged(before, after, what);
  if (controlGedOnly) {
    for (const std::string& path : ChangedBesidesJournal(before, after))
      EXPECT_TRUE(path == "control.ged" || path == "control.gbu" || path == "lists.dat") << what << " changed " << path;
    EXPECT_EQ(after.at("control.gbu"), archived.at("control.ged")) << what;
    EXPECT_EQ(after.at("lists.dat"), "") << what;
    return;
  }
  Snapshot expected = before;
  for (const std::string& name : ArchivedNames(archived)) expected[name] = archived.at(name);
  const std::vector<std::string> changed = ChangedBesidesJournal(expected, after);
  EXPECT_TRUE(changed.empty()) << what << " did not give back the archived files:" << Listed(changed);
}

// Restores a damaged copy of Archive: it is refused as a whole and nothing
// changes, or it is restored and the temporary folder is gone.
void RestoreDamagedArchiveAndCheck(Scene& scene, const fs::path& archive) {
  std::string bytes = ReadFileBytes(archive);
  std::mt19937& random = scene.Random();
  if (random() % 4 == 0) {
    bytes.resize(random() % bytes.size());
  } else {
    for (unsigned n = 1 + random() % 8; n > 0; --n) bytes[random() % bytes.size()] = static_cast<char>(random());
  }
  WriteFileBytes(archive, bytes);
  const Snapshot before = scene.Folder();
  const CliOutcome run = scene.Run({"restore", archive.string(), "DB"});
  const Snapshot after = scene.Folder();
  if (run.status != 0) return ExpectUnchanged(before, after, "restore of a damaged archive");
  for (const std::string& path : Differences(before, after))
    EXPECT_FALSE(StartsWith(path, "Temp/") || path == "Temp/") << "the restore left " << path;
}

void BackupThenRestoreAndCheck(Scene& scene) {
  const Snapshot archived = scene.Folder();
  const std::optional<fs::path> written = BackupAndCheck(scene);
  if (!written) return;
  const fs::path archive = FaultFreeName(*written);
  MutateFuzzDatabase(scene.Db(), scene.Random());
  RestoreAndCheck(scene, archive, archived, scene.Random()() % 4 == 0);
  RestoreDamagedArchiveAndCheck(scene, archive);
}

}  // namespace

class WritingFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    seedTmp_ = new TempFolder;
    original_ = FuzzSeed().Write(seedTmp_->Path());
  }
  static void TearDownTestSuite() {
    delete seedTmp_;
    seedTmp_ = nullptr;
  }
  void TearDown() override { std::cout << TallyText(tally_); }
  static inline TempFolder* seedTmp_ = nullptr;
  static inline fs::path original_;
  Tally tally_;
};

// 2, 7 and 23 reach a reorganisation (23 of a record type without its
// space file); 214 one that fails: a record cut by the end of its file.
TEST_F(WritingFuzz, RepairsThenReorganiseOnDamagedDatabases) {
  for (unsigned seed : Seeds({1, 2, 7, 23, 214})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Scene scene(original_, seed, tally_);
    UseSpareAndCheck(scene);
    RepairByErasing(scene);
    ReorganiseAndCheck(scene);
  }
}

TEST_F(WritingFuzz, ResizeOfDamagedDatabases) {
  for (unsigned seed : Seeds({2, 5, 7, 214})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Scene scene(original_, seed, tally_);
    ResizeAndCheck(scene);
    RepairByErasing(scene);
    ResizeAndCheck(scene);
  }
}

// 4 restores control.ged alone; 21 is refused it (other record types).
TEST_F(WritingFuzz, BackupAndRestoreOfDamagedDatabases) {
  for (unsigned seed : Seeds({1, 2, 4, 21})) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Scene scene(original_, seed, tally_);
    if (seed % 2 == 0) RepairByErasing(scene);
    BackupThenRestoreAndCheck(scene);
  }
}

}  // namespace rav::test
