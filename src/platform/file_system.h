#pragma once
// The file layer: every file-system call of the program goes through a
// FileSystem. The real one is SystemFiles(); tests put in one that fails
// any chosen step, to prove that a failure at that step loses nothing.
//
// Every failure throws FileError, which carries the system's message and
// the path it happened at.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rav {

enum class OpenMode {
  Read,       // an existing file, for reading
  ReadWrite,  // an existing file, read and changed in place; never grows by itself
  CreateNew,  // a new file; fails when the name is taken, and never follows a link
  Replace,    // a file created, or emptied when it exists, for writing
};

// What a name in a folder is. A symbolic link is Other, never followed.
enum class EntryKind { None, File, Folder, Other };

struct FolderEntry {
  std::string Name;
  EntryKind Kind;
};

// A modification time.
struct FileTime {
  int64_t Seconds = 0;
  int32_t Nanoseconds = 0;
};

// Which file an open file is, whatever its name: two opens of the same
// file have the same identity.
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Node = 0;
  bool operator==(const FileIdentity&) const = default;
};

// One open file, as a FileSystem gives it. Reads return fewer bytes than
// asked only at the end of the file; writes write everything or throw.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Sequential reading and writing from the position Seek set (0 at open);
  // writes are buffered until Flush, Seek, Size or Close.
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual void Seek(uint64_t position) = 0;
  // Positioned reading and writing, unbuffered.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
  virtual void WriteAt(uint64_t offset, const void* buffer, size_t count) = 0;
  virtual uint64_t Size() = 0;
  virtual FileTime Modified() = 0;
  virtual void SetModified(FileTime time) = 0;
  virtual FileIdentity Identity() = 0;
  // Whether the file is marked read-only (its owner may not write it).
  virtual bool ReadOnly() = 0;
  // Puts everything written so far onto the disk.
  virtual void Flush() = 0;
  // Closes the file; a failure to write what was still buffered throws.
  // Destroying an open file closes it without a word.
  virtual void Close() = 0;
};

// A move-only handle on an open file. An empty handle is closed.
class File {
 public:
  File() = default;
  File(std::unique_ptr<OpenFile> file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  File(File&&) noexcept = default;
  File& operator=(File&&) noexcept = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  size_t Read(void* buffer, size_t count) { return file_->Read(buffer, count); }
  void Write(const void* buffer, size_t count) { file_->Write(buffer, count); }
  void Write(std::string_view bytes) { file_->Write(bytes.data(), bytes.size()); }
  void Seek(uint64_t position) { file_->Seek(position); }
  size_t ReadAt(uint64_t offset, void* buffer, size_t count) { return file_->ReadAt(offset, buffer, count); }
  // Reads exactly Count bytes at Offset; a file that ends first throws
  // "Read past end of file".
  void ReadExactlyAt(uint64_t offset, void* buffer, size_t count);
  void WriteAt(uint64_t offset, std::string_view bytes) { file_->WriteAt(offset, bytes.data(), bytes.size()); }
  // Everything from the position to the end.
  std::string ReadRest();
  uint64_t Size() { return file_->Size(); }
  FileTime Modified() { return file_->Modified(); }
  void SetModified(FileTime time) { file_->SetModified(time); }
  FileIdentity Identity() { return file_->Identity(); }
  bool ReadOnly() { return file_->ReadOnly(); }
  void Flush() { file_->Flush(); }
  // Closes the file (the handle is empty afterwards, even when it throws).
  void Close();

  // The file as the implementation holds it (for a wrapper that counts).
  OpenFile& Inner() { return *file_; }

 private:
  std::unique_ptr<OpenFile> file_;
  std::string path_;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual File Open(const std::string& path, OpenMode mode) = 0;
  // None when nothing is there; a link is Other (it is not followed).
  virtual EntryKind KindOf(const std::string& path) = 0;
  // The entries of a folder ("." and ".." left out), in the file system's
  // order. Throws when the folder cannot be read.
  virtual std::vector<FolderEntry> List(const std::string& folder) = 0;
  // Renames From to To, replacing a file To.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Renames From to To; fails with EEXIST when To exists. Fails with EXDEV
  // when the two are on different file systems (MoveNew then copies).
  virtual void RenameNew(const std::string& from, const std::string& to) = 0;
  // Removes a file (or a link, never what it leads to).
  virtual void Remove(const std::string& path) = 0;
  virtual void CreateFolder(const std::string& path) = 0;
  // Removes an empty folder.
  virtual void RemoveFolder(const std::string& path) = 0;
  // Puts the folder's entries (after renames inside it) onto the disk.
  virtual void FlushFolder(const std::string& path) = 0;
  virtual FileTime Modified(const std::string& path) = 0;
  virtual void SetModified(const std::string& path, FileTime time) = 0;
};

// The computer's own file system (POSIX here; Windows beside it).
FileSystem& SystemFiles();

}  // namespace rav
