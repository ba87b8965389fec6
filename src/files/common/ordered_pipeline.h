// Pieces of work done by worker threads and handed out in order: the
// reader's chunks of a file, the writer's chunks of text. At most a fixed
// number of pieces are done ahead of the one in use, so the memory stays
// bounded whatever the size of the whole.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/worker_threads.h"

namespace tamrix {

template <class Piece>
class OrderedPipeline {
 public:
  // work(index, piece) does piece `index` of `count` into a reused Piece.
  // Throws std::system_error when not a single worker thread can be made.
  OrderedPipeline(std::size_t count, int workers, std::function<void(std::size_t, Piece&)> work)
      : count_(count), work_(std::move(work)) {
    workers = std::max(workers, 1);
    // Two pieces in hand per worker keep every worker busy while the
    // ordered side waits for the oldest one.
    const std::size_t slots = std::min<std::size_t>(2 * static_cast<std::size_t>(workers) + 2,
                                                    std::max<std::size_t>(count_, 1));
    pieces_.resize(slots);
    done_.assign(slots, NoPiece);
    failures_.resize(slots);
    // With fewer threads than wanted the work goes on; with none the caller
    // does it its plain way.
    const auto threads = std::min<std::size_t>(static_cast<std::size_t>(workers), count_);
    if (StartThreads(threads_, threads, [this](std::size_t) { Work(); }) == 0 && threads > 0) {
      throw NoThreadError();
    }
  }
  ~OrderedPipeline() {
    Stop();
    threads_.clear();  // joins
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  std::size_t Count() const { return count_; }
  // Piece `index` once it is done; pieces are taken in order, each after the
  // one before it was released.
  // What the work threw for this piece is thrown here.
  Piece& Take(std::size_t index) {
    std::unique_lock lock(mutex_);
    doneSignal_.wait(lock, [&] { return done_[index % pieces_.size()] == index; });
    if (std::exception_ptr failure = failures_[index % pieces_.size()]) {
      std::rethrow_exception(failure);
    }
    return pieces_[index % pieces_.size()];
  }
  void Release(std::size_t index) {
    {
      std::lock_guard lock(mutex_);
      done_[index % pieces_.size()] = NoPiece;
      released_ = index + 1;
    }
    room_.notify_one();
  }
  // No further piece is started; the workers end after the one in hand.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
  }

 private:
  static constexpr std::size_t NoPiece = static_cast<std::size_t>(-1);

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        room_.wait(lock,
                   [&] { return stop_ || next_ >= count_ || next_ < released_ + pieces_.size(); });
        if (stop_ || next_ >= count_) return;
        index = next_++;
      }
      // The slot is this worker's alone: the piece before in it was released.
      std::exception_ptr failure;
      try {
        work_(index, pieces_[index % pieces_.size()]);
      } catch (...) {
        failure = std::current_exception();  // for the ordered side
      }
      {
        std::lock_guard lock(mutex_);
        failures_[index % pieces_.size()] = failure;
        done_[index % pieces_.size()] = index;
      }
      doneSignal_.notify_one();
    }
  }

  const std::size_t count_;
  const std::function<void(std::size_t, Piece&)> work_;
  std::vector<Piece> pieces_;
  std::vector<std::size_t> done_;  // the piece done in each slot
  std::vector<std::exception_ptr> failures_;
  std::mutex mutex_;
  std::condition_variable doneSignal_;
  std::condition_variable room_;
  std::size_t next_ = 0;      // the next piece to be started
  std::size_t released_ = 0;  // pieces before this are done with
  bool stop_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace tamrix
