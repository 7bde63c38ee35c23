/*
 * Checks how mount-table text becomes the list of volumes a user browses, with FakeProbe standing
 * in for the device queries. ParseMountTable splits each line into fields and decodes its octal
 * escapes. VolumesFromMounts then drops system mounts and files, keeps the later of two mounts on
 * the same root, sorts the volumes by root with "/" always present, and gives each one a kind, a
 * label and case rules. VolumeOfPath maps a path to the volume with the deepest matching root, or
 * to "/" when no volume matches.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>

#include <set>

namespace rav {
namespace {

// Answers the probe's questions from fixed sets, and records in `asked` every device whose label
// is requested.
class FakeProbe : public VolumeProbe {
 public:
  bool IsRemovableDevice(const std::string& device) const override { return removable.count(device) > 0; }
  std::string LabelOf(const std::string& device) const override {
    asked.insert(device);
    // Only these two devices have a label, so any other device comes back with an empty one.
    return device == "/dev/sda2" ? "SYSTEM" : device == "/dev/sdb1" ? "STICK" : "";
  }
  // Every path counts as a folder except those listed in `files`, so the bind mount on /etc/hosts
  // reads as a file.
  bool IsFolder(const std::string& path) const override { return files.count(path) == 0; }

  std::set<std::string> removable{"/dev/sdb1"};
  std::set<std::string> files{"/etc/hosts"};
  // This is mutable because LabelOf is const but still has to record each request.
  mutable std::set<std::string> asked;
};

// A desktop's mount table, with the kernel's own mounts among the drives.
const char* kDesktopMounts =
    "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "udev /dev devtmpfs rw,nosuid,relatime 0 0\n"
    "devpts /dev/pts devpts rw 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev 0 0\n"
    "/dev/sda2 / ext4 rw,relatime 0 0\n"
    "tmpfs /dev/shm tmpfs rw 0 0\n"
    "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
    "/dev/loop3 /snap/core/123 squashfs ro 0 0\n"
    "/dev/sda1 /boot/efi vfat rw 0 0\n"
    "/dev/sda3 /home ext4 rw 0 0\n"
    "tmpfs /tmp tmpfs rw 0 0\n"
    "tmpfs /run/user/1000 tmpfs rw 0 0\n"
    "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
    "/dev/sdb1 /media/ann/STICK vfat rw 0 0\n"
    "/dev/sr0 /media/ann/Family\\040CD iso9660 ro 0 0\n"
    "//nas/family\\040tree /mnt/nas cifs rw 0 0\n"
    "server:/export/gen /mnt/gen nfs4 rw 0 0\n"
    "/dev/sda2 /etc/hosts ext4 rw 0 0\n"
    "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
    "/dev/sdc1 /mnt/backup xfs rw 0 0\n";

TEST(Volumes, ParsesMountLinesAndDecodesEscapes) {
  // The escapes are \040 (space), \011 (tab) and \134 (backslash). "broken" has too few fields and
  // the empty line has none, so exactly one mount survives.
  const auto mounts = ParseMountTable("//nas/a\\040b /mnt/x\\011y\\134z cifs rw 0 0\nbroken\n\n");
  ASSERT_EQ(mounts.size(), 1u);
  EXPECT_EQ(mounts[0].source, "//nas/a b");
  EXPECT_EQ(mounts[0].mount_point, "/mnt/x\ty\\z");
  EXPECT_EQ(mounts[0].fs_type, "cifs");
}

TEST(Volumes, ListsTheDrivesAUserBrowsesWithTheirKinds) {
  FakeProbe probe;
  const auto volumes = VolumesFromMounts(ParseMountTable(kDesktopMounts), probe);
  struct Expected {
    const char* root;
    DriveKind kind;
    const char* label;
    const char* fs;
  };
  // The roots come in sorted order. /mnt/backup is mounted twice and its later xfs line wins. The
  // kernel, snap, /boot/efi, /run, /dev/shm and gvfs mounts are left out, and so is the /etc/hosts
  // file.
  const Expected expected[] = {
      {"/", DriveKind::Fixed, "SYSTEM", "ext4"},
      {"/home", DriveKind::Fixed, "", "ext4"},
      {"/media/ann/Family CD", DriveKind::CdRom, "", "iso9660"},
      {"/media/ann/STICK", DriveKind::Removable, "", "vfat"},
      {"/mnt/backup", DriveKind::Fixed, "", "xfs"},
      {"/mnt/gen", DriveKind::Network, "", "nfs4"},
      {"/mnt/nas", DriveKind::Network, "", "cifs"},
      {"/tmp", DriveKind::RamDisk, "", "tmpfs"},
  };
  ASSERT_EQ(volumes.size(), std::size(expected));
  for (size_t i = 0; i < volumes.size(); ++i) {
    EXPECT_EQ(volumes[i].root, expected[i].root);
    EXPECT_EQ(volumes[i].kind, expected[i].kind) << volumes[i].root;
    EXPECT_EQ(volumes[i].label, expected[i].label) << volumes[i].root;
    EXPECT_EQ(volumes[i].fs_type, expected[i].fs) << volumes[i].root;
  }
  // Index 6 is /mnt/nas, which shows that the escapes in the source field are decoded too, not
  // only those in the mount point.
  EXPECT_EQ(volumes[6].source, "//nas/family tree");
  // A removable drive is never asked for its label.
  EXPECT_EQ(probe.asked.count("/dev/sdb1"), 0u);
}

TEST(Volumes, CaseRulesFollowTheFileSystem) {
  FakeProbe probe;
  // The three file systems cover the three case rules: ext4 is sensitive and preserving, msdos is
  // neither, and ntfs3 is insensitive but preserving.
  const auto volumes = VolumesFromMounts(ParseMountTable("/dev/sda1 / ext4 rw 0 0\n/dev/sdd1 /mnt/old msdos rw 0 0\n"
                                                         "/dev/sde1 /mnt/win ntfs3 rw 0 0\n"),
                                         probe);
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_TRUE(volumes[0].case_sensitive && volumes[0].case_preserved);
  EXPECT_FALSE(volumes[1].case_sensitive || volumes[1].case_preserved);
  EXPECT_TRUE(!volumes[2].case_sensitive && volumes[2].case_preserved);
  // On a case-insensitive volume, two spellings that differ only in case name the same path; on
  // ext4 they do not.
  EXPECT_TRUE(SamePathOnVolume("/mnt/win/Data", "/mnt/win/DATA", volumes[2]));
  EXPECT_FALSE(SamePathOnVolume("/home/Data", "/home/DATA", volumes[0]));
}

TEST(Volumes, RootIsAlwaysThereEvenInAContainer) {
  FakeProbe probe;
  // A container's root is an overlay, the table may also lack it altogether.
  auto volumes = VolumesFromMounts(ParseMountTable("overlay / overlay rw 0 0\nproc /proc proc rw 0 0\n"), probe);
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].root, "/");
  EXPECT_EQ(volumes[0].kind, DriveKind::Fixed);

  // With no "/" line in the table, a root is added in front of the other volumes.
  volumes = VolumesFromMounts(ParseMountTable("/dev/sdc1 /data ext4 rw 0 0\n"), probe);
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].root, "/");
  EXPECT_EQ(volumes[1].root, "/data");
}

TEST(Volumes, RunningSystemHasARoot) {
  // This uses the machine's own volumes, so the test asserts no more than that a root comes first.
  const auto volumes = ListVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes[0].root, "/");
}

TEST(Volumes, PathBelongsToTheDeepestVolume) {
  FakeProbe probe;
  const auto volumes = VolumesFromMounts(ParseMountTable(kDesktopMounts), probe);
  struct Case {
    const char* path;
    const char* root;
  };
  // "/homework" falls to "/" because a root matches only at a component boundary. "/media/ann" has
  // no volume of its own, so it falls to "/" too.
  const Case cases[] = {{"/", "/"},
                        {"/home", "/home"},
                        {"/home/ann/Tavrin", "/home"},
                        {"/homework", "/"},
                        {"/media/ann/STICK/oak.tav", "/media/ann/STICK"},
                        {"/media/ann", "/"}};
  for (const Case& c : cases) EXPECT_EQ(VolumeOfPath(volumes, c.path).root, c.root) << c.path;
  // Even an empty volume list yields a volume rooted at "/".
  EXPECT_EQ(VolumeOfPath({}, "/x").root, "/");
}

TEST(Volumes, PathBelongsToItsDriveWhateverTheCaseOrSeparator) {
  std::vector<Volume> drives(2);
  drives[0].root = "C:\\";
  drives[1].root = "D:\\";
  struct Case {
    const char* path;
    const char* root;
  };
  // Drive letters match in either case and with either separator, and a bare "D:" matches too. An
  // unknown drive, a UNC share and a two-letter prefix fall back to "/".
  const Case cases[] = {
      {"C:\\", "C:\\"}, {"C:\\Tavrin\\Oak.tav", "C:\\"}, {"c:/Tavrin", "C:\\"}, {"D:", "D:\\"}, {"d:\\x", "D:\\"},
      {"E:\\x", "/"},   {"\\\\server\\share", "/"},      {"CD:\\x", "/"}};
  for (const Case& c : cases) EXPECT_EQ(VolumeOfPath(drives, c.path).root, c.root) << c.path;
}

}  // namespace
}  // namespace rav
