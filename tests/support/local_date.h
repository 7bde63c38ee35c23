#pragma once
// A fixed local date and time for archive names and file times, so that a
// test's names never depend on when it runs.
#include <ctime>

namespace rav::test {

// Year and month as people write them (2025, 3 for March).
std::tm LocalDate(int year, int month, int day, int hour = 0, int minute = 0);

}  // namespace rav::test
