#include "backup/zip_backup.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "backup/archive_names.h"
#include "backup/folder_entries.h"
#include "backup/name_pattern.h"
#include "platform/errors.h"
#include "platform/file_actions.h"
#include "platform/file_read.h"
#include "platform/path.h"
#include "platform/worker_threads.h"

namespace rav {

namespace {

const NamePattern& RecordTypeFilePattern() {
  // A record type may be named in any script ("Übung"): its files are
  // backed up like any other.
  static const NamePattern pattern(R"(^(?i)(\w+)\.\w+$)", PatternMode::Unicode);
  return pattern;
}

bool IsAscii(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// How an entry's name is declared. A plain ASCII name is stored as it always
// was: no flag, made on a DOS-family system, so that Info-ZIP takes the
// backslashes for separators. Any other name of this system is UTF-8 (as the
// file system gives it): libzip sets the language-encoding flag, which
// Info-ZIP, 7-Zip, Windows and Python read, and the entry says it was made on
// NTFS, because Info-ZIP recodes every name made on DOS from code page 437,
// flag or no flag. Declared as code page 437 it would be refused.
struct NameDeclaration {
  zip_flags_t encoding;
  zip_uint8_t madeOn;
};

NameDeclaration DeclarationOf(const std::string& name) {
  if (IsAscii(name)) return {ZIP_FL_ENC_CP437, ZIP_OPSYS_DOS};
  return {ZIP_FL_ENC_GUESS, ZIP_OPSYS_WINDOWS_NTFS};
}

// zlib's default level: Info-ZIP's too, and several times faster than
// libzip's own default (the best compression) for a gain of a few percent.
constexpr zip_uint32_t kDeflateLevel = 6;

std::string LibraryMessage(zip_error_t* error) { return zip_error_strerror(error); }

// One file deflated into a single-entry archive in memory, so that the
// deflating can run on a worker thread and the entry can then be copied
// into the back-up as it is.
class DeflatedEntry {
 public:
  DeflatedEntry(const ArchiveItem& item, FileSystem& files) {
    {
      File in = files.Open(item.DiskPath, OpenMode::Read);
      bytes_ = in.ReadRest();
      modTime_ = static_cast<time_t>(in.Modified().Seconds);
      readOnly_ = in.ReadOnly();
    }
    zip_error_t error;
    zip_error_init(&error);
    buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer_) Fail(LibraryMessage(&error), item);
    Deflate(item);
    std::string().swap(bytes_);  // the deflated form is all that is kept
    zip_source_keep(buffer_);
    reader_ = zip_open_from_source(buffer_, ZIP_RDONLY, &error);
    if (!reader_) {
      zip_source_free(buffer_);
      Fail(LibraryMessage(&error), item);
    }
  }
  ~DeflatedEntry() {
    if (reader_) zip_discard(reader_);
    if (buffer_) zip_source_free(buffer_);
  }
  DeflatedEntry(const DeflatedEntry&) = delete;
  DeflatedEntry& operator=(const DeflatedEntry&) = delete;

  zip_t* Reader() const { return reader_; }
  time_t ModTime() const { return modTime_; }
  // The DOS attribute byte: archive, and read-only when the owner may not
  // write. Archives made for this system come from DOS-family systems, and
  // saying so lets other tools treat the backslashes as separators.
  zip_uint32_t DosAttributes() const { return 0x20 | (readOnly_ ? 0x01 : 0); }

 private:
  [[noreturn]] void Fail(const std::string& message, const ArchiveItem& item) {
    if (buffer_) zip_source_free(buffer_);
    buffer_ = nullptr;
    throw Error(message + " (" + item.DiskPath + ")");
  }

  // Deflates at zlib's default level; stores instead when that does not
  // make the file smaller.
  void Deflate(const ArchiveItem& item) {
    if (WriteSingleEntry(item, ZIP_CM_DEFLATE) >= 0) return;
    WriteSingleEntry(item, ZIP_CM_STORE);
  }

  // Writes the single-entry archive; with deflating, returns -1 (and
  // writes nothing) when the deflated form is not smaller.
  int WriteSingleEntry(const ArchiveItem& item, zip_int32_t method) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_keep(buffer_);
    zip_t* writer = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
    if (!writer) {
      zip_source_free(buffer_);
      Fail(LibraryMessage(&error), item);
    }
    auto fail = [&] {
      const std::string message = zip_strerror(writer);
      zip_discard(writer);
      Fail(message, item);
    };
    zip_source_t* file = zip_source_buffer(writer, bytes_.data(), bytes_.size(), 0);
    if (!file) fail();
    const zip_int64_t index = zip_file_add(writer, "entry", file, 0);
    if (index < 0) {
      zip_source_free(file);
      fail();
    }
    if (zip_set_file_compression(writer, index, method, kDeflateLevel) != 0) fail();
    if (zip_close(writer) != 0) fail();
    return method == ZIP_CM_DEFLATE && !Smaller() ? -1 : 0;
  }

  // Whether the entry just written takes less room than the file.
  bool Smaller() {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_keep(buffer_);
    zip_t* check = zip_open_from_source(buffer_, ZIP_RDONLY, &error);
    if (!check) {
      zip_source_free(buffer_);
      return true;  // reported when the entry is opened for copying
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool smaller = zip_stat_index(check, 0, 0, &stat) != 0 || stat.comp_size < stat.size;
    zip_discard(check);
    return smaller;
  }

  std::string bytes_;  // the file, until it is deflated
  zip_source_t* buffer_ = nullptr;
  zip_t* reader_ = nullptr;
  time_t modTime_ = 0;
  bool readOnly_ = false;
};

uint64_t FileSize(FileSystem& files, const std::string& path) {
  try {
    return files.Open(path, OpenMode::Read).Size();
  } catch (const Error&) {
    return 0;  // told when the file is read
  }
}

// Deflates every item, the largest first, on as many threads as there are
// cores; a failure stops the rest and is thrown.
std::vector<std::unique_ptr<DeflatedEntry>> DeflateAll(const std::vector<ArchiveItem>& items, FileSystem& files) {
  std::vector<size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<uint64_t> sizes(items.size());
  for (size_t i = 0; i < items.size(); ++i) sizes[i] = FileSize(files, items[i].DiskPath);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });

  std::vector<std::unique_ptr<DeflatedEntry>> entries(items.size());
  RunOnWorkers(order.size(),
               [&](size_t k, size_t) { entries[order[k]] = std::make_unique<DeflatedEntry>(items[order[k]], files); });
  return entries;
}

// The archive built in memory from Entries, written to Out.
class ArchiveInMemory {
 public:
  ArchiveInMemory() {
    zip_error_t error;
    zip_error_init(&error);
    buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer_) throw Error(LibraryMessage(&error));
    zip_source_keep(buffer_);
    archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
    if (!archive_) {
      zip_source_free(buffer_);
      throw Error(LibraryMessage(&error));
    }
  }
  ~ArchiveInMemory() {
    if (archive_) zip_discard(archive_);
    zip_source_free(buffer_);
  }
  ArchiveInMemory(const ArchiveInMemory&) = delete;
  ArchiveInMemory& operator=(const ArchiveInMemory&) = delete;

  void Add(const ArchiveItem& item, const DeflatedEntry& entry) {
    zip_source_t* source = zip_source_zip(archive_, entry.Reader(), 0, ZIP_FL_COMPRESSED, 0, -1);
    if (!source) Fail();
    const NameDeclaration declared = DeclarationOf(item.StoredName);
    const zip_int64_t index = zip_file_add(archive_, item.StoredName.c_str(), source, declared.encoding);
    if (index < 0) {
      zip_source_free(source);
      Fail();
    }
    if (zip_file_set_mtime(archive_, index, entry.ModTime(), 0) != 0 ||
        zip_file_set_external_attributes(archive_, index, 0, declared.madeOn, entry.DosAttributes()) != 0)
      Fail();
  }

  // Ends the archive (the entries may go after this) and writes it to Out.
  void WriteTo(File& out) {
    if (zip_close(archive_) != 0) Fail();
    archive_ = nullptr;
    if (zip_source_open(buffer_) != 0) throw Error(zip_error_strerror(zip_source_error(buffer_)));
    std::vector<char> block(1 << 20);
    zip_int64_t got;
    while ((got = zip_source_read(buffer_, block.data(), block.size())) > 0)
      out.Write(block.data(), static_cast<size_t>(got));
    zip_source_close(buffer_);
    if (got < 0) throw Error(zip_error_strerror(zip_source_error(buffer_)));
  }

 private:
  [[noreturn]] void Fail() { throw Error(zip_strerror(archive_)); }

  zip_source_t* buffer_ = nullptr;
  zip_t* archive_ = nullptr;
};

}  // namespace

std::vector<std::string> ListRecordTypes(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& file : ListFolder(folder, "*.ind", EntryKinds::PlainFiles)) {
    const auto groups = RecordTypeFilePattern().Match(file);
    if (groups) names.push_back((*groups)[1]);
  }
  return names;
}

std::vector<ArchiveItem> BackupItems(const std::string& dbFolder, FileSystem& files) {
  const std::string dbName = LastComponent(dbFolder);
  std::vector<ArchiveItem> items;
  auto add = [&](const std::string& storedFile, bool always) {
    const auto onDisk = FindName(files, dbFolder, storedFile);
    const bool plain = onDisk && files.KindOf(JoinPath(dbFolder, *onDisk)) == EntryKind::File;
    // A file that must be in the archive and is there, but is no plain
    // file, would be read without end (a FIFO, a device).
    if (always && onDisk && !plain) throw Error(NotRegularText(JoinPath(dbFolder, *onDisk)));
    if (!always && !plain) return;
    items.push_back({dbName + "\\" + storedFile, JoinPath(dbFolder, onDisk.value_or(storedFile))});
  };
  add("control.ged", true);
  add("lists.dat", true);
  add("Local.ini", false);
  for (const std::string& recordType : ListRecordTypes(dbFolder))
    for (const char* extension : {".dat", ".ind", ".spc"}) add(recordType + extension, false);
  return items;
}

void WriteArchive(const std::string& archivePath, const std::vector<ArchiveItem>& items, FileSystem& files) {
  std::vector<std::unique_ptr<DeflatedEntry>> entries = DeflateAll(items, files);
  ArchiveInMemory archive;
  for (size_t i = 0; i < items.size(); ++i) archive.Add(items[i], *entries[i]);
  ReplaceFile(files, archivePath, [&](File& out) {
    try {
      archive.WriteTo(out);
    } catch (const FileError&) {
      throw;
    } catch (const Error& e) {
      throw Error(e.what() + std::string(" (") + archivePath + ")");
    }
  });
}

std::string SaveAsZip(const std::string& dbFolder, const std::string& backupFolder, char faultMark, const std::tm& when,
                      FileSystem& files) {
  const std::string archivePath = ArchiveFileName(backupFolder, dbFolder, faultMark, when);
  WriteArchive(archivePath, BackupItems(dbFolder, files), files);
  return archivePath;
}

}  // namespace rav
