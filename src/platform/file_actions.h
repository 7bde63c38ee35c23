#pragma once
// The steps every writer is built from, each made of FileSystem calls only,
// so that a test can fail any one of them. Each leaves no temporary file
// behind when it fails, and leaves what it replaces as it was.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace rav {

// Writes a new Path through Write: into a temporary file beside it (Temp,
// or Path + ".rv$"), created exclusively, flushed, renamed over Path, and
// the folder flushed. On a failure before the rename Path is as it was.
void ReplaceFile(FileSystem& files, const std::string& path, const std::function<void(File&)>& write,
                 const std::string& temp = "");
void ReplaceFileWith(FileSystem& files, const std::string& path, std::string_view bytes);

// Creates the temporary file Path exclusively, for writing; a plain file
// of that name, left by an interrupted run, is removed first.
File CreateTempFile(FileSystem& files, const std::string& path);

// The whole of a file.
std::string ReadWholeFile(FileSystem& files, const std::string& path);

// Copies From over To (as ReplaceFile does); To keeps From's modification
// time.
void CopyFileReplacing(FileSystem& files, const std::string& from, const std::string& to);

// Copies From into a new file To, flushed, with From's modification time.
// To must not exist; on a failure it is removed again.
void CopyFileNew(FileSystem& files, const std::string& from, const std::string& to);

// Moves the file or folder From to To, which must not exist. Between two
// file systems the file or the folder tree is copied, times kept, and the
// original removed once the copy is on the disk; on a failure nothing is
// left at To and From is whole.
void MoveNew(FileSystem& files, const std::string& from, const std::string& to);

// Renames From over To; between two file systems From is copied over To
// (as CopyFileReplacing does) and then removed.
void MoveReplacing(FileSystem& files, const std::string& from, const std::string& to);

// Removes a file, or a folder with everything in it; links are removed,
// never followed. Nothing there is no failure.
void RemoveTree(FileSystem& files, const std::string& path);

// The same, ignoring every failure (cleaning up after another failure).
void RemoveQuietly(FileSystem& files, const std::string& path);

// Whether anything (a file, a folder, a link) is at Path.
bool Exists(FileSystem& files, const std::string& path);

// Single steps for a caller that carries on after a failure (putting files
// back, cleaning up) and only needs to know whether the step was done:
// false when the file layer failed. Failures, when given, collects each
// failure's message, for a caller that tells afterwards what stood in its way.
bool TryRename(FileSystem& files, const std::string& from, const std::string& to,
               std::vector<std::string>* failures = nullptr);
bool TryMoveReplacing(FileSystem& files, const std::string& from, const std::string& to);
bool TryRemove(FileSystem& files, const std::string& path, std::vector<std::string>* failures = nullptr);
bool TryFlushFolder(FileSystem& files, const std::string& folder, std::vector<std::string>* failures = nullptr);
// False as well when something is already there.
bool TryCreateFolder(FileSystem& files, const std::string& folder);

// Creates Folder and the folders above it that are missing.
void CreateFolders(FileSystem& files, const std::string& folder);

// One look-up in a listing of its own (FolderListings keeps listings for
// many): the name under which Name exists in Folder, ignoring letter case,
// or nothing. Two entries that differ only in letter case are an error
// that names both: the program cannot tell which one is meant.
std::optional<std::string> FindName(FileSystem& files, const std::string& folder, const std::string& name);

// Folder joined with the on-disk name of Name, or with Name itself when
// nothing of that name is there.
std::string PathOfName(FileSystem& files, const std::string& folder, const std::string& name);

// Flushes several files side by side (each waits mostly for the disk).
// The first failure is thrown once every flush has ended.
void FlushFiles(const std::vector<File*>& openFiles);

}  // namespace rav
