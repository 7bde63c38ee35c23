/*
 * Checks that RunProcess gives a program that ends before its deadline its own exit status and
 * output, and reports one still running at the deadline as hung with status -1.
 */
#include <gtest/gtest.h>

#include "platform/process.h"

namespace rav {
namespace {

using std::chrono::seconds;

TEST(RunProcess, AProgramEndingBeforeItsDeadlineKeepsItsStatusAndOutput) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"--version"}, 0, "ravkit-cli ", ""},
      {{"frobnicate"}, 64, "", "frobnicate"},
  };
  for (const Case& c : cases) {
    const ProcessOutcome run = RunProcess(RAVKIT_CLI_PATH, c.args, seconds(600));
    EXPECT_FALSE(run.hung) << c.args[0];
    EXPECT_EQ(run.status, c.status) << c.args[0];
    // rfind from position 0 is a prefix test, so only the start of out is checked; an empty err
    // pattern is found in any output.
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << c.args[0] << ": " << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args[0] << ": " << run.err;
  }
}

TEST(RunProcess, AProgramStillRunningAtItsDeadlineIsEndedAsHung) {
  const ProcessOutcome run = RunProcess(RAVKIT_NEVER_ENDS_PATH, {}, seconds(2));
  EXPECT_TRUE(run.hung);
  EXPECT_EQ(run.status, -1);
}

}  // namespace
}  // namespace rav
