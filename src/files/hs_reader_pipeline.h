// Chunks of a file parsed by worker threads and handed out in file order.
// At most a fixed number of chunks are parsed ahead of the one in use, so
// the memory stays bounded whatever the size of the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "files/hs_reader_chunks.h"
#include "platform/file_system.h"

namespace tamrix {

class ChunkPipeline {
 public:
  // The chunks run from bounds[i] to bounds[i + 1].
  ChunkPipeline(const BlockInput& input, std::vector<std::int64_t> bounds, ChunkRules rules,
                int workers);
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  std::size_t Count() const { return bounds_.size() - 1; }
  // Chunk `index` once it is parsed; chunks are taken in order, each after
  // the one before it was released.
  const ParsedChunk& Take(std::size_t index);
  void Release(std::size_t index);
  // No further chunk is parsed; the workers end after the one in hand.
  void Stop();

 private:
  void Work();

  const BlockInput& input_;
  const std::vector<std::int64_t> bounds_;
  const ChunkRules rules_;
  std::vector<ParsedChunk> slots_;
  std::vector<std::size_t> slotChunk_;  // the chunk parsed into each slot
  std::mutex mutex_;
  std::condition_variable parsed_;
  std::condition_variable room_;
  std::size_t next_ = 0;      // the next chunk to be parsed
  std::size_t released_ = 0;  // chunks before this are done with
  bool stop_ = false;
  std::vector<std::jthread> workers_;
};

}  // namespace tamrix
