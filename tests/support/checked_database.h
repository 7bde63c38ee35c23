#pragma once
// A database written by the builder and checked as opening its folder does,
// with every sheet kept, so that a test can read rows, counts and what was
// said:
//
//   CheckedDatabase checked(db, {.expert = true});
//   EXPECT_EQ(checked.Statuses(0), (Rows{{"    5", "Corrupt"}}));
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/database_open.h"
#include "records/record_type_scan.h"
#include "support/database_builder.h"

namespace rav::test {

struct CheckOptions {
  bool expert = false;
  bool showAll = false;
};

// Caption and status of each row, in display order.
using Rows = std::vector<std::pair<std::string, std::string>>;

class CheckedDatabase : public RecordSheetHost {
 public:
  explicit CheckedDatabase(const DatabaseBuilder& db, CheckOptions options = {});
  CheckedDatabase(const CheckedDatabase&) = delete;

  TRecordTypeScan& CreateSheet(int recType, const std::string& name) override;
  void DropSheet(int recType) override { dropped.insert(recType); }

  TRecordTypeScan& Sheet(int recType) { return *sheets.at(recType); }
  const std::vector<TRecordRow>& RowsOf(int recType) { return Sheet(recType).Rows(); }
  Rows Statuses(int recType);
  // The displayed columns of every row, joined by "|".
  std::vector<std::string> Lines(int recType);
  // Opens the folder again and scans every record type afresh.
  OpenStatus Recheck();

  TempFolder tmp;
  std::filesystem::path folder;
  ScriptedPrompter prompter;
  TDatabaseState state;
  std::map<int, std::unique_ptr<TRecordTypeScan>> sheets;
  std::set<int> dropped;
  OpenStatus status;

 private:
  CheckOptions options_;
};

}  // namespace rav::test
