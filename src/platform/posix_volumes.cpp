// The drives of a POSIX system, read from its mount table.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/volumes.h"

namespace rav {

namespace {

namespace fs = std::filesystem;

// Only the first line is kept, without its newline, so a file holding "1" and a line break
// compares equal to "1"; a missing file gives "".
std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// "\x20" escapes used in the names of /dev/disk/by-label.
std::string DecodeHexEscapes(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      // For example, "a\x20b" becomes "a b": the two hex digits become one byte and the loop skips
      // past them.
      out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

}  // namespace

// Reads this process's whole mount table and hands it to the shared parser and classifier, with a
// probe that asks the live system.
std::vector<Volume> ListVolumes() {
  std::ifstream in("/proc/self/mounts");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return VolumesFromMounts(ParseMountTable(text), SystemVolumeProbe());
}

bool SystemVolumeProbe::IsRemovableDevice(const std::string& device) const {
  std::error_code ec;
  // Resolves links such as those under /dev/disk to the device node itself, whose file name then
  // picks the sysfs entry.
  const fs::path real = fs::canonical(device, ec);
  if (ec) return false;
  fs::path block = fs::path("/sys/class/block") / real.filename();
  // The sysfs entry is a link; resolved, it gives the place where a partition's folder sits inside
  // its disk's folder, which parent_path relies on.
  block = fs::canonical(block, ec);
  if (ec) return false;
  // A partition's flag lives with its whole disk.
  if (fs::exists(block / "partition", ec)) block = block.parent_path();
  return ReadSmallFile(block / "removable") == "1";
}

std::string SystemVolumeProbe::LabelOf(const std::string& device) const {
  std::error_code ec;
  const fs::path real = fs::canonical(device, ec);
  if (ec) return "";
  // Scans every label link and returns the decoded name of the first one that resolves to the same
  // device; an error while listing ends the scan with no label.
  for (fs::directory_iterator it("/dev/disk/by-label", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    if (fs::canonical(it->path(), link_ec) == real && !link_ec) return DecodeHexEscapes(it->path().filename().string());
  }
  return "";
}

bool SystemVolumeProbe::IsFolder(const std::string& path) const {
  std::error_code ec;
  // The error_code form makes a path that cannot be checked count as no folder instead of
  // throwing.
  return fs::is_directory(path, ec);
}

}  // namespace rav
