/*
 * Opens ZIP archives through the FileSystem layer by giving the archive library a callback source.
 * OpenArchive hands a heap FileSource to zip_source_function_create. From then on the library owns
 * it and calls FileSource::Callback for reads, seeks and stats until ZIP_SOURCE_FREE deletes it.
 * Failures inside callbacks are stored in the source's zip_error_t and signalled by returning -1;
 * failures while opening become ArchiveError.
 */
#include "backup/archive_reader.h"

#include <memory>

#include "backup/archive_extract.h"
#include "platform/errors.h"

namespace rav {

namespace {

// The archive library's view of an open file: it asks for stretches at
// positions it chooses. No exception may pass back into the library, so a
// failure is kept as its error and told by the return value.
class FileSource {
 public:
  explicit FileSource(File file) : file_(std::move(file)), size_(file_.Size()) { zip_error_init(&error_); }
  ~FileSource() { zip_error_fini(&error_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  FileSource(FileSource&&) = delete;
  FileSource& operator=(FileSource&&) = delete;

  // Self is the FileSource registered in OpenArchive. The FREE command ends its lifetime, so
  // nothing may touch Source after that branch.
  static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<FileSource*>(self);
    if (command == ZIP_SOURCE_FREE) {
      delete source;
      return 0;
    }
    return source->Answer(data, length, command);
  }

 private:
  zip_int64_t Answer(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      // Each open restarts reading at the start of the file.
      case ZIP_SOURCE_OPEN: position_ = 0; return 0;
      case ZIP_SOURCE_READ: return Read(data, length);
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: return Stat(data, length);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_SEEK: return Seek(data, length);
      case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(position_);
      // Announces the read-and-seek command set; any other command reaches the default case and
      // fails with ZIP_ER_OPNOTSUPP.
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  zip_int64_t Read(void* data, zip_uint64_t length) {
    try {
      const size_t got = file_.ReadAt(position_, data, static_cast<size_t>(length));
      // The position advances by the bytes ReadAt reports, not by the length asked for, so TELL
      // and later reads stay right after a short read.
      position_ += got;
      return static_cast<zip_int64_t>(got);
    } catch (const FileError& e) {
      zip_error_set(&error_, ZIP_ER_READ, e.Code());
    } catch (...) {
      zip_error_set(&error_, ZIP_ER_INTERNAL, 0);
    }
    return -1;
  }

  zip_int64_t Stat(void* data, zip_uint64_t length) {
    // Only the size is reported; the macro yields null and sets the error when the buffer is
    // smaller than a zip_stat_t.
    auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
    if (!stat) return -1;
    zip_stat_init(stat);
    stat->size = size_;
    stat->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
  }

  zip_int64_t Seek(void* data, zip_uint64_t length) {
    // The library helper applies the seek origin to the current position and size, and rejects a
    // target before 0 or past the end, storing the error.
    const zip_int64_t position = zip_source_seek_compute_offset(position_, size_, data, length, &error_);
    if (position < 0) return -1;
    position_ = static_cast<zip_uint64_t>(position);
    return 0;
  }

  File file_;
  zip_uint64_t size_;
  zip_uint64_t position_ = 0;
  zip_error_t error_;
};

[[noreturn]] void ThrowLibraryError(zip_error_t& error) {
  const std::string message = zip_error_strerror(&error);
  zip_error_fini(&error);
  throw ArchiveError(message);
}

}  // namespace

ArchivePtr OpenArchive(FileSystem& files, const std::string& path) {
  auto state = std::make_unique<FileSource>(files.Open(path, OpenMode::Read));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&FileSource::Callback, state.get(), &error);
  if (!source) ThrowLibraryError(error);
  // From here the source owns the FileSource; a failure before this line leaves it to the
  // unique_ptr.
  state.release();  // NOLINT(bugprone-unused-return-value): the source frees it at ZIP_SOURCE_FREE
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    zip_source_free(source);  // frees the file source with it
    ThrowLibraryError(error);
  }
  zip_error_fini(&error);
  return ArchivePtr(archive);
}

}  // namespace rav
