/*
 * Converts a time to local calendar fields through each platform's reentrant call.
 */
#include "platform/local_time.h"

namespace rav {

std::tm LocalTime(std::time_t time) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &time);
#else
  localtime_r(&time, &local);
#endif
  return local;
}

}  // namespace rav
