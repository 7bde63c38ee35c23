// Says it has started, then runs until something ends it: the hang that a
// deadline on a child process must end.
#include <chrono>
#include <cstdio>
#include <thread>

int main() {
  std::fputs("started\n", stdout);
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
