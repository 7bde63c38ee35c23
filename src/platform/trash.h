#pragma once
// Moving a file into the desktop's trash, the freedesktop.org way: the file
// goes to TRASH/files/NAME and TRASH/info/NAME.trashinfo says where it came
// from and when, so that the desktop's trash can put it back. The trash is
// the user's own when the file is on its volume, otherwise the shared
// .Trash/UID or the user's .Trash-UID at the top of the file's volume.
#include <string>

#include "platform/file_system.h"
#include "platform/trash_places.h"

namespace rav {

// Moves the file at Path (an absolute path) into a trash. A file that could
// not be moved is left where it was, and nothing is left in the trash.
TrashResult MoveToTrash(const std::string& path, FileSystem& files = SystemFiles(),
                        TrashPlaces& places = SystemTrashPlaces());

// The .trashinfo text for a file that was at Path, deleted at Time (local
// time, seconds since the epoch).
std::string TrashInfoText(const std::string& path, int64_t time);

}  // namespace rav
