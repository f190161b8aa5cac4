#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Calls work(i, t) for every i below `count` on `threads` threads, each taking the next index
// when it is free; t is the thread's number, for what a thread keeps between indices.
template <typename Work>
void eachIndexOnThreads(std::size_t count, int threads, Work work) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::size_t i; (i = next++) < count;) work(i, t);
    });
  }
  for (auto &thread : pool) thread.join();
}

// Each index's result of work(i), on `threads` threads.
template <typename Result, typename Work>
std::vector<Result> inParallel(std::size_t count, int threads, Work work) {
  std::vector<Result> out(count);
  eachIndexOnThreads(count, threads, [&](std::size_t i, int) { out[i] = work(i); });
  return out;
}
