/*
 * Reports the bytes free to the calling user on the volume holding a folder, or nothing when the
 * system cannot tell.
 */
#include "platform/free_space.h"
#include "platform/windows_text.h"

namespace rav {

std::optional<uint64_t> FreeSpaceOf(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(WideFromUtf8(folder).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return static_cast<uint64_t>(available.QuadPart);
}

}  // namespace rav
