#pragma once
// What a lock file says about its holder: the activity, written over the
// start of the file in one write of fixed length, so that a reader never
// sees it half changed. Both systems' locks keep it the same way.
#include <cstddef>
#include <string>
#include <string_view>

namespace rav {

inline constexpr size_t kActivityLength = 64;

// Activity cut or padded with blanks to kActivityLength.
std::string ActivityRecord(const std::string& activity);

// The activity a record read back says: trailing blanks, NULs and line
// ends dropped, other control characters made blanks.
std::string ActivityOfRecord(std::string_view record);

}  // namespace rav
