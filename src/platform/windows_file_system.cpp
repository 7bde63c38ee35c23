// The file layer over the Win32 calls. Files are opened sharing read, write
// and delete, so that renaming or removing a file someone has open works as
// it does elsewhere.
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/buffered_file.h"
#include "platform/errors.h"
#include "platform/file_read.h"
#include "platform/file_system.h"
#include "platform/windows_text.h"

namespace rav {

namespace {

// Sharing all three lets other handles read, write, rename or delete the file while this one is
// open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// FILETIME counts 100 ns from 1601; FileTime counts from 1970.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kEpochTicks = 116'444'736'000'000'000;
// One ReadFile or WriteFile moves at most this much.
constexpr size_t kLargestTransfer = 1u << 30;

std::string Both(const std::string& from, const std::string& to) { return from + " -> " + to; }

// Moves the tick count to the 1970 epoch and splits it into seconds and nanoseconds with a
// non-negative remainder: 5 ticks before 1970 give seconds 0 and rest -5, corrected to seconds -1
// and rest 9,999,995, that is 999,999,500 ns.
FileTime TimeOf(const FILETIME& t) {
  const int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) - kEpochTicks;
  int64_t seconds = ticks / kTicksPerSecond;
  int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  return FileTime{seconds, static_cast<int32_t>(rest * 100)};
}

// Inverse of TimeOf; nanoseconds below 100 are dropped, as FILETIME cannot hold them.
FILETIME FileTimeOf(FileTime t) {
  const uint64_t ticks = static_cast<uint64_t>(t.Seconds * kTicksPerSecond + t.Nanoseconds / 100 + kEpochTicks);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

// Builds the OVERLAPPED that carries a 64-bit offset for positioned ReadFile and WriteFile calls.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// The reparse bit is tested first, so a link or junction to a folder counts as Other and is never
// entered as a folder.
EntryKind KindOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Other;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
  return EntryKind::File;
}

class WindowsFile : public BufferedFile {
 public:
  WindowsFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  ~WindowsFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  // Drained first, so that bytes the buffered file has not yet written count in the size.
  uint64_t Size() override {
    Drain();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) FailLastError(path_);
    return static_cast<uint64_t>(size.QuadPart);
  }

  FileTime Modified() override {
    FILETIME written{};
    if (!::GetFileTime(handle_, nullptr, nullptr, &written)) FailLastError(path_);
    return TimeOf(written);
  }

  // The volume serial and the 64-bit file index, joined from its two halves, tell files apart
  // whatever path reached them.
  FileIdentity Identity() override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) FailLastError(path_);
    return FileIdentity{info.dwVolumeSerialNumber,
                        static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  }

  bool ReadOnly() override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle_, &info)) FailLastError(path_);
    return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  }

  void SetModified(FileTime time) override {
    Drain();  // a later write would change the time again
    const FILETIME written = FileTimeOf(time);
    if (!::SetFileTime(handle_, nullptr, nullptr, &written)) FailLastError(path_);
  }

  void Flush() override {
    Drain();
    if (!::FlushFileBuffers(handle_)) FailWritingLastError(path_);
  }

  // handle_ is cleared before closing on both paths, so the destructor never closes it a second
  // time; when Drain throws, the handle is still closed and that first error passes on.
  void Close() override {
    const HANDLE handle = handle_;
    try {
      Drain();
    } catch (...) {
      handle_ = INVALID_HANDLE_VALUE;
      ::CloseHandle(handle);
      throw;
    }
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) FailWritingLastError(path_);
  }

 protected:
  // Reads at most kLargestTransfer bytes at the offset and may return fewer than count; 0 means
  // the offset is at or past the end.
  size_t ReadSomeAt(uint64_t offset, void* buffer, size_t count) override {
    OVERLAPPED where = At(offset);
    DWORD got = 0;
    if (!::ReadFile(handle_, buffer, static_cast<DWORD>(std::min(count, kLargestTransfer)), &got, &where)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
      FailLastError(path_);
    }
    return got;
  }

  // Loops until every byte is written, each call capped at kLargestTransfer and placed at offset
  // plus what is already done.
  void WriteAllAt(uint64_t offset, const void* buffer, size_t count) override {
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
      OVERLAPPED where = At(offset + done);
      DWORD put = 0;
      const DWORD ask = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
      if (!::WriteFile(handle_, bytes + done, ask, &put, &where)) FailWritingLastError(path_);
      // A write that reports success with no bytes moved is taken as a full disk.
      if (put == 0) throw FileError::Writing(ENOSPC, path_);
      done += put;
    }
  }

 private:
  HANDLE handle_;
  std::string path_;
};

struct OpenRequest {
  DWORD access;
  DWORD disposition;
};

// Read and ReadWrite need the file to exist, CreateNew fails when it exists, and Replace empties
// or makes it; the return after the switch covers a value outside the enumeration.
OpenRequest RequestFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return {GENERIC_READ, OPEN_EXISTING};
    case OpenMode::ReadWrite: return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING};
    case OpenMode::CreateNew: return {GENERIC_WRITE, CREATE_NEW};
    case OpenMode::Replace: return {GENERIC_WRITE, CREATE_ALWAYS};
  }
  return {GENERIC_READ, OPEN_EXISTING};
}

DWORD AttributesOf(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

class WindowsFileSystem : public FileSystem {
 public:
  File Open(const std::string& path, OpenMode mode) override {
    const std::wstring wide = WideFromUtf8(path);
    const OpenRequest request = RequestFor(mode);
    // A link is never followed where a file is made.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL |
                        (mode == OpenMode::Read || mode == OpenMode::ReadWrite ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), request.access, kShareAll, nullptr, request.disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      // Taken before AttributesOf, which may replace the last error.
      const DWORD error = ::GetLastError();
      // The system refuses to open a folder as a file; say what stands there.
      const DWORD attributes = AttributesOf(wide);
      if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw InOutError(NotRegularText(path));
      throw FileError(ErrnoFromWin32(error), path);
    }
    // A pipe, console or other device that opened is closed and refused the same way a folder is.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      throw InOutError(NotRegularText(path));
    }
    return File(std::make_unique<WindowsFile>(handle, path), path);
  }

  EntryKind KindOf(const std::string& path) override {
    const DWORD attributes = AttributesOf(WideFromUtf8(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      // A missing entry, or ERROR_DIRECTORY, answers None rather than an error.
      if (ErrnoFromWin32(error) == ENOENT || error == ERROR_DIRECTORY) return EntryKind::None;
      throw FileError(ErrnoFromWin32(error), path);
    }
    return KindOfAttributes(attributes);
  }

  std::vector<FolderEntry> List(const std::string& folder) override {
    const std::string pattern =
        folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder + "*" : folder + "\\*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(WideFromUtf8(pattern).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    std::vector<FolderEntry> entries;
    if (search == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_NOT_FOUND) return entries;  // an empty drive root
      FailLastError(folder);
    }
    // The first entry comes from FindFirstFileExW, so the test runs after each pass, and the loop
    // ends when FindNextFileW fails.
    do {
      const std::string name = Utf8FromWide(found.cFileName);
      if (name == "." || name == "..") continue;
      entries.push_back({name, KindOfAttributes(found.dwFileAttributes)});
    } while (::FindNextFileW(search, &found));
    // Taken before FindClose; only ERROR_NO_MORE_FILES marks a complete listing, and any other
    // failure throws after the search handle is closed.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) throw FileError(ErrnoFromWin32(error), folder);
    return entries;
  }

  void Rename(const std::string& from, const std::string& to) override {
    // Replaces an existing target; write-through returns only once the move is on the disk.
    Move(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }

  void RenameNew(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, which
    // is what MoveNew waits for to copy instead.
    Move(from, to, MOVEFILE_WRITE_THROUGH);
  }

  void Remove(const std::string& path) override {
    if (!::DeleteFileW(WideFromUtf8(path).c_str())) FailLastError(path);
  }

  void CreateFolder(const std::string& path) override {
    if (!::CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) FailLastError(path);
  }

  // RemoveDirectoryW removes only an empty folder.
  void RemoveFolder(const std::string& path) override {
    if (!::RemoveDirectoryW(WideFromUtf8(path).c_str())) FailLastError(path);
  }

  // Renames are written through to the disk as they happen, and a folder
  // cannot be flushed on its own without an administrator's rights.
  void FlushFolder(const std::string& path) override {
    const DWORD attributes = AttributesOf(WideFromUtf8(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) FailLastError(path);
  }

  // Reads the last-write time by path without opening the file.
  FileTime Modified(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) FailLastError(path);
    return TimeOf(data.ftLastWriteTime);
  }

  void SetModified(const std::string& path, FileTime time) override {
    // Backup semantics let a folder be opened too, and the reparse flag sets the time of a link
    // itself rather than that of its target.
    const HANDLE handle =
        ::CreateFileW(WideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) FailLastError(path);
    const FILETIME written = FileTimeOf(time);
    const bool ok = ::SetFileTime(handle, nullptr, nullptr, &written);
    // Saved before CloseHandle, which may overwrite the last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (!ok) throw FileError(ErrnoFromWin32(error), path);
  }

 private:
  // A target that already exists is named alone in the error; any other failure names both paths
  // as "from -> to".
  static void Move(const std::string& from, const std::string& to, DWORD flags) {
    if (!::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), flags)) {
      const int code = ErrnoFromWin32(::GetLastError());
      throw FileError(code, code == EEXIST ? to : Both(from, to));
    }
  }
};

}  // namespace

// One function-local instance, made on the first call and shared by every caller.
FileSystem& SystemFiles() {
  static WindowsFileSystem files;  // holds no state
  return files;
}

}  // namespace rav
