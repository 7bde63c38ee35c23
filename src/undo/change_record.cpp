/*
 * Turns a change record and its after-states into line-based journal text and back, names changes
 * for notices and lists, and hashes bytes and files. Each text starts with the magic line and
 * needs an end line. Every other line is a keyword and tab-separated fields, with byte strings in
 * lowercase hex and absent values as "-". Parsing checks field counts, numbers, hex and names, and
 * throws Error on any mismatch.
 */
#include "undo/change_record.h"

#include <sstream>
#include <vector>

#include "platform/errors.h"
#include "platform/path.h"

namespace rav {

namespace {

constexpr const char* kMagic = "ravkit-undo 1";

const char* KindWord(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Erase: return "erase";
    case ChangeKind::UseSpare: return "use-spare";
    case ChangeKind::ListsFile: return "lists";
    case ChangeKind::Restore: return "restore";
    case ChangeKind::RestoreControlGed: return "restore-control-ged";
  }
  // Reached only for a value outside the enumerators, which is then written as an erase.
  return "erase";
}

ChangeKind KindOfWord(const std::string& word) {
  for (ChangeKind kind : {ChangeKind::Erase, ChangeKind::UseSpare, ChangeKind::ListsFile, ChangeKind::Restore,
                          ChangeKind::RestoreControlGed})
    if (word == KindWord(kind)) return kind;
  // Words are matched against KindWord's own output, so writing and reading use one spelling.
  throw Error("Unknown change in the undo journal: " + word);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  // An empty string is written as "-" because getline drops a final empty field: "rectype\t" would
  // read back as one field and fail Need.
  return out.empty() ? "-" : out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw Error("Damaged undo journal");
}

std::string Unhex(const std::string& text) {
  if (text == "-") return {};
  // Odd length, or any digit outside lowercase 0-9a-f, counts as damage; Hex writes only
  // lowercase.
  if (text.size() % 2) throw Error("Damaged undo journal");
  std::string out;
  // Each pair is high nibble then low: "4f" gives 4*16+15 = 79.
  for (size_t i = 0; i < text.size(); i += 2) out += static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]));
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// A name written by this program: plain components joined by '/', never
// leading out of the database folder.
std::string CheckedName(const std::string& name) {
  std::string component;
  std::istringstream in(name);
  bool any = false;
  while (std::getline(in, component, '/')) {
    if (!IsPlainName(component)) throw Error("Damaged undo journal: " + name);
    any = true;
  }
  // A name with no component is refused, and since getline yields no empty last component for
  // "a/", the trailing slash is tested directly.
  if (!any || name.back() == '/') throw Error("Damaged undo journal: " + name);
  return name;
}

uint64_t Number(const std::string& text) {
  try {
    size_t used = 0;
    // stoull's invalid_argument and out_of_range both derive from logic_error, so a non-number or
    // an overflow becomes the same Error; comparing the characters used also refuses trailing text
    // such as "12x".
    const uint64_t value = std::stoull(text, &used);
    if (used != text.size()) throw Error("Damaged undo journal");
    return value;
  } catch (const std::logic_error&) {
    throw Error("Damaged undo journal");
  }
}

int64_t Signed(const std::string& text) {
  try {
    size_t used = 0;
    const int64_t value = std::stoll(text, &used);
    if (used != text.size()) throw Error("Damaged undo journal");
    return value;
  } catch (const std::logic_error&) {
    throw Error("Damaged undo journal");
  }
}

// An absent value is written as "-", which OptionalOf reads back as nullopt.
std::string Optional(const std::optional<uint64_t>& value) { return value ? std::to_string(*value) : "-"; }

std::optional<uint64_t> OptionalOf(const std::string& text) {
  if (text == "-") return std::nullopt;
  return Number(text);
}

void Need(const std::vector<std::string>& fields, size_t count) {
  // The count must match exactly: extra fields are damage too.
  if (fields.size() != count) throw Error("Damaged undo journal");
}

}  // namespace

std::string ChangeRecordText(const ChangeRecord& r) {
  std::ostringstream out;
  out << kMagic << "\n";
  out << "kind\t" << KindWord(r.Kind) << "\n";
  out << "time\t" << r.Time << "\n";
  out << "rectype\t" << Hex(r.RecordType) << "\n";
  out << "rin\t" << r.Rin << "\n";
  for (const PatchItem& p : r.Patches)
    out << "patch\t" << p.Name << "\t" << p.Offset << "\t" << Hex(p.OldBytes) << "\t" << Hex(p.NewBytes) << "\t"
        << p.OldTime.Seconds << "\t" << p.OldTime.Nanoseconds << "\n";
  for (const WholeItem& w : r.Wholes)
    out << "file\t" << w.Name << "\t" << (w.Existed ? 1 : 0) << "\t" << (w.Saved.empty() ? "-" : w.Saved) << "\t"
        << Optional(w.NewSize) << "\t" << Optional(w.NewHash) << "\n";
  for (const std::string& folder : r.Folders) out << "folder\t" << folder << "\n";
  out << "end\n";
  return out.str();
}

ChangeRecord ParseChangeRecord(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // The first line must equal the magic line exactly.
  if (!std::getline(in, line) || line != kMagic) throw Error("Damaged undo journal");
  ChangeRecord r;
  bool ended = false;
  // Reading runs to the end of the text, even past the end line. Blank lines are skipped, unknown
  // keywords ignored, and a repeated kind, time, rectype or rin line overwrites the earlier one;
  // keywords never seen leave ChangeRecord's defaults.
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    if (f[0] == "kind") {
      Need(f, 2);
      r.Kind = KindOfWord(f[1]);
    } else if (f[0] == "time") {
      Need(f, 2);
      r.Time = Signed(f[1]);
    } else if (f[0] == "rectype") {
      Need(f, 2);
      r.RecordType = Unhex(f[1]);
    } else if (f[0] == "rin") {
      Need(f, 2);
      r.Rin = static_cast<int32_t>(Signed(f[1]));
    } else if (f[0] == "patch") {
      Need(f, 7);
      PatchItem p{CheckedName(f[1]), Number(f[2]), Unhex(f[3]), Unhex(f[4]),
                  FileTime{Signed(f[5]), static_cast<int32_t>(Signed(f[6]))}};
      // Equal lengths are required, as taking the change back writes OldBytes over the same range.
      if (p.OldBytes.size() != p.NewBytes.size()) throw Error("Damaged undo journal");
      r.Patches.push_back(std::move(p));
    } else if (f[0] == "file") {
      Need(f, 6);
      // Existed is true only for the field "1"; any other text reads as false.
      WholeItem w{CheckedName(f[1]), f[2] == "1", f[3] == "-" ? "" : CheckedName(f[3]), OptionalOf(f[4]),
                  OptionalOf(f[5])};
      r.Wholes.push_back(std::move(w));
    } else if (f[0] == "folder") {
      Need(f, 2);
      r.Folders.push_back(CheckedName(f[1]));
    } else if (f[0] == "end") {
      ended = true;
    }
  }
  // Without its end line a record cut short is refused.
  if (!ended) throw Error("Damaged undo journal");
  return r;
}

std::string AfterStatesText(const std::vector<AfterState>& states) {
  std::ostringstream out;
  out << kMagic << "\n";
  for (const AfterState& s : states)
    out << "after\t" << s.Name << "\t" << (s.Present ? 1 : 0) << "\t" << s.Size << "\t" << s.Time.Seconds << "\t"
        << s.Time.Nanoseconds << "\t" << s.Hash << "\n";
  out << "end\n";
  return out.str();
}

std::vector<AfterState> ParseAfterStates(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) throw Error("Damaged undo journal");
  std::vector<AfterState> states;
  bool ended = false;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    if (f[0] == "end") {
      ended = true;
    } else if (f[0] == "after") {
      Need(f, 7);
      states.push_back(AfterState{CheckedName(f[1]), f[2] == "1", Number(f[3]),
                                  FileTime{Signed(f[4]), static_cast<int32_t>(Signed(f[5]))}, Number(f[6])});
    }
  }
  if (!ended) throw Error("Damaged undo journal");
  return states;
}

std::string ChangeKindTitle(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Erase: return "Erase";
    case ChangeKind::UseSpare: return "Use spare";
    case ChangeKind::ListsFile: return "Re-create lists.dat";
    case ChangeKind::Restore: return "Restore";
    case ChangeKind::RestoreControlGed: return "Restore control.ged";
  }
  return "";
}

std::string ChangeTitle(ChangeKind kind, const std::string& recordType, int32_t rin) {
  std::string title = ChangeKindTitle(kind);
  // With RIN 0 and no record type the title is just the kind, such as "Restore".
  if (rin > 0) title += " of RIN " + std::to_string(rin);
  if (!recordType.empty()) title += " in " + recordType;
  return title;
}

std::string ChangeDescription(const ChangeRecord& record) {
  switch (record.Kind) {
    case ChangeKind::Erase:
    case ChangeKind::UseSpare: return "the repair of RIN " + std::to_string(record.Rin);
    case ChangeKind::ListsFile: return "the re-creation of lists.dat";
    case ChangeKind::Restore: return "the restore";
    case ChangeKind::RestoreControlGed: return "the restore of control.ged";
  }
  return "the change";
}

uint64_t HashOfBytes(std::string_view bytes, uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    // The FNV-1a step: each byte is xored in, then the hash is multiplied by the prime.
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

uint64_t HashOfFile(FileSystem& files, const std::string& path) {
  File in = files.Open(path, OpenMode::Read);
  std::string block(1 << 20, '\0');
  uint64_t hash = 0xcbf29ce484222325ULL;
  // Reads 1 MiB blocks until Read returns 0; each block continues from the previous hash, so the
  // result equals HashOfBytes over the whole content.
  for (size_t got; (got = in.Read(block.data(), block.size())) > 0;)
    hash = HashOfBytes(std::string_view(block.data(), got), hash);
  return hash;
}

}  // namespace rav
