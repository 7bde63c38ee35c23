// Times the full restore of archives of many tiny files, 1 000 and 10 000
// of them beside a small database, and prints the time per entry of each:
// a restore whose work grows linearly with its entries shows about the same
// figure for both, one that grows with their square ten times as much for
// the larger.
//
//   restore-entries-bench WORK_FOLDER [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "backup/restore.h"
#include "backup/zip_backup.h"
#include "platform/prompter.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A database folder oak.tav under Parent with control.ged, lists.dat and
// Count tiny notes.
fs::path MakeFolder(const fs::path& parent, int count) {
  const fs::path folder = parent / "oak.tav";
  fs::create_directories(folder);
  WriteFile(folder / "control.ged", "0 HEAD\r\n0 EOF\r\n");
  WriteFile(folder / "lists.dat", "");
  for (int i = 0; i < count; ++i) WriteFile(folder / ("note" + std::to_string(i) + ".txt"), std::to_string(i));
  return folder;
}

// The best time of Runs full restores of an archive of Count tiny files,
// each into a fresh copy of the database.
double BestRestoreSeconds(const fs::path& work, int count, int runs) {
  const fs::path source = MakeFolder(work / ("source" + std::to_string(count)), count);
  // Every file of the folder, which a back-up of the database would not
  // take: an archive from elsewhere.
  std::vector<rav::ArchiveItem> items;
  for (const auto& entry : fs::directory_iterator(source))
    items.push_back({"oak.tav\\" + entry.path().filename().string(), entry.path().string()});
  const std::string archive = (work / "many.zip").string();
  rav::WriteArchive(archive, items);
  rav::SilentPrompter silent;
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const fs::path target = MakeFolder(work / "target", 0);
    const auto start = std::chrono::steady_clock::now();
    if (rav::RestoreFromArchive(target.string(), archive, false, silent) != rav::RestoreResult::Restored)
      throw std::runtime_error("restore failed");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
    fs::remove_all(target.parent_path());
  }
  fs::remove_all(source.parent_path());
  fs::remove(archive);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: restore-entries-bench WORK_FOLDER [RUNS]\n";
    return 64;
  }
  const fs::path work = fs::absolute(argv[1]).lexically_normal();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  fs::remove_all(work);
  std::cout.setf(std::ios::fixed);
  std::cout.precision(1);
  std::cout << "full restore of tiny entries, best of " << runs << " runs\n";
  double perEntry[2] = {};
  const int counts[2] = {1000, 10000};
  for (int i = 0; i < 2; ++i) {
    const double seconds = BestRestoreSeconds(work, counts[i], runs);
    perEntry[i] = seconds / counts[i] * 1e6;
    std::cout << counts[i] << " entries: " << seconds << " s, " << perEntry[i] << " us per entry\n";
  }
  std::cout.precision(2);
  std::cout << "per-entry ratio 10 000 / 1 000: " << perEntry[1] / perEntry[0] << " (1 is linear, 10 quadratic)\n";
  fs::remove_all(work);
  return 0;
}
