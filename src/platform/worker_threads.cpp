/*
 * Runs numbered items on the calling thread, as worker 0, and on helper threads; all draw item
 * numbers from one atomic counter. A failure is stored under its item and stops new items, and
 * after every helper is joined the lowest-numbered failure is rethrown.
 */
#include "platform/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace rav {

size_t WorkerCount(size_t count, size_t workers) {
  // hardware_concurrency may report 0, hence the floor of 1; 3 items on 8 processors give min(8,
  // 3) = 3 workers, and 0 items give none.
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  return std::min(workers, count);
}

void RunOnWorkers(size_t count, const std::function<void(size_t item, size_t worker)>& work, size_t workers) {
  const size_t threads = WorkerCount(count, workers);
  if (threads == 0) return;
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto run = [&](size_t worker) {
    // next++ hands each item number to exactly one thread.
    for (size_t item; !failed.load() && (item = next++) < count;) {
      try {
        work(item, worker);
      } catch (...) {
        errors[item] = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t worker = 1; worker < threads; ++worker) {
    try {
      helpers.emplace_back(run, worker);
    } catch (const std::system_error&) {
      break;  // the threads there are take the rest
    }
  }
  run(0);
  // Joined before rethrowing, so no thread still writes to errors.
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace rav
