/*
 * Builds whole-file actions on FileSystem: replacement through a temporary file, copies that keep
 * modification times, moves that fall back to copy and remove across devices, recursive removal
 * and creation, and Try wrappers that turn a FileError into false. Replacement writes the
 * temporary, flushes and closes it, renames it over the target and then flushes the parent folder,
 * so a failure before the rename leaves the old file in place. The Try wrappers catch FileError
 * only; other exceptions still propagate.
 */
#include "platform/file_actions.h"

#include <cerrno>
#include <vector>

#include "platform/errors.h"
#include "platform/folder_listings.h"
#include "platform/path.h"
#include "platform/worker_threads.h"

namespace rav {

namespace {

constexpr const char* kTempSuffix = ".rv$";
constexpr size_t kCopyBlock = 1 << 20;

void CopyBytes(File& in, File& out) {
  std::vector<char> block(kCopyBlock);
  // Copies in 1 MiB blocks until Read returns 0, so everything from In's current position to its
  // end is copied.
  for (size_t got; (got = in.Read(block.data(), block.size())) > 0;) out.Write(block.data(), got);
}

// Whether Step ran without a failure of the file layer.
template <typename Step>
bool Done(const Step& step, std::vector<std::string>* failures = nullptr) {
  try {
    step();
    return true;
  } catch (const FileError& e) {
    // Only FileError is caught; any other exception passes through Done to the caller.
    if (failures) failures->push_back(e.what());
    return false;
  }
}

// Writes From's bytes and time into the open new file Out, onto the disk.
void CopyInto(FileSystem& files, const std::string& from, File& out) {
  File in = files.Open(from, OpenMode::Read);
  CopyBytes(in, out);
  // The copy keeps From's modification time and is flushed before Close, so it is on disk when the
  // call returns.
  out.SetModified(in.Modified());
  out.Flush();
  out.Close();
}

void CopyTree(FileSystem& files, const std::string& from, const std::string& to) {
  files.CreateFolder(to);
  for (const FolderEntry& entry : files.List(from)) {
    const std::string source = JoinPath(from, entry.Name);
    const std::string target = JoinPath(to, entry.Name);
    if (entry.Kind == EntryKind::Folder) {
      CopyTree(files, source, target);
    } else if (entry.Kind == EntryKind::File) {
      CopyFileNew(files, source, target);
    }
  }
  // The folder's time is set after its entries are copied, because creating them changes it.
  files.SetModified(to, files.Modified(from));
}

}  // namespace

// Whether To is the very file In is open on (the same name spelt another
// way, or a second link to it): the copy is then already in place, and on
// Windows replacing a file that is open for the copy would be refused.
bool AlreadyThere(FileSystem& files, File& in, const std::string& to) {
  // A target that is missing or is not a regular file cannot be the same file, so nothing is
  // opened.
  if (files.KindOf(to) != EntryKind::File) return false;
  File there = files.Open(to, OpenMode::Read);
  // Comparing identities catches a name spelt in another letter case or a hard link, which
  // comparing paths would miss.
  return there.Identity() == in.Identity();
}

File CreateTempFile(FileSystem& files, const std::string& path) {
  try {
    return files.Open(path, OpenMode::CreateNew);
  } catch (const FileError& e) {
    // Only a leftover regular file at Path is removed and created anew; any other failure, or a
    // folder of that name, is rethrown.
    if (e.Code() != EEXIST || files.KindOf(path) != EntryKind::File) throw;
  }
  files.Remove(path);
  return files.Open(path, OpenMode::CreateNew);
}

void ReplaceFile(FileSystem& files, const std::string& path, const std::function<void(File&)>& write,
                 const std::string& temp) {
  // Without a given temporary name, the target's name plus ".rv$" is used in the same folder, so
  // the rename stays within one folder.
  const std::string tempPath = temp.empty() ? path + kTempSuffix : temp;
  File out = CreateTempFile(files, tempPath);
  try {
    write(out);
    out.Flush();
    out.Close();
    // The temporary is flushed and closed before the rename, so the target never names a partly
    // written file.
    files.Rename(tempPath, path);
  } catch (...) {
    // Releases the temporary's handle before RemoveQuietly deletes it.
    out = File();
    RemoveQuietly(files, tempPath);
    throw;
  }
  // Flushing the folder puts the rename on disk; a bare file name has an empty parent, which is
  // flushed as ".".
  files.FlushFolder(ParentFolder(path).empty() ? "." : ParentFolder(path));
}

void ReplaceFileWith(FileSystem& files, const std::string& path, std::string_view bytes) {
  ReplaceFile(files, path, [&](File& out) { out.Write(bytes); });
}

std::string ReadWholeFile(FileSystem& files, const std::string& path) {
  File in = files.Open(path, OpenMode::Read);
  return in.ReadRest();
}

void CopyFileReplacing(FileSystem& files, const std::string& from, const std::string& to) {
  File in = files.Open(from, OpenMode::Read);
  // When To is the file already open as In, the copy is already in place and nothing is done.
  if (AlreadyThere(files, in, to)) return;
  const FileTime time = in.Modified();
  ReplaceFile(files, to, [&](File& out) {
    CopyBytes(in, out);
    out.SetModified(time);
  });
}

void CopyFileNew(FileSystem& files, const std::string& from, const std::string& to) {
  // CreateNew refuses an existing To, so this copy never overwrites anything.
  File out = files.Open(to, OpenMode::CreateNew);
  try {
    CopyInto(files, from, out);
  } catch (...) {
    // On failure only the file this call created is removed, once its handle is released.
    out = File();
    RemoveQuietly(files, to);
    throw;
  }
}

void MoveNew(FileSystem& files, const std::string& from, const std::string& to) {
  try {
    files.RenameNew(from, to);
    return;
  } catch (const FileError& e) {
    // Only a rename across devices (EXDEV) falls back to copying; any other failure, such as a
    // name already taken, is rethrown.
    if (e.Code() != EXDEV) throw;
  }
  try {
    if (files.KindOf(from) == EntryKind::Folder) {
      CopyTree(files, from, to);
    } else {
      CopyFileNew(files, from, to);
    }
    // The copy's folder is flushed so that the copy is on disk before anything of From is deleted.
    files.FlushFolder(ParentFolder(to).empty() ? "." : ParentFolder(to));
  } catch (...) {
    // A partial copy, file or tree, is removed and From is left untouched.
    RemoveQuietly(files, to);
    throw;
  }
  // From is removed only after the whole copy has succeeded; if removal fails, both copies remain
  // and the error propagates.
  RemoveTree(files, from);
}

void MoveReplacing(FileSystem& files, const std::string& from, const std::string& to) {
  try {
    files.Rename(from, to);
    return;
  } catch (const FileError& e) {
    if (e.Code() != EXDEV) throw;
  }
  // Across devices the copy is made with CopyFileReplacing, which replaces To through a temporary
  // file.
  CopyFileReplacing(files, from, to);
  // The source is removed only after the copy is in place.
  files.Remove(from);
}

void RemoveTree(FileSystem& files, const std::string& path) {
  switch (files.KindOf(path)) {
    case EntryKind::None: return;
    case EntryKind::Folder:
      // Entries go depth first, because a folder must be empty before it can be removed.
      for (const FolderEntry& entry : files.List(path)) RemoveTree(files, JoinPath(path, entry.Name));
      files.RemoveFolder(path);
      return;
    default: files.Remove(path);
  }
}

void RemoveQuietly(FileSystem& files, const std::string& path) {
  try {
    // Every std::exception is swallowed, not only FileError, so cleanup inside a catch block never
    // replaces the error being rethrown.
    RemoveTree(files, path);
  } catch (const std::exception&) {
    // What could not be removed stays; the failure that led here is told.
  }
}

bool Exists(FileSystem& files, const std::string& path) { return files.KindOf(path) != EntryKind::None; }

bool TryRename(FileSystem& files, const std::string& from, const std::string& to, std::vector<std::string>* failures) {
  return Done([&] { files.Rename(from, to); }, failures);
}

bool TryMoveReplacing(FileSystem& files, const std::string& from, const std::string& to) {
  return Done([&] { MoveReplacing(files, from, to); });
}

bool TryRemove(FileSystem& files, const std::string& path, std::vector<std::string>* failures) {
  return Done([&] { files.Remove(path); }, failures);
}

bool TryFlushFolder(FileSystem& files, const std::string& folder, std::vector<std::string>* failures) {
  return Done([&] { files.FlushFolder(folder); }, failures);
}

bool TryCreateFolder(FileSystem& files, const std::string& folder) {
  return Done([&] { files.CreateFolder(folder); });
}

void CreateFolders(FileSystem& files, const std::string& folder) {
  // The recursion stops at the first folder that already exists, or at an empty parent at the top
  // of a relative path.
  if (folder.empty() || files.KindOf(folder) == EntryKind::Folder) return;
  CreateFolders(files, ParentFolder(folder));
  try {
    files.CreateFolder(folder);
  } catch (const FileError& e) {
    // EEXIST is accepted only when a folder now stands there, for example one created between the
    // check and the create.
    if (e.Code() != EEXIST || files.KindOf(folder) != EntryKind::Folder) throw;
  }
}

std::optional<std::string> FindName(FileSystem& files, const std::string& folder, const std::string& name) {
  // A new FolderListings is built on each call, so no listing is kept from one call to the next.
  return FolderListings(files).Find(folder, name);
}

std::string PathOfName(FileSystem& files, const std::string& folder, const std::string& name) {
  return FolderListings(files).PathOf(folder, name);
}

void FlushFiles(const std::vector<File*>& openFiles) {
  // Each open file is flushed as one work item of RunOnWorkers.
  RunOnWorkers(openFiles.size(), [&](size_t item, size_t) { openFiles[item]->Flush(); });
}

}  // namespace rav
