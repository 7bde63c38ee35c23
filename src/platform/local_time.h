#pragma once
// The calendar time of the user's time zone, safe to ask from any thread.
#include <ctime>

namespace rav {

std::tm LocalTime(std::time_t time);

}  // namespace rav
