/*
 * Worker threads parse chunks of a file into a ring of reused slots, and one consumer takes them
 * back in file order. A worker claims the next chunk number under the mutex, parses without
 * holding it, then marks the slot as filled. Take waits for that mark; Release clears it and lets
 * the workers move on, so the two must alternate, index by index.
 */
#include "files/hs_reader_pipeline.h"

#include <algorithm>
#include <utility>

namespace tamrix {
namespace {

constexpr std::size_t NoChunk = static_cast<std::size_t>(-1);

}  // namespace

ChunkPipeline::ChunkPipeline(const BlockInput& input, std::vector<std::int64_t> bounds,
                             ChunkRules rules, int workers)
    : input_(input), bounds_(std::move(bounds)), rules_(rules) {
  workers = std::max(workers, 1);
  // Two chunks in hand per worker keep every worker busy while the ordered
  // stage waits for the oldest one.
  const std::size_t slots = std::min<std::size_t>(2 * static_cast<std::size_t>(workers) + 2,
                                                  std::max<std::size_t>(Count(), 1));
  // With 4 workers and 100 chunks there are 10 slots: chunk 10 reuses slot 0 and so waits until
  // chunk 0 is released.
  slots_.resize(slots);
  slotChunk_.assign(slots, NoChunk);
  const auto threads = std::min<std::size_t>(static_cast<std::size_t>(workers), Count());
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

ChunkPipeline::~ChunkPipeline() {
  // Workers may be asleep waiting for room; without this the join would never return.
  Stop();
  workers_.clear();  // joins
}

void ChunkPipeline::Work() {
  for (;;) {
    std::size_t chunk = 0;
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock,
                 [&] { return stop_ || next_ >= Count() || next_ < released_ + slots_.size(); });
      if (stop_ || next_ >= Count()) return;
      chunk = next_++;
    }
    // The slot is this worker's alone: its previous chunk has been released.
    ParsedChunk& slot = slots_[chunk % slots_.size()];
    ParseChunk(input_, bounds_[chunk], bounds_[chunk + 1], rules_, slot);
    {
      std::lock_guard lock(mutex_);
      slotChunk_[chunk % slots_.size()] = chunk;
    }
    parsed_.notify_one();
  }
}

const ParsedChunk& ChunkPipeline::Take(std::size_t index) {
  std::unique_lock lock(mutex_);
  parsed_.wait(lock, [&] { return slotChunk_[index % slots_.size()] == index; });
  return slots_[index % slots_.size()];
}

void ChunkPipeline::Release(std::size_t index) {
  {
    std::lock_guard lock(mutex_);
    slotChunk_[index % slots_.size()] = NoChunk;
    released_ = index + 1;
  }
  // One release makes room for one chunk, so waking one worker is enough.
  room_.notify_one();
}

void ChunkPipeline::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
}

}  // namespace tamrix
