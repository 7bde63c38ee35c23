/*
 * Fills a zeroed tm; seconds, weekday, day of year and the daylight flag stay 0.
 */
#include "support/local_date.h"

namespace rav::test {

std::tm LocalDate(int year, int month, int day, int hour, int minute) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  return when;
}

}  // namespace rav::test
