#pragma once
// Paths built and taken apart as text, one way for the whole program.
#include <string>
#include <string_view>

namespace rav {

// Folder joined with Name by one separator. An empty Folder gives Name.
std::string JoinPath(const std::string& folder, const std::string& name);

// The last component of Path, trailing separators ignored ("" for a root).
std::string LastComponent(const std::string& path);

// The folder that holds Path, trailing separators of Path ignored ("" when
// Path has no separator).
std::string ParentFolder(const std::string& path);

// A separator of a stored name on any platform: '/' or '\\'.
bool IsPathSeparator(char c);

// Letters compared without regard to ASCII case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Whether Name, taken from outside (a database, an archive, an earlier
// version), is one plain component of a path: not empty, not "." or "..",
// no separator of any platform, no colon (a drive letter, or another
// stream of a file on Windows), no NUL.
bool IsPlainName(std::string_view name);

}  // namespace rav
