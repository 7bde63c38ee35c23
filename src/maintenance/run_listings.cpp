/*
 * Passes each change the run makes to the underlying file system, then drops the cached listings
 * of every path involved. Reads and queries go straight through, because they change no folder.
 */
#include "maintenance/run_listings.h"

namespace rav {

File RunListings::Open(const std::string& path, OpenMode mode) {
  // Read and ReadWrite create no entry, so the listings stay valid; any other mode may create a
  // file and goes through Changing.
  if (mode == OpenMode::Read || mode == OpenMode::ReadWrite) return files_.Open(path, mode);
  File file;
  Changing({path}, [&] { file = files_.Open(path, mode); });
  return file;
}

void RunListings::Rename(const std::string& from, const std::string& to) {
  Changing({from, to}, [&] { files_.Rename(from, to); });
}

void RunListings::RenameNew(const std::string& from, const std::string& to) {
  Changing({from, to}, [&] { files_.RenameNew(from, to); });
}

void RunListings::Remove(const std::string& path) {
  Changing({path}, [&] { files_.Remove(path); });
}

void RunListings::CreateFolder(const std::string& path) {
  Changing({path}, [&] { files_.CreateFolder(path); });
}

void RunListings::RemoveFolder(const std::string& path) {
  Changing({path}, [&] { files_.RemoveFolder(path); });
}

template <typename Change>
void RunListings::Changing(const std::vector<std::string>& paths, Change change) {
  try {
    change();
  } catch (...) {
    // Listings are dropped on failure too, since a failed change may still have altered the folder
    // before it threw.
    for (const std::string& path : paths) listings_.Forget(path);
    throw;
  }
  for (const std::string& path : paths) listings_.Forget(path);
}

}  // namespace rav
