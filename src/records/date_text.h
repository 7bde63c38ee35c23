#pragma once
#include <cstdint>
#include <string>

namespace rav {

// A stored date value as the user reads it: "bef. 3 Mar 1850", "c. 1850",
// "Q3 1900".
std::string DateText(uint32_t value);

}  // namespace rav
