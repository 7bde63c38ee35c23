// ravkit-cli started by a POSIX shell in a state that only a shell makes:
// a working folder removed before the program starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/temp_folder.h"

namespace rav::test {
namespace {

TEST(CliShell, AnUnforeseenFailureIsStillOneJsonReport) {
  TempFolder tmp;
  // A relative path cannot be made absolute once the working folder is gone.
  const std::filesystem::path gone = tmp / "gone";
  std::filesystem::create_directories(gone);
  const std::string args = "check oak.tav --json";
  const std::string command = "cd '" + gone.string() + "' && rmdir '" + gone.string() + "' && " +
                              std::string(RAVKIT_CLI_PATH) + " " + args + " 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const nlohmann::json report = nlohmann::json::parse(out);
  EXPECT_EQ(report["ok"], false);
  ASSERT_EQ(report["messages"].size(), 1u);
  EXPECT_NE(report["messages"][0]["text"].get<std::string>().find("oak.tav"), std::string::npos);
}

}  // namespace
}  // namespace rav::test
