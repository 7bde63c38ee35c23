#include "platform/trash.h"

#include <cerrno>
#include <ctime>
#include <optional>

#include "platform/errors.h"
#include "platform/local_time.h"
#include "platform/path.h"

namespace rav {

namespace {

constexpr int kMostNames = 1000;

// Percent-encoding of a path for the Path key, as a URL's path is encoded.
std::string Encoded(const std::string& path) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// "oak.zip", "oak.2.zip", "oak.3.zip", ...
std::string NameNumber(const std::string& name, int number) {
  if (number == 1) return name;
  const size_t dot = name.rfind('.');
  const std::string n = "." + std::to_string(number);
  return dot == std::string::npos || dot == 0 ? name + n : name.substr(0, dot) + n + name.substr(dot);
}

class TrashMove {
 public:
  TrashMove(FileSystem& files, TrashPlaces& places) : files_(files), places_(places) {}

  TrashResult Run(const std::string& path) {
    const std::optional<std::string> trash = ChooseTrash(path);
    if (!trash) return {false, "", reason_};
    try {
      return {true, MoveInto(*trash, path), ""};
    } catch (const Error& e) {
      return {false, "", e.what()};
    }
  }

 private:
  // The user's own trash for a file on its volume; otherwise one at the top
  // of the file's volume.
  std::optional<std::string> ChooseTrash(const std::string& path) {
    const std::string folder = ParentFolder(path);
    const std::optional<std::string> home = places_.HomeTrash();
    if (home && places_.SameVolume(*home, folder)) return Prepared(*home, true);
    const std::string top = places_.VolumeTop(folder);
    const std::string shared = JoinPath(top, ".Trash");
    if (places_.IsStickyFolder(shared)) {
      if (auto trash = Prepared(JoinPath(shared, places_.UserId()), false)) return trash;
    }
    if (auto trash = Prepared(JoinPath(top, ".Trash-" + places_.UserId()), false)) return trash;
    reason_ = "no trash folder can be made on the volume at " + top;
    return std::nullopt;
  }

  // Trash with its files and info folders, made when missing; nothing when
  // it cannot be had (a link, a file, a folder that cannot be made).
  std::optional<std::string> Prepared(const std::string& trash, bool withParents) {
    try {
      if (withParents) MakeParents(ParentFolder(trash));
      for (const std::string& folder : {trash, JoinPath(trash, "files"), JoinPath(trash, "info")}) {
        if (files_.KindOf(folder) == EntryKind::None) places_.CreatePrivateFolder(folder);
        if (files_.KindOf(folder) != EntryKind::Folder) return std::nullopt;
      }
      return trash;
    } catch (const Error& e) {
      reason_ = e.what();
      return std::nullopt;
    }
  }

  void MakeParents(const std::string& folder) {
    if (folder.empty() || files_.KindOf(folder) != EntryKind::None) return;
    MakeParents(ParentFolder(folder));
    files_.CreateFolder(folder);
  }

  // Claims a name with its info file first, so that two programs trashing
  // at once never take the same name, then moves the file in.
  std::string MoveInto(const std::string& trash, const std::string& path) {
    const std::string name = LastComponent(path);
    const std::string text = TrashInfoText(path, static_cast<int64_t>(std::time(nullptr)));
    for (int number = 1; number <= kMostNames; ++number) {
      const std::string candidate = NameNumber(name, number);
      const std::string target = JoinPath(JoinPath(trash, "files"), candidate);
      if (files_.KindOf(target) != EntryKind::None) continue;
      const std::string info = JoinPath(JoinPath(trash, "info"), candidate + ".trashinfo");
      if (!ClaimName(info, text)) continue;
      try {
        files_.RenameNew(path, target);
      } catch (...) {
        files_.Remove(info);
        throw;
      }
      // The file is in the trash either way: were the move lost in a crash,
      // it would be back where it was, never gone.
      try {
        files_.FlushFolder(JoinPath(trash, "files"));
        files_.FlushFolder(ParentFolder(path));
      } catch (const Error&) {}
      return target;
    }
    throw Error("The trash holds too many files named " + name);
  }

  bool ClaimName(const std::string& info, const std::string& text) {
    File out;
    try {
      out = files_.Open(info, OpenMode::CreateNew);
    } catch (const FileError& e) {
      if (e.Code() == EEXIST) return false;
      throw;
    }
    try {
      out.Write(text.data(), text.size());
      out.Flush();
      out.Close();
      files_.FlushFolder(ParentFolder(info));
    } catch (...) {
      out = File();
      files_.Remove(info);
      throw;
    }
    return true;
  }

  FileSystem& files_;
  TrashPlaces& places_;
  std::string reason_ = "no trash folder can be had";
};

}  // namespace

std::string TrashInfoText(const std::string& path, int64_t time) {
  const std::tm local = LocalTime(static_cast<std::time_t>(time));
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + Encoded(path) + "\nDeletionDate=" + when + "\n";
}

TrashResult MoveToTrash(const std::string& path, FileSystem& files, TrashPlaces& places) {
  if (std::optional<TrashResult> system = places.SystemTrash(path)) return *system;
  return TrashMove(files, places).Run(path);
}

}  // namespace rav
