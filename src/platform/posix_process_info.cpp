/*
 * POSIX answers about the user and the process: the home folder from the password database,
 * terminal and folder-entry checks, and the arguments exactly as main received them.
 */
#include "platform/process_info.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace rav {

std::string HomeFolderOfUser() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit, and a 16384-byte buffer is used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed lookup, a missing record or a record without a home folder all give the empty string.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "";
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

// X_OK on a folder tests whether it may be entered; errno then holds the refusal.
int FolderEntryRefusal(const std::string& folder) { return ::access(folder.c_str(), X_OK) == 0 ? 0 : errno; }

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

// A terminal here takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace rav
