/*
 * Derives where a resized database goes from the open database's folder, and checks a typed name
 * against a fixed set of ASCII characters. DefaultResizeName splits the folder into parent and
 * name, and NewDatabaseFolder joins them again with the new size type's extension.
 */
#include "maintenance/resize_target.h"

#include <cstring>

#include "maintenance/rebuild_files.h"
#include "platform/path.h"
#include "records/size_types.h"

namespace rav {

ResizeName DefaultResizeName(const std::string& dbFolder) {
  std::string folder = dbFolder;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const auto slash = folder.find_last_of("/\\");
  ResizeName name;
  name.dirName = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  name.dbName = slash == std::string::npos ? folder : folder.substr(slash + 1);
  // Only a name that SizeTypeOfFolder recognises loses its text from the last dot on; any other
  // name stays whole.
  if (SizeTypeOfFolder(name.dbName) >= 0) name.dbName.erase(name.dbName.rfind('.'));
  return name;
}

std::string NewDatabaseFolder(const ResizeName& name, int sizeType) {
  return JoinPath(name.dirName, name.dbName + std::string(kSizeTypes.at(sizeType).extension));
}

std::string DatabaseExistsText(const std::string& folder) { return "Database " + folder + " exists - please change"; }

bool IsAllowedNameChar(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  // The '\0' test is needed because strchr also finds the string's terminating null.
  return c != '\0' && std::strchr(" !#$%&'()-@[]^_`", c) != nullptr;
}

bool IsAllowedDatabaseName(const std::string& name) {
  for (char c : name)
    if (!IsAllowedNameChar(c)) return false;
  return true;
}

}  // namespace rav
