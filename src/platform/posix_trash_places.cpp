/*
 * Answers the trash code's questions about this POSIX system: where the user's trash lies, the
 * user's id, and which folders share a volume, judged by the device number that stat reports. A
 * path that does not exist yet is replaced by its nearest existing parent before its device is
 * looked up. One instance, made on first use, serves the whole program through SystemTrashPlaces.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/path.h"
#include "platform/trash_places.h"

namespace rav {

namespace {

std::optional<dev_t> DeviceOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

// Path itself, or the nearest parent that exists.
std::string Existing(std::string path) {
  struct stat st {};
  // lstat lets a dangling link count as existing; each failure moves one folder up and stops once
  // ParentFolder gives back the same path.
  while (!path.empty() && ::lstat(path.c_str(), &st) != 0) {
    const std::string parent = ParentFolder(path);
    if (parent == path) break;
    path = parent;
  }
  return path.empty() ? "/" : path;
}

class PosixTrashPlaces : public TrashPlaces {
 public:
  std::optional<std::string> HomeTrash() override {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only absolute values are taken, so a relative XDG_DATA_HOME or HOME is passed over.
    if (data && data[0] == '/') return JoinPath(data, "Trash");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return JoinPath(home, ".local/share/Trash");
    return std::nullopt;
  }

  std::string UserId() override { return std::to_string(::getuid()); }

  bool SameVolume(const std::string& path, const std::string& folder) override {
    const auto a = DeviceOf(Existing(path));
    const auto b = DeviceOf(folder);
    return a && b && *a == *b;
  }

  std::string VolumeTop(const std::string& path) override {
    std::string top = Existing(path);
    const auto device = DeviceOf(top);
    if (!device) return "/";
    for (;;) {
      const std::string parent = ParentFolder(top);
      // Climbs while the parent shares the device: for /mnt/usb/a on a stick mounted at /mnt/usb,
      // /mnt lies on another device, so /mnt/usb is returned.
      if (parent.empty() || parent == top || DeviceOf(parent) != device) return top;
      top = parent;
    }
  }

  bool IsStickyFolder(const std::string& path) override {
    struct stat st {};
    // lstat makes a link to a sticky folder fail the test.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
  }

  void CreatePrivateFolder(const std::string& path) override {
    // Mode 0700 lets only the owner enter; a folder that already exists fails with EEXIST.
    if (::mkdir(path.c_str(), 0700) != 0) throw FileError(errno, path);
  }
};

}  // namespace

TrashPlaces& SystemTrashPlaces() {
  static PosixTrashPlaces places;
  return places;
}

}  // namespace rav
