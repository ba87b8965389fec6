// Worker threads: how many a piece of work may use, and starting them as
// far as the system gives threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/processor_cores.h"

namespace tamrix {

inline constexpr int MaxWorkerThreads = 16;

// `wanted`, or with 0 one per usable core; at most MaxWorkerThreads.
inline int WorkerThreads(int wanted) {
  return std::clamp(wanted > 0 ? wanted : UsableCores(), 1, MaxWorkerThreads);
}

// Starts work(i) for i = 0 .. count - 1, each on a thread of its own added
// to `threads`, as far as the system gives threads; returns how many
// started (the first ones). The work is copied into each thread.
template <class Work>
std::size_t StartThreads(std::vector<std::jthread>& threads, std::size_t count, const Work& work) {
  std::size_t started = 0;
  try {
    threads.reserve(threads.size() + count);
    for (; started < count; ++started) threads.emplace_back([work, started] { work(started); });
  } catch (const std::system_error&) {
    // No more threads to give: the caller goes on with those there are.
  } catch (const std::bad_alloc&) {
  }
  return started;
}

// Runs work(k) for every k below count: from 1 on each on a thread of its
// own as far as the system gives threads, the rest and 0 on the calling
// one; returns when all are done.
template <class Work>
void RunOnThreads(std::size_t count, const Work& work) {
  if (count == 0) return;
  std::vector<std::jthread> threads;
  const std::size_t started =
      StartThreads(threads, count - 1, [&work](std::size_t i) { work(i + 1); });
  for (std::size_t rest = started + 1; rest < count; ++rest) work(rest);
  work(0);
}

// The error when not a single thread could be started.
inline std::system_error NoThreadError() {
  return std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                           "no worker thread could be started");
}

}  // namespace tamrix
