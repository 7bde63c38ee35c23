// ravkit-cli check and show: opening a database and reporting what its
// record-type sheets would show.
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "app/database_open.h"
#include "cli/cli_prompter.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/database_args.h"
#include "cli/json_report.h"
#include "cli/json_stream.h"
#include "cli/position_arg.h"
#include "platform/errors.h"
#include "platform/path.h"
#include "records/index_file.h"
#include "records/record_type_scan.h"
#include "records/rows.h"

namespace rav::cli {

namespace {

// One record type's sheet for the report. scanned starts true and only DropSheet clears it; scan
// is set only by CreateSheet, so code reads scan only when scanned is true.
struct SheetEntry {
  std::string name;
  std::unique_ptr<TRecordTypeScan> scan;
  bool scanned = true;
};

// Keeps every sheet, dropped ones marked, for the report.
class ReportHost : public RecordSheetHost {
 public:
  ReportHost(TDatabaseState& state, Prompter& prompter) : state_(state), prompter_(prompter) {}
  // A second call for the same recType replaces the name and the scan but leaves scanned as it
  // was. Each scan takes the showAll value current at its creation, so SetShowAll must come before
  // OpenAndScan, as RunCheck does.
  TRecordTypeScan& CreateSheet(int recType, const std::string& name) override {
    SheetEntry& entry = sheets_[recType];
    entry.name = name;
    entry.scan = std::make_unique<TRecordTypeScan>(state_, prompter_);
    entry.scan->SetShowAll(showAll_);
    return *entry.scan;
  }
  // operator[] creates an entry for a type that never had a sheet; its name stays empty and its
  // scan null.
  void DropSheet(int recType) override { sheets_[recType].scanned = false; }
  bool ScansInParallel() const override { return true; }
  void SetShowAll(bool showAll) { showAll_ = showAll; }
  // std::map keeps the sheets ordered by record-type index, which fixes the order of the report's
  // record_types.
  const std::map<int, SheetEntry>& Sheets() const { return sheets_; }

 private:
  TDatabaseState& state_;
  Prompter& prompter_;
  bool showAll_ = false;
  std::map<int, SheetEntry> sheets_;
};

// The record type's summary values; its rows are written apart.
nlohmann::json RecordTypeJson(const TDatabaseState& state, int recType, const SheetEntry& sheet) {
  // A scanned sheet takes its numbers and usage from its scan. A dropped sheet has no scan to
  // read, so it uses the database summary line for the type, with last_rin 0.
  nlohmann::json rt = {{"index", recType}, {"name", Utf8FromAnsi(sheet.name)}, {"scanned", sheet.scanned}};
  if (sheet.scanned) {
    const TScanCounts& c = sheet.scan->Counts();
    rt.update({{"records", c.records},
               {"last_rin", c.lastRin},
               {"errors", c.errors},
               {"warnings", c.warnings},
               {"usage", sheet.scan->UsageText()}});
  } else {
    // When the summary has no line for the type, records, errors and warnings are 0 and usage is
    // empty.
    const auto& line = state.Summary.Line(recType);
    rt.update({{"records", line ? line->records : 0},
               {"last_rin", 0},
               {"errors", line ? line->errors : 0},
               {"warnings", line ? line->warnings : 0},
               {"usage", line ? line->note : ""}});
  }
  return rt;
}

const std::vector<TRecordRow>& RowsOf(const SheetEntry& sheet) {
  static const std::vector<TRecordRow> kNone;
  // The static empty vector gives a reference that outlives the call, so ReportType can keep its
  // address for a dropped sheet too.
  return sheet.scanned ? sheet.scan->Rows() : kNone;
}

bool IsAscii(const std::string& text) {
  // The cast matters because plain char may be signed: bytes of 0x80 and above would be negative
  // and would pass a bare < 0x80 test.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Stored text as UTF-8 without a copy where it is plain ASCII already.
template <typename Use>
void AsUtf8(const std::string& ansi, Use&& use) {
  // ASCII reads the same in UTF-8, so Utf8FromAnsi runs only when some byte is 0x80 or above.
  if (IsAscii(ansi))
    use(ansi);
  else
    use(Utf8FromAnsi(ansi));
}

// Writes one row as a JSON object by hand, with keys in alphabetical order. Each key sits on its
// own line at indent + 2, and the closing brace at indent; the caller has already placed the
// opening brace. caption and status go through AsUtf8, while remarks are written as they are.
void WriteRowJson(TextOut& out, const TRecordRow& row, int indent) {
  const auto key = [&](const char* name) -> TextOut& {
    return out.Spaces(static_cast<size_t>(indent + 2)) << '"' << name << "\": ";
  };
  out << "{\n";
  key("caption");
  AsUtf8(row.caption, [&](const std::string& text) { WriteJsonString(out, text); });
  out << ",\n";
  key("key").Number(row.key) << ",\n";
  key("remarks");
  WriteJsonString(out, row.remarks);
  out << ",\n";
  key("size").Number(row.size) << ",\n";
  key("start").Number(row.start) << ",\n";
  key("status");
  AsUtf8(row.status, [&](const std::string& text) { WriteJsonString(out, text); });
  out << '\n';
  out.Spaces(static_cast<size_t>(indent)) << '}';
}

// rows points into the sheet's scan, or into RowsOf's empty vector, so a ReportType is valid only
// while its ReportHost lives.
struct ReportType {
  nlohmann::json summary;
  const std::vector<TRecordRow>* rows;
};

// The report is taken by value, so the version added here does not reach the caller's copy. Each
// type's rows are not put into a JSON value: WriteJsonObject gets a "rows" part that streams them
// through WriteRowJson, and every nested lambda passes on the indent at which its array or object
// starts.
void WriteReportJson(nlohmann::json report, const std::vector<ReportType>& types) {
  AddVersion(report);
  TextOut out(stdout);
  const JsonPart recordTypes = [&](TextOut& o, int indent) {
    WriteJsonArray(
        o, types.size(),
        [&](TextOut& o2, size_t i, int at) {
          const std::vector<TRecordRow>& rows = *types[i].rows;
          const JsonPart rowList = [&](TextOut& o3, int rowsAt) {
            WriteJsonArray(
                o3, rows.size(), [&](TextOut& o4, size_t r, int rowAt) { WriteRowJson(o4, rows[r], rowAt); }, rowsAt);
          };
          WriteJsonObject(o2, types[i].summary, {{"rows", rowList}}, at);
        },
        indent);
  };
  WriteJsonObject(out, report, {{"record_types", recordTypes}}, 0);
  out << '\n';
}

// Two lists.dat whose names differ only in letter case are an error of the
// database: Kinhold could take either.
bool ListsFileFound(const std::string& folder, TDatabaseState& state, Prompter& prompter) {
  // HasListsFile may throw an Error. That error becomes an error notice with help 115, sets
  // HasErrors, and makes the function return true, so lists_dat then reads as found.
  try {
    return HasListsFile(folder);
  } catch (const Error& e) {
    prompter.Notify(Notice{NoticeKind::Error, e.what(), 115});
    state.HasErrors = true;
    return true;
  }
}

int CheckExitStatus(OpenStatus status, const TDatabaseState& state) {
  // Anything short of a full scan is exit 3 whatever else was found. After that, errors outrank
  // warnings and missing space counts as a warning; e.g. Scanned with both HasErrors and
  // HasWarnings gives kExitErrors (2).
  if (status != OpenStatus::Scanned) return kExitCannotStart;
  if (state.HasErrors) return kExitErrors;
  if (state.HasWarnings || state.MissingSpace) return kExitWarnings;
  return kExitOk;
}

std::string Padded(const std::string& text, int width, bool right) {
  std::ostringstream out;
  // std::setw only pads, so a text longer than width comes out whole and pushes the following
  // columns right.
  out << (right ? std::right : std::left) << std::setw(width) << text;
  return out.str();
}

// Widths of the record list's columns (RIN, Status, Remarks, Start, Size)
// in characters: room for the longest remark, "marked deleted", and a gap.
constexpr size_t kRowColumnWidths[] = {14, 14, 16, 14, 14};

// Text left-aligned in a column of Width characters (bytes); a text that
// fills it still gets one blank before the next column.
void Cell(TextOut& out, std::string_view text, size_t width) {
  out << text;
  // E.g. with width 14, a 4-byte text gets 10 spaces and a 14- or 20-byte text gets 1.
  out.Spaces(text.size() < width ? width - text.size() : 1);
}

// Plain mode prints caption and status only. Expert mode adds the remarks, the start in hex (a
// blank cell when start is negative) and the size; the size is left out entirely when it is 0.
void PrintRowReadable(TextOut& out, const TRecordRow& row, bool expert) {
  const size_t* width = kRowColumnWidths;
  AsUtf8(row.caption, [&](const std::string& text) { Cell(out, text, width[0]); });
  AsUtf8(row.status, [&](const std::string& text) { Cell(out, text, width[1]); });
  if (expert) {
    Cell(out, row.remarks, width[2]);
    Cell(out, row.start < 0 ? std::string(" ") : HexPosition(row.start), width[3]);
    if (row.size != 0) Cell(out, std::to_string(row.size), width[4]);
  }
  out << '\n';
}

// Reads the values back from the report RunCheck built, not from the state. It therefore needs
// database, chunk_size and advice at the top, and name, records, errors, warnings, usage and
// scanned in each summary, all of the types used here. It prints the type table, then any advice,
// then a record list for each type that has rows.
void PrintReadable(const nlohmann::json& report, const std::vector<ReportType>& types, bool expert) {
  TextOut out(stdout);
  out << "Database " << report["database"].get<std::string>() << "  (chunk size ";
  out.Number(report["chunk_size"].get<int>()) << " bytes)\n\n";
  out << Padded("Type", 16, false) << Padded("Records", 9, true) << Padded("Errors", 8, true)
      << Padded("Warnings", 10, true) << "  Usage\n";
  for (const ReportType& type : types) {
    const nlohmann::json& rt = type.summary;
    out << Padded(rt["name"].get<std::string>(), 16, false) << Padded(std::to_string(rt["records"].get<int>()), 9, true)
        << Padded(std::to_string(rt["errors"].get<int>()), 8, true)
        << Padded(std::to_string(rt["warnings"].get<int>()), 10, true) << "  " << rt["usage"].get<std::string>()
        << (rt["scanned"].get<bool>() ? "" : "  (not scanned)") << "\n";
  }
  const std::string advice = report["advice"].get<std::string>();
  if (!advice.empty()) out << "\n" << advice << "\n";
  for (const ReportType& type : types) {
    // Types with no rows get no list; this includes every dropped sheet, which has RowsOf's empty
    // vector.
    if (type.rows->empty()) continue;
    out << "\n" << type.summary["name"].get<std::string>() << "\n";
    const std::vector<std::string> columns = RecordListColumns(expert);
    // RecordListColumns must give at most five columns, one for each entry of kRowColumnWidths.
    for (size_t c = 0; c < columns.size(); ++c) Cell(out, columns[c], kRowColumnWidths[c]);
    out << "\n";
    for (const TRecordRow& row : *type.rows) PrintRowReadable(out, row, expert);
  }
}

// The order of steps matters. The lock comes first, then the scan through ReportHost.
// ListsFileFound follows, and it may add an error notice and set HasErrors, before the report
// copies messages and has_errors. A folder that could not be scanned still gets a JSON report with
// ok false but no readable table. The exit status comes from CheckExitStatus either way.
int RunCheck(const std::string& folderArg, bool expert, bool showAll, bool json) {
  // check has no --yes: a question is put to the user on a terminal and refused otherwise.
  CliPrompter prompter(false);
  TDatabaseState state;
  state.Expert = expert;
  const std::string folder = DatabaseFolder(folderArg);
  if (!LockForCommand(state.Lock, folder, LockMode::Shared, "check", prompter)) return ReportInUse(prompter, json);
  ReportHost host(state, prompter);
  host.SetShowAll(showAll);
  const OpenStatus status = OpenAndScan(state, folder, prompter, &host);
  // CannotOpenText says "No such folder" instead when the path is not a folder at all.
  if (status == OpenStatus::NotDatabase || status == OpenStatus::NoDefinitionFile)
    prompter.Notify(Notice{NoticeKind::Error, CannotOpenText(status, folder), 0});

  std::vector<ReportType> types;
  for (const auto& [recType, sheet] : host.Sheets())
    types.push_back(ReportType{RecordTypeJson(state, recType, sheet), &RowsOf(sheet)});
  const bool lists = ListsFileFound(folder, state, prompter);
  // When the definition file is missing, advice is fixed text instead of the state's own advice.
  nlohmann::json report = {
      {"folder", Utf8FromName(folder)},
      {"database", Utf8FromName(Utf8Path(FileSystemPath(folder).filename()))},
      {"size_type", state.SizeType},
      {"chunk_size", state.ChunkSize()},
      {"complete", state.DBDef && state.DBDef->Complete()},
      {"expert", expert},
      {"show_all", showAll},
      {"scan_mode", state.ScanMode},
      {"lists_dat", lists},
      {"messages", prompter.MessagesJson()},
      {"has_errors", state.HasErrors},
      {"has_warnings", state.HasWarnings},
      {"missing_space", state.MissingSpace},
      {"advice", Utf8FromAnsi(status == OpenStatus::NoDefinitionFile ? kNoDefinitionFileText : state.Advice())},
  };
  report["ok"] = status == OpenStatus::Scanned;
  // Text already sent to std::cout goes out before the report, which is written through TextOut on
  // stdout.
  std::cout.flush();
  if (json)
    WriteReportJson(report, types);
  else if (status == OpenStatus::Scanned)
    PrintReadable(report, types, expert);
  return CheckExitStatus(status, state);
}

nlohmann::json FieldRowJson(const TFieldRow& row) {
  // Any negative length is reported as -1. Stored text fields are converted to UTF-8.
  return {{"caption", Utf8FromAnsi(row.caption)},
          {"type", Utf8FromAnsi(row.type)},
          {"start", row.start},
          {"length", row.length < 0 ? -1 : row.length},
          {"flag", row.flag},
          {"text", Utf8FromAnsi(row.text)}};
}

// Every column is padded to 12 characters; a longer value widens its column on that line only. The
// title is printed unconverted.
void PrintListing(const TFieldListing& listing, bool expert) {
  std::cout << listing.title << "\n";
  for (const std::string& column : FieldListColumns(expert)) std::cout << Padded(column, 12, false);
  std::cout << "\n";
  for (const TFieldRow& row : listing.rows) {
    for (const std::string& column : row.Columns(expert)) std::cout << Padded(Utf8FromAnsi(column), 12, false);
    std::cout << "\n";
  }
}

// The RIN a record at Pos carries, as a lost-record row would show it.
int32_t RowRin(const TRecordTypeScan& scan, int64_t key) {
  // The first row with this key gives its caption read as a number, and atoi gives 0 for a caption
  // that does not start with digits. A negative key matches nothing; no match gives -1, and
  // RunShow then reads the RIN from the record itself.
  for (const TRecordRow& row : scan.Rows())
    if (row.key == key && key >= 0) return std::atoi(row.caption.c_str());
  return -1;
}

// The header of a record: what must lie in the file for a record to start.
constexpr int64_t kRecordHeaderSize = 6;

std::string PastEndText(int64_t at, const TRecordTypeScan& scan) {
  return "No record at position " + HexPosition(at) + ": " + scan.DataPath() + " ends at " +
         HexPosition(scan.DataSize());
}

// Opens only the definitions, then scans the one record type to get its rows, index and data size.
// It then finds the record either by byte position (--at) or by RIN through the index. Either way
// ShowRecord receives a byte key and the RIN to print, and the listing goes out as JSON or as
// padded columns.
int RunShow(const std::string& folderArg, const std::string& recTypeArg, int64_t rin, int64_t at, bool expert,
            bool json) {
  CliPrompter prompter(false);
  TDatabaseState state;
  state.Expert = expert;
  const std::string folder = DatabaseFolder(folderArg);
  if (!LockForCommand(state.Lock, folder, LockMode::Shared, "show", prompter)) return ReportInUse(prompter, json);
  const OpenStatus status = OpenDefinitions(state, folder, prompter);
  if (status != OpenStatus::Opened) return ReportCannotOpen(status, folder, prompter, json);
  const int recType = FindRecordType(*state.DBDef, recTypeArg);
  if (recType < 0) return ReportUsage(UnknownRecordTypeText(*state.DBDef, recTypeArg, folder), prompter, json);

  TRecordTypeScan scan(state, prompter);
  // Expert mode also runs the size-type test during the scan.
  uint8_t scanMode = expert ? kScanTestSize : kScanOnly;
  if (!scan.CheckRecords(folder, recType, scanMode, *state.DBDef)) return ReportFailed(prompter, json);

  int64_t key = at;
  int32_t shownRin = 0;
  if (at >= 0) {
    // A whole record header must fit before the file's end. E.g. at = 0x300 with a DataSize of
    // 0x302 fails, since 0x306 is past 0x302.
    if (at + kRecordHeaderSize > scan.DataSize()) {
      prompter.Notify(Notice{NoticeKind::Error, PastEndText(at, scan), 0});
      return ReportFailed(prompter, json);
    }
    // A row for this position gives the RIN it shows. Otherwise the RIN is read from the record's
    // own bytes at that position.
    shownRin = RowRin(scan, at);
    if (shownRin < 0) shownRin = static_cast<int32_t>(scan.ReadOwnRin(at));
  } else {
    // A RIN outside 1 to 32767 (0x7FFF) is bad usage (exit 64), not a missing record (exit 2).
    if (rin < 1 || rin > 0x7FFF) return ReportUsage("A RIN is a number from 1 to 32767", prompter, json);
    shownRin = static_cast<int32_t>(rin);
    // || short-circuits, so IndexEntry is read only for a RIN within the index.
    if (rin > scan.IndexEntryCount() || scan.IndexEntry(rin) == kNoRecord) {
      prompter.Notify(Notice{NoticeKind::Error, "RIN " + std::to_string(rin) + " has no record", 0});
      return ReportFailed(prompter, json);
    }
    // The index entry counts chunks: e.g. entry 5 with a chunk size of 64 gives byte key 320.
    key = static_cast<int64_t>(scan.IndexEntry(rin)) * state.ChunkSize();
    // A record whose header would pass the file's end is given as kKeyMissing rather than as an
    // error; the listing is still printed and the command exits 0.
    if (key + 6 > scan.DataSize()) key = kKeyMissing;
  }
  const TFieldListing listing = scan.ShowRecord(key, shownRin);
  if (json) {
    nlohmann::json rows = nlohmann::json::array();
    for (const TFieldRow& row : listing.rows) rows.push_back(FieldRowJson(row));
    PrintJson({{"ok", true}, {"title", listing.title}, {"rows", rows}, {"messages", prompter.MessagesJson()}});
  } else {
    PrintListing(listing, expert);
  }
  // Exit 0 whenever a listing was produced, even if the scan gave warning or error notices.
  return kExitOk;
}

}  // namespace

// Both subcommands bind to one shared Args. The shared_ptr copied into each callback keeps it
// alive after this function returns, and only the subcommand that runs reads it. status is
// captured by reference, so the caller's int must outlive parsing.
void AddCheckCommands(CLI::App& app, int& status) {
  struct Args {
    std::string folder, recType;
    bool expert = false, all = false, json = false;
    int64_t rin = -1, at = -1;
  };
  auto args = std::make_shared<Args>();

  auto* check = app.add_subcommand("check", "Check a database as opening it in the program does (read-only)");
  check->add_option("FOLDER", args->folder, "Database folder")->required();
  check->add_flag("--expert", args->expert, "Advanced detail: size-type test, lost records, positions");
  check->add_flag("--all", args->all, "List every record, not only those that need attention");
  check->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(check, {{kExitOk, "no errors or warnings"},
                          {kExitWarnings, "warnings only"},
                          {kExitErrors, "errors found"},
                          {kExitCannotStart,
                           "the folder could not be checked: not a database, control.ged missing "
                           "or incomplete, wrong size type"}});
  check->callback([args, &status] { status = RunCheck(args->folder, args->expert, args->all, args->json); });

  auto* show = app.add_subcommand("show", "Show the fields of one record (by RIN, or at a byte position)");
  show->add_option("FOLDER", args->folder, "Database folder")->required();
  show->add_option("RECTYPE", args->recType, "Record-type name or index")->required();
  auto* rinOption = show->add_option("RIN", args->rin, "RIN of the record");
  // PositionArgument turns the hex and decimal forms into one number in args->at.
  auto* atOption = show->add_option("--at", args->at,
                                    "Byte position of the record in the data file (270h, 0x270 "
                                    "or 624)")
                       ->transform(PositionArgument());
  // Giving both a RIN and --at is rejected during parsing.
  rinOption->excludes(atOption);
  show->add_flag("--expert", args->expert, "Advanced detail: positions, lengths and flags");
  show->add_flag("--json", args->json, "Print one JSON report");
  SetExitStatuses(show, {{kExitOk, "the record was shown"},
                         {kExitErrors,
                          "the RIN has no record, no record lies at the position, or the record "
                          "type could not be read"},
                         {kExitCannotStart, "not a database, or control.ged missing or incomplete"}});
  show->callback([args, &status, rinOption, atOption] {
    // With neither a RIN nor --at, the ValidationError is thrown before RunShow, so no database is
    // opened or locked.
    if (rinOption->count() == 0 && atOption->count() == 0) throw CLI::ValidationError("RIN or --at POS is required");
    status = RunShow(args->folder, args->recType, args->rin, args->at, args->expert, args->json);
  });
}

}  // namespace rav::cli
