#pragma once
// What the system tells about the user and the process running the program.
#include <string>
#include <vector>

namespace rav {

// The user's home folder as the system's user records hold it ("" when
// they hold none); for when the environment does not say.
std::string HomeFolderOfUser();

// Whether the standard input is a terminal a person can answer at.
bool StandardInputIsTerminal();

// Whether the process may enter Folder (open files inside it); the error
// number of the refusal otherwise (0 when it may).
int FolderEntryRefusal(const std::string& folder);

// The program's command-line arguments as UTF-8, its name first. Windows
// gives main() them in the system's code page, which cannot hold every
// name; they are taken from the system's wide command line there.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// While one lives, a Windows console shows the program's UTF-8 output (and
// reads its answers) as UTF-8 rather than in the console's own code page;
// the console gets its code pages back afterwards. Nothing elsewhere.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  unsigned output_ = 0, input_ = 0;  // the code pages it had; 0: none
};

}  // namespace rav
