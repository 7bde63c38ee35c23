/*
 * Finds a folder's size type by the extension of its last path component, or gives -1 when no
 * table entry matches.
 */
#include "records/size_types.h"

#include <string>

namespace rav {

int SizeTypeOfFolder(std::string_view folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
  const auto slash = folder.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return -1;
  std::string ext(name.substr(dot));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int i = 0; i < kSizeTypeCount; ++i)
    if (ext == kSizeTypes[i].extension) return i;
  return -1;
}

}  // namespace rav
