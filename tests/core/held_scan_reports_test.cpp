// What a scan tells while its reports are held: nothing reaches the user or
// the summary until they are passed on, and then all of it in order.
#include <gtest/gtest.h>

#include "app/database_state.h"
#include "records/held_scan_reports.h"
#include "support/scripted_prompter.h"

namespace rav::test {
namespace {

TEST(HeldScanReports, HeldUntilReleasedThenPassedOnInOrder) {
  ScriptedPrompter prompter;
  TDatabaseState state;
  HeldScanReports reports(state, prompter);
  reports.Hold();
  reports.Notify(Notice{NoticeKind::Warning, "first", 0});
  reports.ShowSummaryLine(0, 3, 1, 0, "5%");
  reports.SpaceFileMissing();
  reports.Notify(Notice{NoticeKind::Error, "second", 120});
  reports.AddRecordStats(0, 40);  // statistics are never held
  EXPECT_TRUE(prompter.Notices().empty());
  EXPECT_FALSE(state.Summary.Line(0).has_value());
  EXPECT_FALSE(state.MissingSpace);
  EXPECT_EQ(state.RecordCount(0), 1);

  reports.Release();
  EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(prompter.Notices()[1].help, 120);
  ASSERT_TRUE(state.Summary.Line(0).has_value());
  EXPECT_EQ(state.Summary.Line(0)->note, "5%");
  EXPECT_TRUE(state.HasErrors);
  EXPECT_TRUE(state.MissingSpace);

  reports.Notify(Notice{NoticeKind::Information, "third", 0});
  reports.Release();
  EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
}  // namespace rav::test
