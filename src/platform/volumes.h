#pragma once
// The drives a user can choose a folder on. Where the classic program asked
// the system for drive letters and volume labels, this layer reads the mount
// table: the root "/" and every mounted volume a user would browse, each
// with the kind of drive it is, its label and how it treats letter case.
// Pseudo file systems (proc, sysfs, cgroup, tmpfs below /run ...) are left
// out.
#include <string>
#include <vector>

namespace rav {

enum class DriveKind { Removable, Fixed, Network, CdRom, RamDisk };

// One line of a mount table (/proc/self/mounts format), octal escapes such
// as "\040" for a blank already decoded.
struct MountEntry {
  std::string source;  // device, "server:/export", "//server/share" ...
  std::string mount_point;
  std::string fs_type;
};

std::vector<MountEntry> ParseMountTable(const std::string& text);

struct Volume {
  std::string root;    // the mount point, the drive's identity: "/", "/media/ann/USB"
  std::string source;  // the device, or for a network drive its remote name
  std::string fs_type;
  DriveKind kind = DriveKind::Fixed;
  std::string label;           // empty when the volume has none or was not asked
  bool case_sensitive = true;  // distinguishes "a" from "A"
  bool case_preserved = true;  // keeps names as they were typed
};

// The questions that reach beyond the mount table, replaceable in tests.
class VolumeProbe {
 public:
  virtual ~VolumeProbe() = default;
  // The block device is marked removable by the system (USB sticks, card
  // readers, floppies).
  virtual bool IsRemovableDevice(const std::string& device) const = 0;
  // The file-system label of a block device, empty when it has none.
  virtual std::string LabelOf(const std::string& device) const = 0;
  // Bind mounts of single files are no drives.
  virtual bool IsFolder(const std::string& path) const = 0;
};

// Asks the running system (/sys/class/block, /dev/disk/by-label).
class SystemVolumeProbe : public VolumeProbe {
 public:
  bool IsRemovableDevice(const std::string& device) const override;
  std::string LabelOf(const std::string& device) const override;
  bool IsFolder(const std::string& path) const override;
};

// The drives among the mounts: "/" first (also when the table lacks it),
// then the others ordered by mount point. A mount point mounted over keeps
// only its last mount. Removable drives are not asked for their label, so
// listing never wakes an empty drive.
std::vector<Volume> VolumesFromMounts(const std::vector<MountEntry>& mounts, const VolumeProbe& probe);

// The drives of the running system.
std::vector<Volume> ListVolumes();

// The drive that holds an absolute path: the volume with the longest root
// that is the path or one of its ancestors; "/" when none matches (also for
// an empty list, where a stand-in root volume is returned).
Volume VolumeOfPath(const std::vector<Volume>& volumes, const std::string& path);

// Whether two paths name the same place on a volume with these case rules.
bool SamePathOnVolume(const std::string& a, const std::string& b, const Volume& volume);

}  // namespace rav
