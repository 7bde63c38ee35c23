#include <windows.h>

#include <thread>

#include "platform/errors.h"
#include "platform/process.h"
#include "platform/windows_text.h"

namespace rav {

namespace {

// A handle closed when the object goes.
struct Handle {
  HANDLE handle = nullptr;
  Handle() = default;
  explicit Handle(HANDLE h) : handle(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void Close() {
    if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    handle = nullptr;
  }
};

// One argument as the C runtime of the started program splits its command
// line again: quoted when it holds blanks or quotes, backslashes doubled
// before a quote.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::string ReadAll(HANDLE pipe) {
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  return bytes;
}

void MakePipe(Handle& read, Handle& write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(&read.handle, &write.handle, &inherit, 0)) FailLastError("pipe");
  // Only the child's end is inherited.
  ::SetHandleInformation(read.handle, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

ProcessOutcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                          std::optional<std::chrono::milliseconds> deadline) {
  const std::wstring wideProgram = WideFromUtf8(program);
  std::wstring commandLine = Quoted(wideProgram);
  for (const std::string& a : args) commandLine += L" " + Quoted(WideFromUtf8(a));

  Handle outRead, outWrite, errRead, errWrite;
  MakePipe(outRead, outWrite);
  MakePipe(errRead, errWrite);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle input(
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.handle;
  startup.hStdOutput = outWrite.handle;
  startup.hStdError = errWrite.handle;
  PROCESS_INFORMATION started{};
  // No application name: a bare name is looked for along PATH.
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &started))
    FailLastError(program);
  Handle process(started.hProcess), thread(started.hThread);
  outWrite.Close();
  errWrite.Close();
  input.Close();

  ProcessOutcome outcome;
  // Read while the deadline runs, so that a program filling one pipe never
  // waits on the other or on this thread.
  std::thread output([&] { outcome.out = ReadAll(outRead.handle); });
  std::thread errors([&] { outcome.err = ReadAll(errRead.handle); });
  const DWORD limit = deadline ? static_cast<DWORD>(deadline->count()) : INFINITE;
  if (::WaitForSingleObject(process.handle, limit) == WAIT_TIMEOUT) {
    // Refused only when it has just ended by itself.
    outcome.hung = ::TerminateProcess(process.handle, 1) != 0;
    ::WaitForSingleObject(process.handle, INFINITE);
  }
  output.join();
  errors.join();
  DWORD code = 0;
  if (!outcome.hung && ::GetExitCodeProcess(process.handle, &code)) outcome.status = static_cast<int>(code);
  return outcome;
}

}  // namespace rav
