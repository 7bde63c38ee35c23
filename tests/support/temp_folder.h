#pragma once
// A fresh folder under the system's temporary folder that lives as long as
// the object, so that every test starts from an empty place and leaves
// nothing behind.
#include <filesystem>
#include <string>

namespace rav::test {

class TempFolder {
 public:
  TempFolder();
  // Inside Base rather than the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& base);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole content of a file (empty when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& file);
// Writes Bytes as the whole content of File; throws std::runtime_error when it cannot.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace rav::test
