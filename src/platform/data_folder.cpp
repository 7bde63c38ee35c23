/*
 * Appends "Tavrin" to a home folder; an empty home or the root gives "/Tavrin".
 */
#include "platform/data_folder.h"

namespace rav {

std::string DataFolderIn(const std::string& home) {
  if (home.empty() || home == "/") return "/Tavrin";
  return (home.back() == '/' ? home : home + "/") + "Tavrin";
}

}  // namespace rav
