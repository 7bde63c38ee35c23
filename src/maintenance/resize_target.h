#pragma once
// Where a resized database goes: a folder named after the database, with
// the extension of the new size type, beside it unless the user chose
// another parent and name.
#include <string>

namespace rav {

struct ResizeName {
  std::string dirName;  // the parent folder
  std::string dbName;   // the database's name without its extension
};

// The parent of DBFolder and its own name without the size-type extension.
ResizeName DefaultResizeName(const std::string& dbFolder);

// DirName + separator + DbName + the extension of SizeType.
std::string NewDatabaseFolder(const ResizeName& name, int sizeType);

// "Database %s exists - please change".
std::string DatabaseExistsText(const std::string& folder);

// The characters a database name may hold: blank ! # $ % & ' ( ) - 0-9 @
// A-Z [ ] ^ _ ` a-z. Everything else (separators, dots, control characters,
// anything outside ASCII) is refused.
bool IsAllowedNameChar(char c);
bool IsAllowedDatabaseName(const std::string& name);

}  // namespace rav
