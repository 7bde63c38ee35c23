/*
 * Writes a builder's database to a temporary folder and opens and scans it as the program does,
 * acting as the sheet host itself. Each sheet the open creates is kept by record type, so tests
 * can read its rows after the scan. Recheck repeats the open on the same folder and state.
 */
#include "support/checked_database.h"

namespace rav::test {

CheckedDatabase::CheckedDatabase(const DatabaseBuilder& db, CheckOptions options) : options_(options) {
  folder = db.Write(tmp.Path());
  state.Expert = options.expert;
  status = Recheck();
}

OpenStatus CheckedDatabase::Recheck() {
  // Emptied first, so that after a recheck only the sheets that scan created or dropped are left.
  sheets.clear();
  dropped.clear();
  return OpenAndScan(state, folder.string(), prompter, this);
}

TRecordTypeScan& CheckedDatabase::CreateSheet(int recType, const std::string&) {
  auto& sheet = sheets[recType];
  sheet = std::make_unique<TRecordTypeScan>(state, prompter);
  sheet->SetShowAll(options_.showAll);
  return *sheet;
}

Rows CheckedDatabase::Statuses(int recType) {
  Rows rows;
  for (const TRecordRow& row : RowsOf(recType)) rows.emplace_back(row.caption, row.status);
  return rows;
}

std::vector<std::string> CheckedDatabase::Lines(int recType) {
  std::vector<std::string> lines;
  for (const TRecordRow& row : RowsOf(recType)) {
    std::string line;
    // Columns are joined with "|" between them, with no bar before the first.
    for (const std::string& column : row.Columns(state.Expert)) line += (line.empty() ? "" : "|") + column;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace rav::test
