#pragma once
// Copying and moving files and folders without ever leaving a half-written
// file where a whole one was: each copy is written beside its target under
// a temporary name, put onto the disk and then renamed over the target.
#include <string>

namespace rav {

// Copies From to To, replacing To once the copy is complete; To keeps
// From's modification time. Throws InOutError with the system's message;
// on failure To is as it was.
void CopyFileReplacing(const std::string& from, const std::string& to);

// Moves the file or folder From to To, which must not exist yet (a folder
// tree is copied, times kept, when the two are on different file systems).
// Throws InOutError; on failure nothing is left at To.
void MoveNew(const std::string& from, const std::string& to);

}  // namespace rav
