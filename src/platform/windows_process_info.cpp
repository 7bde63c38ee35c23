#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <cstdio>

#include "platform/process_info.h"
#include "platform/windows_text.h"

namespace rav {

std::string HomeFolderOfUser() {
  wchar_t profile[MAX_PATH + 1];
  const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return "";
  return Utf8FromWide(std::wstring(profile, length));
}

bool StandardInputIsTerminal() { return ::_isatty(::_fileno(stdin)) != 0; }

// A folder that can be found can be entered: what it allows is told when
// a file in it is opened.
int FolderEntryRefusal(const std::string& folder) {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoFromWin32(::GetLastError());
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

// Without a console (output to a file or a pipe) both calls answer 0 and
// nothing is changed.
Utf8Console::Utf8Console() : output_(::GetConsoleOutputCP()), input_(::GetConsoleCP()) {
  if (output_) ::SetConsoleOutputCP(CP_UTF8);
  if (input_) ::SetConsoleCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
  if (output_) ::SetConsoleOutputCP(output_);
  if (input_) ::SetConsoleCP(input_);
}

}  // namespace rav
