#include "backup/archive_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "backup/folder_entries.h"
#include "platform/free_space.h"

namespace rav {

namespace fs = std::filesystem;

namespace {

struct PlannedEntry {
  zip_uint64_t index;
  std::vector<std::string> components;  // the path below the folder
  bool folder;
  zip_uint64_t size;
};

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

ArchivePtr OpenArchive(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError(message);
  }
  return ArchivePtr(archive);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDriveLetter(const std::string& name) {
  return name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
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

bool IsSpecialFile(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
    throw ArchiveError(zip_strerror(archive));
  if (system != ZIP_OPSYS_UNIX) return false;
  const mode_t type = (attributes >> 16) & S_IFMT;
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

// Every entry checked, before anything is written. Of several entries
// with the same name the last wins, as it would when written in turn.
std::vector<PlannedEntry> PlanExtraction(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<PlannedEntry> plan;
  std::map<std::vector<std::string>, size_t> fileSlots;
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
      const auto [slot, added] = fileSlots.emplace(entry.components, plan.size());
      if (!added) {
        plan[slot->second] = std::move(entry);
        continue;
      }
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
void MakeFolders(const std::string& folder, const std::vector<std::string>& components, size_t count) {
  for (size_t level = 1; level <= count; ++level) {
    const std::string path = PathBelow(folder, components, level);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_directory(status)) continue;
    if (fs::exists(status)) throw ArchiveError(std::string("Can't create folder: ") + path);
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw ExtractWriteError(errno, path);
  }
}

void WriteEntry(zip_t* archive, const PlannedEntry& entry, const std::string& path) {
  // A file of that name is replaced by a new one, never written through:
  // it could be a link or share its data with a file elsewhere.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) throw ArchiveError(std::string("Can't create file: ") + path);
    if (::unlink(path.c_str()) != 0) throw ExtractWriteError(errno, path);
  }
  zip_file_t* in = zip_fopen_index(archive, entry.index, 0);
  if (!in) throw ArchiveError(zip_strerror(archive));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;
    zip_fclose(in);
    throw ExtractWriteError(err, path);
  }
  std::string failure;
  int writeError = 0;
  std::vector<char> buffer(1 << 20);
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(in, buffer.data(), buffer.size());
    if (got < 0) {
      failure = zip_file_strerror(in);
      break;
    }
    if (got == 0) break;
    // An entry never inflates beyond the size it declared and was checked by.
    total += static_cast<zip_uint64_t>(got);
    if (total > entry.size) {
      failure = kFaultyArchive;
      break;
    }
    for (zip_int64_t done = 0; done < got;) {
      const ssize_t put = ::write(fd, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        writeError = errno;
        break;
      }
      done += put;
    }
    if (writeError) break;
  }
  if (zip_fclose(in) != 0 && failure.empty() && !writeError) failure = zip_strerror(archive);
  if (failure.empty() && !writeError && ::fsync(fd) != 0) writeError = errno;
  if (failure.empty() && !writeError) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry.index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
      const struct timespec times[2] = {{0, UTIME_NOW}, {stat.mtime, 0}};
      ::futimens(fd, times);
    }
  }
  if (::close(fd) != 0 && failure.empty() && !writeError) writeError = errno;
  if (writeError) throw ExtractWriteError(writeError, path);
  if (!failure.empty()) throw ArchiveError(failure);
}

// Writes the planned files, one entry at a time per thread, each thread
// reading through its own handle on the archive.
void WriteFiles(const std::string& archivePath, zip_t* opened, const std::vector<PlannedEntry>& plan,
                const std::string& folder) {
  std::vector<size_t> files;
  for (size_t i = 0; i < plan.size(); ++i)
    if (!plan[i].folder) files.push_back(i);
  std::stable_sort(files.begin(), files.end(), [&](size_t a, size_t b) { return plan[a].size > plan[b].size; });

  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr firstFailure;
  std::mutex errorLock;
  auto work = [&](zip_t* archive) {
    try {
      for (size_t k; !failed && (k = next++) < files.size();) {
        const PlannedEntry& entry = plan[files[k]];
        WriteEntry(archive, entry, PathBelow(folder, entry.components, entry.components.size()));
      }
    } catch (const ExtractWriteError&) {
      std::lock_guard<std::mutex> hold(errorLock);
      if (!failed.exchange(true)) firstFailure = std::current_exception();
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> hold(errorLock);
      if (!failed.exchange(true)) firstFailure = std::make_exception_ptr(ArchiveError(e.what()));
    }
  };
  const size_t threads = std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), files.size());
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t)
    workers.emplace_back([&] {
      try {
        ArchivePtr own = OpenArchive(archivePath);
        work(own.get());
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> hold(errorLock);
        if (!failed.exchange(true)) firstFailure = std::make_exception_ptr(ArchiveError(e.what()));
      }
    });
  work(opened);
  for (std::thread& worker : workers) worker.join();
  if (failed) std::rethrow_exception(firstFailure);
}

}  // namespace

std::vector<std::string> ExtractArchiveReportingCause(const std::string& archivePath, const std::string& folder) {
  ArchivePtr archive = OpenArchive(archivePath);
  const std::vector<PlannedEntry> plan = PlanExtraction(archive.get());

  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) throw ArchiveError(std::string("Can't open folder: ") + folder);
  zip_uint64_t needed = 0;
  for (const PlannedEntry& entry : plan) needed += entry.size;
  const std::optional<uint64_t> free = FreeSpaceOf(folder);
  if (free && needed > *free) throw ArchiveError(kFaultyArchive);
  std::vector<std::string> topLevel, added;
  for (const PlannedEntry& entry : plan) {
    const std::string& name = entry.components.front();
    if (std::find(topLevel.begin(), topLevel.end(), name) != topLevel.end()) continue;
    topLevel.push_back(name);
    if (!fs::exists(fs::symlink_status(JoinPath(folder, name), ec))) added.push_back(name);
  }
  try {
    for (const PlannedEntry& entry : plan)
      MakeFolders(folder, entry.components, entry.folder ? entry.components.size() : entry.components.size() - 1);
    WriteFiles(archivePath, archive.get(), plan, folder);
  } catch (...) {
    // What this extraction added goes again; what was there before stays.
    for (const std::string& name : added) fs::remove_all(JoinPath(folder, name), ec);
    throw;
  }
  return topLevel;
}

std::vector<std::string> ExtractArchive(const std::string& archivePath, const std::string& folder) {
  try {
    return ExtractArchiveReportingCause(archivePath, folder);
  } catch (const ExtractWriteError&) {
    throw;
  } catch (const std::exception&) {
    throw ArchiveError(kFaultyArchive);
  }
}

ExtractWriteError::ExtractWriteError(int err, const std::string& path)
    : ArchiveError(std::string(std::strerror(err)) + " (" + path + ")") {}

}  // namespace rav
