// The drives of a Windows PC, as the system lists them: one per drive
// letter, with its kind, label and remote name.
#include <windows.h>
#include <winnetwk.h>

#include <optional>

#include "platform/volumes.h"
#include "platform/windows_text.h"

namespace rav {

namespace {

std::wstring RootOf(wchar_t letter) { return std::wstring{letter, L':', L'\\'}; }

std::optional<DriveKind> KindOfDrive(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return DriveKind::Removable;
    case DRIVE_FIXED: return DriveKind::Fixed;
    case DRIVE_REMOTE: return DriveKind::Network;
    case DRIVE_CDROM: return DriveKind::CdRom;
    case DRIVE_RAMDISK: return DriveKind::RamDisk;
    default: return std::nullopt;  // no root folder, or unknown
  }
}

// "\\server\share" behind a mapped drive letter.
std::string RemoteNameOf(wchar_t letter) {
  const wchar_t local[] = {letter, L':', L'\0'};
  wchar_t remote[MAX_PATH + 1];
  DWORD size = MAX_PATH + 1;
  if (::WNetGetConnectionW(local, remote, &size) != NO_ERROR) return "";
  return Utf8FromWide(remote);
}

// Asks the volume for its label, file system and case rules. Names on
// Windows never differ by case alone, whatever the file system could do.
void DescribeVolume(const std::wstring& root, Volume& volume) {
  wchar_t label[MAX_PATH + 1] = {};
  wchar_t fsName[MAX_PATH + 1] = {};
  DWORD flags = 0;
  volume.case_sensitive = false;
  if (!::GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, &flags, fsName, MAX_PATH + 1))
    return;
  volume.label = Utf8FromWide(label);
  volume.fs_type = Utf8FromWide(fsName);
  volume.case_preserved = (flags & FILE_CASE_PRESERVED_NAMES) != 0;
}

}  // namespace

std::vector<Volume> ListVolumes() {
  std::vector<Volume> volumes;
  const DWORD letters = ::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(letters & (1u << i))) continue;
    const wchar_t letter = static_cast<wchar_t>(L'A' + i);
    const std::wstring root = RootOf(letter);
    const auto kind = KindOfDrive(::GetDriveTypeW(root.c_str()));
    if (!kind) continue;
    Volume volume;
    volume.root = Utf8FromWide(root);
    volume.source = volume.root;
    volume.kind = *kind;
    volume.case_sensitive = false;
    // Removable drives are not asked, so listing never wakes an empty one.
    if (*kind == DriveKind::Network) volume.source = RemoteNameOf(letter);
    if (*kind != DriveKind::Removable && *kind != DriveKind::Network) DescribeVolume(root, volume);
    volumes.push_back(std::move(volume));
  }
  return volumes;
}

bool SystemVolumeProbe::IsRemovableDevice(const std::string& device) const {
  return ::GetDriveTypeW(WideFromUtf8(device).c_str()) == DRIVE_REMOVABLE;
}

std::string SystemVolumeProbe::LabelOf(const std::string& device) const {
  Volume volume;
  DescribeVolume(WideFromUtf8(device), volume);
  return volume.label;
}

bool SystemVolumeProbe::IsFolder(const std::string& path) const {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace rav
