#include "backup/archive_extract.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <set>

#include "backup/archive_reader.h"
#include "platform/file_actions.h"
#include "platform/free_space.h"
#include "platform/path.h"
#include "platform/worker_threads.h"

namespace rav {

namespace {

struct PlannedEntry {
  zip_uint64_t index;
  std::vector<std::string> components;  // the path below the folder
  bool folder;
  zip_uint64_t size;
};

// Nothing usable at the archive's path is a faulty archive, as a damaged
// one is; any other failure to open it is the disk's, told as it is.
ArchivePtr OpenForExtraction(FileSystem& files, const std::string& path) {
  try {
    return OpenArchive(files, path);
  } catch (const FileError& e) {
    const int code = e.Code();
    if (code == ENOENT || code == ENOTDIR || code == EISDIR || code == ELOOP) throw ArchiveError(e.what());
    throw ExtractDiskError(e);
  }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDriveLetter(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The components of a stored name below the folder, or a fault for a name
// that would leave it.
std::vector<std::string> SafeComponents(const std::string& name) {
  if (name.empty() || IsSeparator(name.front()) || HasDriveLetter(name)) throw ArchiveError(kFaultyArchive);
  std::vector<std::string> components;
  std::string part;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !IsSeparator(name[i])) {
      part += name[i];
      continue;
    }
    if (part == "..") throw ArchiveError(kFaultyArchive);
    if (!part.empty() && part != ".") components.push_back(part);
    part.clear();
  }
  return components;
}

// The largest file a database can hold: 65535 chunks of the largest size,
// padded to whole data blocks, with one block to spare for a file that
// runs on past its stated end.
constexpr zip_uint64_t kDataBlock = 8064;
constexpr zip_uint64_t kMaxDatabaseFile = (65535 * 144 + kDataBlock - 1) / kDataBlock * kDataBlock + kDataBlock;
// control.ged, lists.dat and Local.ini have no limit of their own; this one
// is far beyond any real one.
constexpr zip_uint64_t kMaxTextFile = 64 << 20;

bool IsTextFileName(const std::string& name) {
  return EqualIgnoringCase(name, "control.ged") || EqualIgnoringCase(name, "lists.dat") ||
         EqualIgnoringCase(name, "Local.ini");
}

// Names are looked up ignoring letter case, so two that differ only in
// case would be one file on disk: which one is meant cannot be told.
std::string CaseKey(const std::vector<std::string>& components) {
  std::string key;
  for (const std::string& part : components) {
    for (char c : part) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    key += '/';
  }
  return key;
}

// The kind of a file in the Unix mode an entry may carry, as the ZIP
// format stores it.
constexpr zip_uint32_t kUnixTypeMask = 0170000;
constexpr zip_uint32_t kUnixPlainFile = 0100000;
constexpr zip_uint32_t kUnixFolder = 0040000;

bool IsSpecialFile(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
    throw ArchiveError(zip_strerror(archive));
  if (system != ZIP_OPSYS_UNIX) return false;
  const zip_uint32_t type = (attributes >> 16) & kUnixTypeMask;
  return type != 0 && type != kUnixPlainFile && type != kUnixFolder;
}

// Every entry checked, before anything is written. Two entries of one name
// are as unclear as two that differ only in case: which is meant cannot be
// told, so the archive is faulty.
std::vector<PlannedEntry> PlanExtraction(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<PlannedEntry> plan;
  std::set<std::vector<std::string>> fileNames;
  std::map<std::string, std::vector<std::string>> caseKeys;
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) throw ArchiveError(zip_strerror(archive));
    const std::string name = raw;
    if (IsSpecialFile(archive, index)) throw ArchiveError(kFaultyArchive);
    PlannedEntry entry{index, SafeComponents(name), IsSeparator(name.back()), 0};
    if (entry.components.empty()) {
      if (entry.folder) continue;
      throw ArchiveError(kFaultyArchive);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) throw ArchiveError(zip_strerror(archive));
    entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    for (size_t depth = 1; depth <= entry.components.size(); ++depth) {
      const std::vector<std::string> prefix(entry.components.begin(), entry.components.begin() + depth);
      const auto [known, fresh] = caseKeys.emplace(CaseKey(prefix), prefix);
      if (!fresh && known->second != prefix) throw ArchiveError(kFaultyArchive);
    }
    if (!entry.folder) {
      const zip_uint64_t limit = IsTextFileName(entry.components.back()) ? kMaxTextFile : kMaxDatabaseFile;
      if (!(stat.valid & ZIP_STAT_SIZE) || entry.size > limit) throw ArchiveError(kFaultyArchive);
      if (!fileNames.insert(entry.components).second) throw ArchiveError(kFaultyArchive);
    }
    plan.push_back(std::move(entry));
  }
  return plan;
}

std::string PathBelow(const std::string& folder, const std::vector<std::string>& components, size_t count) {
  std::string path = folder;
  for (size_t i = 0; i < count; ++i) path = JoinPath(path, components[i]);
  return path;
}

// Creates Folder's sub-folders one level at a time, refusing to pass
// through anything that is not a real folder (a link could lead out).
void MakeFolders(FileSystem& files, const std::string& folder, const std::vector<std::string>& components,
                 size_t count) {
  for (size_t level = 1; level <= count; ++level) {
    const std::string path = PathBelow(folder, components, level);
    const EntryKind kind = files.KindOf(path);
    if (kind == EntryKind::Folder) continue;
    if (kind != EntryKind::None) throw ArchiveError(std::string("Can't create folder: ") + path);
    try {
      files.CreateFolder(path);
    } catch (const FileError& e) {
      if (e.Code() != EEXIST || files.KindOf(path) != EntryKind::Folder) throw;
    }
  }
}

// A file of that name is replaced by a new one, never written through:
// it could be a link or share its data with a file elsewhere.
File CreateEntryFile(FileSystem& files, const std::string& path) {
  const EntryKind kind = files.KindOf(path);
  if (kind == EntryKind::Folder) throw ArchiveError(std::string("Can't create file: ") + path);
  if (kind != EntryKind::None) files.Remove(path);
  return files.Open(path, OpenMode::CreateNew);
}

struct EntryReader {
  explicit EntryReader(zip_file_t* file) : file(file) {}
  ~EntryReader() {
    if (file) zip_fclose(file);
  }
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;
  zip_file_t* file;
};

// Copies the entry's bytes into Out; an entry never inflates beyond the
// size it declared and was checked by.
void CopyEntry(zip_t* archive, const PlannedEntry& entry, File& out) {
  EntryReader in(zip_fopen_index(archive, entry.index, 0));
  if (!in.file) throw ArchiveError(zip_strerror(archive));
  // One byte more than declared, to see an entry that runs on past it.
  std::vector<char> buffer(static_cast<size_t>(std::min<zip_uint64_t>(entry.size + 1, 1 << 20)));
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(in.file, buffer.data(), buffer.size());
    if (got < 0) throw ArchiveError(zip_file_strerror(in.file));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > entry.size) throw ArchiveError(kFaultyArchive);
    out.Write(buffer.data(), static_cast<size_t>(got));
  }
  const int closed = zip_fclose(in.file);
  in.file = nullptr;
  if (closed != 0) throw ArchiveError(zip_strerror(archive));
}

void WriteEntry(FileSystem& files, zip_t* archive, const PlannedEntry& entry, const std::string& path) {
  File out = CreateEntryFile(files, path);
  CopyEntry(archive, entry, out);
  out.Flush();
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, entry.index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME))
    out.SetModified(FileTime{static_cast<int64_t>(stat.mtime), 0});
  out.Close();
}

// Writes the planned files, the largest first, one entry at a time per
// worker, each worker reading through its own handle on the archive.
void WriteFiles(FileSystem& files, const std::string& archivePath, zip_t* opened, const std::vector<PlannedEntry>& plan,
                const std::string& folder) {
  std::vector<size_t> order;
  for (size_t i = 0; i < plan.size(); ++i)
    if (!plan[i].folder) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return plan[a].size > plan[b].size; });

  std::vector<ArchivePtr> own(WorkerCount(order.size()));
  RunOnWorkers(order.size(), [&](size_t item, size_t worker) {
    try {
      zip_t* archive = opened;
      if (worker > 0) {
        if (!own[worker]) own[worker] = OpenArchive(files, archivePath);
        archive = own[worker].get();
      }
      const PlannedEntry& entry = plan[order[item]];
      WriteEntry(files, archive, entry, PathBelow(folder, entry.components, entry.components.size()));
    } catch (const ArchiveError&) {
      throw;
    } catch (const FileError& e) {
      throw ExtractDiskError(e);
    } catch (const std::exception& e) {
      throw ArchiveError(e.what());
    }
  });
}

}  // namespace

std::vector<std::string> ExtractArchiveReportingCause(const std::string& archivePath, const std::string& folder,
                                                      FileSystem& files, const EntryFilter& wanted) {
  ArchivePtr archive = OpenForExtraction(files, archivePath);
  std::vector<PlannedEntry> plan = PlanExtraction(archive.get());
  if (wanted)
    plan.erase(std::remove_if(plan.begin(), plan.end(),
                              [&](const PlannedEntry& entry) { return !wanted(entry.components, entry.folder); }),
               plan.end());

  if (files.KindOf(folder) != EntryKind::Folder) throw ArchiveError(std::string("Can't open folder: ") + folder);
  zip_uint64_t needed = 0;
  for (const PlannedEntry& entry : plan) needed += entry.size;
  // The archive may be sound: the disk is too full for it, and is told so.
  const std::optional<uint64_t> free = FreeSpaceOf(folder);
  if (free && needed > *free) throw ExtractDiskError(FileError(ENOSPC, folder));
  std::vector<std::string> topLevel, added;
  for (const PlannedEntry& entry : plan) {
    const std::string& name = entry.components.front();
    if (std::find(topLevel.begin(), topLevel.end(), name) != topLevel.end()) continue;
    topLevel.push_back(name);
    if (files.KindOf(JoinPath(folder, name)) == EntryKind::None) added.push_back(name);
  }
  try {
    try {
      for (const PlannedEntry& entry : plan)
        MakeFolders(files, folder, entry.components,
                    entry.folder ? entry.components.size() : entry.components.size() - 1);
    } catch (const FileError& e) {
      throw ExtractDiskError(e);
    }
    WriteFiles(files, archivePath, archive.get(), plan, folder);
  } catch (...) {
    // What this extraction added goes again; what was there before stays.
    for (const std::string& name : added) RemoveQuietly(files, JoinPath(folder, name));
    throw;
  }
  return topLevel;
}

std::vector<std::string> ExtractArchive(const std::string& archivePath, const std::string& folder, FileSystem& files,
                                        const EntryFilter& wanted) {
  try {
    return ExtractArchiveReportingCause(archivePath, folder, files, wanted);
  } catch (const ExtractDiskError&) {
    throw;
  } catch (const std::exception&) {
    throw ArchiveError(kFaultyArchive);
  }
}

std::vector<std::vector<std::string>> ArchiveFilePaths(const std::string& archivePath, FileSystem& files) {
  try {
    ArchivePtr archive = OpenForExtraction(files, archivePath);
    std::vector<std::vector<std::string>> paths;
    for (const PlannedEntry& entry : PlanExtraction(archive.get()))
      if (!entry.folder) paths.push_back(entry.components);
    return paths;
  } catch (const ExtractDiskError&) {
    throw;
  } catch (const std::exception&) {
    throw ArchiveError(kFaultyArchive);
  }
}

ExtractDiskError::ExtractDiskError(const FileError& failure) : ArchiveError(failure.what()) {}

}  // namespace rav
