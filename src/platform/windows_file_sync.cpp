#include <io.h>

#include "platform/file_sync.h"
#include "platform/windows_text.h"

namespace rav {

bool FlushFile(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  return ::_commit(::_fileno(file)) == 0;
}

// Renames are written through as they happen; a folder has nothing more to
// put on the disk that an ordinary user may ask for.
bool FlushFolder(const std::string& folder) {
  return ::GetFileAttributesW(WideFromUtf8(folder).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace rav
