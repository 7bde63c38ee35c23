#pragma once
// The Windows side of the platform layer speaks to the system in UTF-16
// and in Win32 error codes; the program speaks UTF-8 and errno values.
// Only windows_*.cpp include this.
#include <windows.h>

#include <string>

namespace rav {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// The errno value that carries the same meaning as a Win32 error, so that
// FileError words it as on any system and tells a full disk apart.
int ErrnoFromWin32(DWORD error);

// The system's last error as FileError, for Path.
[[noreturn]] void FailLastError(const std::string& path);
[[noreturn]] void FailWritingLastError(const std::string& path);

}  // namespace rav
