/*
 * Creates a new, empty folder inside the user's temporary folder, named Prefix plus a random
 * number below 1000000000, and returns its UTF-8 path; any failure is thrown through
 * FailLastError.
 */
#include <windows.h>

#include <random>

#include "platform/errors.h"
#include "platform/path.h"
#include "platform/temp_folder.h"
#include "platform/windows_text.h"

namespace rav {

// The folder is the user's own: the temporary folder lies in the profile.
std::string MakeTempFolder(const std::string& prefix) {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  // A result above MAX_PATH is the buffer size the path would need, so the path did not fit.
  if (length == 0 || length > MAX_PATH) FailLastError("%TEMP%");
  std::random_device seed;
  std::mt19937 random(seed());
  for (int tries = 0;; ++tries) {
    const std::string path = JoinPath(Utf8FromWide(base), prefix + std::to_string(random() % 1000000000u));
    if (::CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) return path;
    // A name already taken draws another number, up to 101 tries; any other error fails at once.
    if (::GetLastError() != ERROR_ALREADY_EXISTS || tries == 100) FailLastError(path);
  }
}

}  // namespace rav
