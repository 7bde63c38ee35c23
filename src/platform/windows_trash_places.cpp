// The freedesktop.org trash has no place on Windows: a deletion there asks
// before it removes for good.
#include "platform/errors.h"
#include "platform/trash_places.h"

namespace rav {

namespace {

class NoTrashPlaces : public TrashPlaces {
 public:
  std::optional<std::string> HomeTrash() override { return std::nullopt; }
  std::string UserId() override { return ""; }
  bool SameVolume(const std::string&, const std::string&) override { return false; }
  std::string VolumeTop(const std::string& path) override { return path; }
  bool IsStickyFolder(const std::string&) override { return false; }
  void CreatePrivateFolder(const std::string& path) override { throw FileError(ENOSYS, path); }
};

}  // namespace

TrashPlaces& SystemTrashPlaces() {
  static NoTrashPlaces places;
  return places;
}

}  // namespace rav
