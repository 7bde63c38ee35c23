#pragma once
// The fixed data folder, where imported databases go and where the program
// starts looking for databases: "C:\Tavrin" on Windows, ~/Tavrin elsewhere.
#include <string>

namespace rav {

// The data folder for a home folder.
std::string DataFolderIn(const std::string& home);

// The data folder of the user running the program: C:\Tavrin on Windows;
// elsewhere in the home folder (HOME, else the password database's).
std::string DataFolder();

}  // namespace rav
