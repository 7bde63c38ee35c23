// Reading database files through C runtime descriptors over Win32 handles,
// for the readers that still hold a descriptor.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/errors.h"
#include "platform/file_read.h"
#include "platform/windows_text.h"

namespace rav {

std::string NotRegularText(const std::string& path) { return path + " is not a regular file"; }

// Opens a path with POSIX-style flags through CreateFileW and hands the handle to the C runtime as
// a descriptor: -1 with errno set on most failures, but a folder or a handle that is not a disk
// file throws instead.
int OpenPlainFile(const std::string& path, int flags) {
  const std::wstring wide = WideFromUtf8(path);
  const bool writes = (flags & (O_WRONLY | O_RDWR)) != 0;
  const DWORD access = (flags & O_WRONLY) ? GENERIC_WRITE : writes ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  // Without O_CREAT only an existing file opens; with it, O_EXCL makes a new file, O_TRUNC empties
  // or makes one, and otherwise an existing file opens or a new one is made.
  if (flags & O_CREAT) disposition = (flags & O_EXCL) ? CREATE_NEW : (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
  const HANDLE handle = ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Read before GetFileAttributesW, which may replace the last error.
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw InOutError(NotRegularText(path));
    errno = ErrnoFromWin32(error);
    return -1;
  }
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    throw InOutError(NotRegularText(path));
  }
  // On success the descriptor owns the handle; on failure the handle is closed here and EMFILE is
  // reported.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (writes ? 0 : _O_RDONLY));
  if (fd < 0) {
    ::CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

int OpenPlainFileForReading(const std::string& path) {
  const int fd = OpenPlainFile(path, O_RDONLY);
  if (fd < 0) throw InOutError::FromErrno(errno);
  return fd;
}

void ReadExactly(int fd, int64_t offset, void* out, int64_t len) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  char* bytes = static_cast<char*>(out);
  int64_t done = 0;
  while (done < len) {
    // Each pass reads at an explicit offset split into its low and high 32 bits (4 GiB + 8 gives
    // Offset 8, OffsetHigh 1), at most 1 GiB at a time so the count fits a DWORD.
    const uint64_t at = static_cast<uint64_t>(offset + done);
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD ask = static_cast<DWORD>(std::min<int64_t>(len - done, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(handle, bytes + done, ask, &got, &where)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) throw InOutError(kReadPastEnd);
      throw InOutError("Disk read error");
    }
    // A read that returns no bytes before len is reached means the file ended early.
    if (got == 0) throw InOutError(kReadPastEnd);
    done += got;
  }
}

}  // namespace rav
