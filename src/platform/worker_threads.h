#pragma once
// Work spread over the processors: each item runs once, on the calling
// thread or a worker; a thread that cannot be had leaves its share to the
// others (at worst everything runs on the calling thread).
#include <cstddef>
#include <functional>

namespace rav {

// Work(item, worker) for every item below Count, on at most Workers
// threads (the calling one included; 0: one per processor), largest
// first if the caller orders them so. Worker is below Workers, and one
// worker runs one item at a time, so state kept per worker needs no lock.
// Once an item fails no new item starts; when all have ended the failure
// of the lowest item is thrown.
void RunOnWorkers(size_t count, const std::function<void(size_t item, size_t worker)>& work, size_t workers = 0);

// The number of workers RunOnWorkers uses for Count items.
size_t WorkerCount(size_t count, size_t workers = 0);

}  // namespace rav
