#include "platform/volumes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace rav {

namespace {

namespace fs = std::filesystem;

// "\040" and friends as the kernel writes blanks, tabs, new lines and
// backslashes inside mount table fields.
std::string DecodeOctalEscapes(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// File systems that only present the kernel's own state.
const std::set<std::string> kPseudoTypes = {
    "proc",        "sysfs",      "devtmpfs", "devpts",      "cgroup",          "cgroup2",   "mqueue",    "debugfs",
    "tracefs",     "securityfs", "pstore",   "bpf",         "configfs",        "fusectl",   "hugetlbfs", "autofs",
    "binfmt_misc", "efivarfs",   "nsfs",     "rpc_pipefs",  "selinuxfs",       "squashfs",  "overlay",   "aufs",
    "ramfs",       "devfs",      "nfsd",     "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs"};

const std::set<std::string> kNetworkTypes = {
    "nfs",         "nfs4",           "cifs",    "smb3",  "smbfs",      "ncpfs",       "afs",
    "ceph",        "glusterfs",      "9p",      "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs",
    "fuse.davfs2", "fuse.glusterfs", "virtiofs"};

const std::set<std::string> kCdTypes = {"iso9660", "udf"};

// Volumes that keep the case of names but find "A" and "a" the same.
const std::set<std::string> kCaseBlindTypes = {"vfat", "exfat", "ntfs",  "ntfs3",   "fuseblk",
                                               "cifs", "smb3",  "smbfs", "hfsplus", "apfs"};

// A drive root such as "C:\\" is matched with either separator, as the
// system itself takes them; mount points never look like one.
bool IsDriveRoot(const std::string& folder) { return folder.size() == 3 && folder[1] == ':'; }

// A drive's letter is taken in either case and its root with either
// separator: "c:/data" lies on "C:\".
bool OnDrive(const std::string& path, const std::string& root) {
  const auto letter = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  return path.size() >= 2 && letter(path[0]) == letter(root[0]) && path[1] == ':' &&
         (path.size() == 2 || path[2] == '/' || path[2] == '\\');
}

bool Below(const std::string& path, const std::string& folder) {
  if (IsDriveRoot(folder)) return OnDrive(path, folder);
  if (path == folder) return true;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.rfind(prefix, 0) == 0;
}

// System areas where nothing a user browses to is mounted.
bool InSystemArea(const std::string& mount_point) {
  if (Below(mount_point, "/run/media")) return false;
  for (const char* area :
       {"/proc", "/sys", "/dev", "/run", "/snap", "/var/lib/docker", "/var/lib/snapd", "/var/lib/kubelet", "/boot/efi"})
    if (Below(mount_point, area)) return true;
  return false;
}

// A RAM file system is a drive only where people put files on purpose.
bool IsUserRamDisk(const std::string& mount_point) {
  if (mount_point == "/tmp" || mount_point == "/var/tmp") return true;
  for (const char* area : {"/mnt", "/media", "/run/media", "/home", "/srv"})
    if (Below(mount_point, area) && mount_point != area) return true;
  return false;
}

bool IsUnderMediaFolder(const std::string& mount_point) {
  return Below(mount_point, "/media") || Below(mount_point, "/run/media");
}

std::optional<DriveKind> Classify(const MountEntry& m, const VolumeProbe& probe) {
  const bool root = m.mount_point == "/";
  if (kNetworkTypes.count(m.fs_type)) return DriveKind::Network;
  if (m.fs_type == "tmpfs" || m.fs_type == "ramfs") {
    if (root || IsUserRamDisk(m.mount_point)) return DriveKind::RamDisk;
    return std::nullopt;
  }
  if (root) return DriveKind::Fixed;
  if (kPseudoTypes.count(m.fs_type) || InSystemArea(m.mount_point)) return std::nullopt;
  if (kCdTypes.count(m.fs_type) || m.source.rfind("/dev/sr", 0) == 0) return DriveKind::CdRom;
  const bool device = m.source.rfind("/dev/", 0) == 0;
  if (device && probe.IsRemovableDevice(m.source)) return DriveKind::Removable;
  if (IsUnderMediaFolder(m.mount_point)) return DriveKind::Removable;
  if (device || m.fs_type.rfind("fuse", 0) == 0 || m.fs_type == "zfs" || m.fs_type == "btrfs") return DriveKind::Fixed;
  // Anything else without a device behind it is taken for system plumbing.
  return std::nullopt;
}

Volume MakeVolume(const MountEntry& m, DriveKind kind, const VolumeProbe& probe) {
  Volume v;
  v.root = m.mount_point;
  v.source = m.source;
  v.fs_type = m.fs_type;
  v.kind = kind;
  if (kind != DriveKind::Removable && kind != DriveKind::Network && m.source.rfind("/dev/", 0) == 0)
    v.label = probe.LabelOf(m.source);
  v.case_sensitive = !kCaseBlindTypes.count(m.fs_type) && m.fs_type != "msdos";
  v.case_preserved = m.fs_type != "msdos";
  return v;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    MountEntry m;
    if (!(fields >> m.source >> m.mount_point >> m.fs_type)) continue;
    m.source = DecodeOctalEscapes(m.source);
    m.mount_point = DecodeOctalEscapes(m.mount_point);
    if (m.mount_point.empty() || m.mount_point.front() != '/') continue;
    entries.push_back(std::move(m));
  }
  return entries;
}

std::vector<Volume> VolumesFromMounts(const std::vector<MountEntry>& mounts, const VolumeProbe& probe) {
  // The last mount on a mount point hides the ones before it.
  std::map<std::string, const MountEntry*> last;
  for (const auto& m : mounts) last[m.mount_point] = &m;

  std::vector<Volume> volumes;
  for (const auto& [point, m] : last) {
    auto kind = Classify(*m, probe);
    if (!kind || (point != "/" && !probe.IsFolder(point))) continue;
    volumes.push_back(MakeVolume(*m, *kind, probe));
  }
  // The map keeps mount points in order, so "/" already leads when present.
  if (volumes.empty() || volumes.front().root != "/") {
    Volume root;
    root.root = "/";
    volumes.insert(volumes.begin(), root);
  }
  return volumes;
}

Volume VolumeOfPath(const std::vector<Volume>& volumes, const std::string& path) {
  const Volume* best = nullptr;
  for (const auto& v : volumes)
    if (Below(path, v.root) && (!best || v.root.size() > best->root.size())) best = &v;
  if (best) return *best;
  Volume root;
  root.root = "/";
  return root;
}

bool SamePathOnVolume(const std::string& a, const std::string& b, const Volume& volume) {
  if (volume.case_sensitive) return a == b;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace rav
