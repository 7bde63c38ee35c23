#pragma once
// The file operations that the record-type rebuild and the previous version
// use, behind one small interface: the rebuild replaces the user's only copy
// of their data, so tests must be able to make any single step fail and see
// that nothing is lost.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rav {

// An open file. Failures throw InOutError with the system's message; Read
// returns fewer bytes than asked only at the end of the file.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual void Seek(uint64_t position) = 0;
  virtual uint64_t Size() = 0;
  // Puts everything written so far onto the disk.
  virtual void Flush() = 0;
  // Closes the file; a failure to write what was still buffered throws.
  virtual void Close() = 0;
};

class FileOps {
 public:
  virtual ~FileOps() = default;
  // Opens an existing file for reading.
  virtual std::unique_ptr<OpenFile> OpenRead(const std::string& path) = 0;
  // Creates a file for writing, replacing any file of that name.
  virtual std::unique_ptr<OpenFile> Create(const std::string& path) = 0;
  // Renames From to To, replacing To. False when it did not happen.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool CreateFolder(const std::string& path) = 0;
  // Removes a folder when it is empty.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // Puts the folder's entries (after renames inside it) onto the disk.
  virtual bool FlushFolder(const std::string& path) = 0;

  // Flush several files or folders; the disk may take them together. The
  // first failure is thrown (files) or reported as false (folders) after
  // every flush has ended.
  virtual void FlushFiles(const std::vector<OpenFile*>& files);
  virtual bool FlushFolders(const std::vector<std::string>& paths);
};

// The real file system. A rename between two file systems is done as a
// copy that is flushed before its source is removed.
class DiskFileOps : public FileOps {
 public:
  std::unique_ptr<OpenFile> OpenRead(const std::string& path) override;
  std::unique_ptr<OpenFile> Create(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  bool FlushFolder(const std::string& path) override;
  // Each flush waits mostly for the disk, so they run side by side.
  void FlushFiles(const std::vector<OpenFile*>& files) override;
  bool FlushFolders(const std::vector<std::string>& paths) override;
};

// Copies a file, replacing To and keeping From's modification time; To is on
// the disk when it returns. Throws InOutError (and leaves no To) on failure.
void CopyFileFlushed(const std::string& from, const std::string& to);

}  // namespace rav
