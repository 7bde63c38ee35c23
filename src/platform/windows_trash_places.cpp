// Windows keeps its own trash, the Recycle Bin of each fixed drive; the
// shell moves a file there so that the user can put it back from the
// desktop. Other drives (removable, network) keep none: a deletion there
// asks before it removes for good.
#include <windows.h>

#include <shellapi.h>

#include "platform/errors.h"
#include "platform/trash_places.h"
#include "platform/windows_text.h"

namespace rav {

namespace {

// The shell removes a file for good, without asking, when the drive has no
// Recycle Bin; so only a fixed drive whose bin answers is used.
bool HasRecycleBin(const std::wstring& path) {
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return false;
  if (GetDriveTypeW(root) != DRIVE_FIXED) return false;
  SHQUERYRBINFO info{};
  info.cbSize = sizeof info;
  return SHQueryRecycleBinW(root, &info) == S_OK;
}

class RecycleBinPlaces : public TrashPlaces {
 public:
  std::optional<TrashResult> SystemTrash(const std::string& path) override {
    const std::wstring wide = WideFromUtf8(path);
    if (!HasRecycleBin(wide)) return TrashResult{false, "", "its drive keeps no Recycle Bin"};
    std::wstring from = wide;
    from.push_back(L'\0');  // the shell reads a list ended by two nulls
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // A bin the user has turned off, or one too small for the file, makes
    // the shell delete for good instead; the nuke warning has Windows ask
    // first, as Explorer does, where no confirmation would let it go silently.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT | FOF_NOERRORUI;
    const int code = SHFileOperationW(&operation);
    // A "no" to that question leaves the file where it was.
    if (code != 0 || operation.fAnyOperationsAborted || GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
      return TrashResult{false, "", "the Recycle Bin did not take it, code " + std::to_string(code)};
    return TrashResult{true, "the Recycle Bin", ""};
  }
  // The freedesktop.org folders below are never asked for once SystemTrash
  // has answered.
  std::optional<std::string> HomeTrash() override { return std::nullopt; }
  std::string UserId() override { return ""; }
  bool SameVolume(const std::string&, const std::string&) override { return false; }
  std::string VolumeTop(const std::string& path) override { return path; }
  bool IsStickyFolder(const std::string&) override { return false; }
  void CreatePrivateFolder(const std::string& path) override { throw FileError(ENOSYS, path); }
};

}  // namespace

TrashPlaces& SystemTrashPlaces() {
  static RecycleBinPlaces places;
  return places;
}

}  // namespace rav
