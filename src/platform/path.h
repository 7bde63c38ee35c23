#pragma once
// Paths built and taken apart as text, one way for the whole program.
#include <filesystem>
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

// Whether Path starts at a root (or, on Windows, a drive) rather than at
// the current folder.
bool IsAbsolutePath(const std::string& path);
// Path without separators at its end, its root kept ("/", "C:\\").
std::string WithoutTrailingSeparators(const std::string& path);

// Path made absolute against the current folder, "." and ".." taken out
// as text (links are not looked at). Throws FileError when the current
// folder cannot be told.
std::string AbsolutePath(const std::string& path);

// The current folder; empty when it cannot be told (it was removed).
std::string CurrentFolder();

// A separator of a stored name on any platform: '/' or '\\'.
bool IsPathSeparator(char c);

// Letters compared without regard to ASCII case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// The one spelling of Name that every spelling equal to it, so compared,
// shares.
std::string FoldedCase(std::string_view name);

// Whether Name, taken from outside (a database, an archive, an earlier
// version), is one plain component of a path: not empty, not "." or "..",
// no separator of any platform, no colon (a drive letter, or another
// stream of a file on Windows), no NUL.
bool IsPlainName(std::string_view name);

// The program keeps paths as UTF-8 text. A std::filesystem::path built
// straight from a std::string reads it in the system's code page on Windows,
// so paths cross over only through these two.
std::filesystem::path FileSystemPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace rav
