#pragma once
// What the desktop's trash needs to know of the computer beyond plain file
// work: where the user's own trash is, who the user is, which folders share
// a volume, and the trash folders a volume may hold at its top. Tests give
// their own answers.
#include <optional>
#include <string>

namespace rav {

struct TrashResult {
  bool Moved = false;
  std::string TrashedAs;  // the file's path inside the trash
  std::string Reason;     // why it could not go to a trash (when not moved)
};

class TrashPlaces {
 public:
  virtual ~TrashPlaces() = default;
  // Moves Path into a trash the system keeps itself (Windows' Recycle Bin)
  // and says how that went; nothing where the file goes to a trash folder of
  // the freedesktop.org rules instead.
  virtual std::optional<TrashResult> SystemTrash(const std::string&) { return std::nullopt; }
  // The user's own trash folder ($XDG_DATA_HOME/Trash, or
  // ~/.local/share/Trash), whether or not it exists yet; nothing when the
  // user has no home to keep one in.
  virtual std::optional<std::string> HomeTrash() = 0;
  // The user's number, as the trash folders of a volume are named.
  virtual std::string UserId() = 0;
  // Whether Path (or, when it does not exist yet, its nearest existing
  // parent) lies on the volume of Folder.
  virtual bool SameVolume(const std::string& path, const std::string& folder) = 0;
  // The top folder of the volume that holds Path (its mount point).
  virtual std::string VolumeTop(const std::string& path) = 0;
  // A real folder (no link) with the sticky bit set, as a volume's shared
  // .Trash must be.
  virtual bool IsStickyFolder(const std::string& path) = 0;
  // Makes a folder only the user may enter; throws FileError.
  virtual void CreatePrivateFolder(const std::string& path) = 0;
};

TrashPlaces& SystemTrashPlaces();

}  // namespace rav
