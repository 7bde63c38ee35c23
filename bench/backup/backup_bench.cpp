// Times the back-up of a database against Info-ZIP's `zip -r -6` of the same
// folder, and the full restore of that back-up against `unzip` of it, warm
// cache, best of several runs; prints the time ratios and the size ratio.
//
//   backup-bench DATABASE_FOLDER WORK_FOLDER [RUNS]
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "platform/prompter.h"

namespace fs = std::filesystem;

namespace {

// Each run calls prepare outside the timed span, then times only work; the shortest run is
// returned. With runs of zero or less the loop never runs and 1e30 comes back.
double BestSeconds(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    // Preparation is left out of the timing, for example removing the previous zip archive so that
    // its removal is not counted.
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void Shell(const std::string& command) {
  // Any non-zero status from std::system throws, including a shell that could not start, so a
  // failed tool stops the benchmark instead of being timed.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Single quotes make the shell pass a path with spaces or other shell characters as one word.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Reads every regular file under the folder into a 1 MiB buffer and discards it, so the timed runs
// find the files already cached.
void WarmCache(const fs::path& folder) {
  std::string buffer(1 << 20, '\0');
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The last partial block makes read return false but leaves gcount above zero, so the loop
    // goes once more and stops only when a read yields nothing.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {}
  }
}

uintmax_t FolderBytes(const fs::path& folder) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: backup-bench DATABASE_FOLDER WORK_FOLDER [RUNS]\n";
    return 64;
  }
  // Absolute paths keep the `cd` in the zip command and the archive path valid whatever the
  // current folder is.
  const fs::path db = fs::absolute(argv[1]).lexically_normal();
  const fs::path work = fs::absolute(argv[2]).lexically_normal();
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string name = db.filename().string();
  // Anything left in the work folder from earlier is removed first; the whole folder is removed
  // again at the end.
  fs::remove_all(work);
  fs::create_directories(work / "ours");
  fs::create_directories(work / "zip");
  // Warming once before any timing puts the back-up and zip on equal terms.
  WarmCache(db);

  std::tm when{};
  when.tm_year = 125;
  when.tm_mday = 1;
  std::string ours;
  // ours keeps the archive path returned by the last run; the restore, the unzip and the size
  // ratio all use it.
  const double backup = BestSeconds(
      runs, [] {}, [&] { ours = rav::SaveAsZip(db.string(), (work / "ours").string(), '-', when); });
  const fs::path zipped = work / "zip" / (name + ".zip");
  // zip runs from the database's parent with the bare folder name, so the archive holds paths
  // under that name; zipped is removed before each run because zip -r would otherwise update the
  // existing archive.
  const double zip = BestSeconds(
      runs, [&] { fs::remove(zipped); },
      [&] { Shell("cd " + Quoted(db.parent_path()) + " && zip -q -r -6 " + Quoted(zipped) + " " + Quoted(name)); });

  // The restore replaces every file of a copy of the database.
  const fs::path target = work / "target" / name;
  fs::create_directories(target.parent_path());
  // The restore writes over this copy, never over the database being measured.
  fs::copy(db, target, fs::copy_options::recursive);
  rav::SilentPrompter silent;
  const double restore = BestSeconds(
      runs, [] {},
      [&] {
        // Any result other than Restored throws and ends the benchmark.
        if (rav::RestoreFromArchive(target.string(), ours, false, silent) != rav::RestoreResult::Restored)
          throw std::runtime_error("restore failed");
      });
  const fs::path unzipped = work / "unzipped";
  const double unzip = BestSeconds(
      runs, [&] { fs::remove_all(unzipped); },
      [&] { Shell("unzip -qq -o " + Quoted(ours) + " -d " + Quoted(unzipped) + " 2>/dev/null || [ $? -eq 1 ]"); });

  const double oursSize = static_cast<double>(fs::file_size(ours));
  const double zipSize = static_cast<double>(fs::file_size(zipped));
  std::cout.setf(std::ios::fixed);
  std::cout.precision(3);
  // A time ratio above 1 means the back-up or restore is slower than zip or unzip; a size ratio
  // above 1 means our archive is larger.
  std::cout << "database: " << name << ", " << FolderBytes(db) / 1e6 << " MB; best of " << runs << " runs\n"
            << "back-up: " << backup << " s   zip -r -6: " << zip << " s   time ratio: " << backup / zip << "\n"
            << "archive: " << oursSize / 1e6 << " MB   zip's: " << zipSize / 1e6
            << " MB   size ratio: " << oursSize / zipSize << "\n"
            << "restore: " << restore << " s   unzip: " << unzip << " s   time ratio: " << restore / unzip << "\n";
  fs::remove_all(work);
  return 0;
}
