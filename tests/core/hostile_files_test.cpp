// Database files that are no plain files: a FIFO would make every reader
// wait for a writer that never comes, a device would be read without end.
// Each is refused with its name, and no command waits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "maintenance_fixture.h"
#include "support/cli_run.h"

namespace rav::test {
namespace {

namespace fs = std::filesystem;

enum class Stand { Fifo, DevZero };

struct Case {
  const char* file;
  Stand stand;
  std::vector<std::string> command;  // "DB" stands for the folder, "BACKUPS" for a backup folder
  int status;
};

TEST(HostileFiles, NoPlainFileIsRefusedByNameAndNothingWaits) {
  const std::vector<Case> cases = {
      {"control.ged", Stand::Fifo, {"check", "DB"}, 3},
      {"control.ged", Stand::DevZero, {"check", "DB"}, 3},
      {"control.ged", Stand::Fifo, {"reorganise", "DB"}, 3},
      {"control.ged", Stand::DevZero, {"previous", "DB", "--purge"}, 3},
      {"Person.dat", Stand::Fifo, {"check", "DB"}, 2},
      {"Person.ind", Stand::Fifo, {"check", "DB"}, 2},
      {"Person.spc", Stand::Fifo, {"check", "DB", "--expert"}, 1},
      {"Person.dat", Stand::DevZero, {"check", "DB"}, 2},
      {"Person.ind", Stand::Fifo, {"show", "DB", "Person", "1"}, 2},
      {"Person.dat", Stand::Fifo, {"erase", "DB", "Person", "1", "--yes"}, 2},
      {"Person.dat", Stand::Fifo, {"reorganise", "DB"}, 3},
      {"lists.dat", Stand::Fifo, {"backup", "DB", "--to", "BACKUPS"}, 2},
      {"lists.dat", Stand::DevZero, {"backup", "DB", "--to", "BACKUPS"}, 2},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    DatabaseBuilder db("oak.tav");
    db.Ged(GedText().Record("Person", {{"Name", "text"}}));
    db.Type("Person").Add(Record(1).Text(0, "Jones"));
    const fs::path folder = db.Write(tmp.Path());
    fs::create_directory(tmp / "backups");
    const fs::path target = folder / c.file;
    fs::remove(target);
    if (c.stand == Stand::Fifo)
      ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
    else
      fs::create_symlink("/dev/zero", target);

    std::vector<std::string> args;
    for (const std::string& a : c.command)
      args.push_back(a == "DB" ? folder.string() : a == "BACKUPS" ? (tmp / "backups").string() : a);
    const CliOutcome run = RunProgram(RAVKIT_CLI_PATH, args, std::chrono::seconds(20));
    const std::string what = std::string(c.file) + " " + c.command[0];
    EXPECT_FALSE(run.hung) << what;
    EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
    EXPECT_NE(run.err.find(target.string() + " is not a regular file"), std::string::npos) << what << ": " << run.err;
    EXPECT_TRUE(fs::is_empty(tmp / "backups")) << what;
  }
}

}  // namespace
}  // namespace rav::test
