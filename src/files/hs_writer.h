// WriteHsFile: the whole store as HSI or HSO text.
#pragma once

#include <cstdint>

#include "core/store.h"
#include "files/hs_format.h"
#include "platform/file_system.h"

namespace tamrix {

struct WriterOptions {
  // Large stores are formatted in chunks of events by worker threads and
  // written in order; off: line by line in the calling thread.
  bool parallel = true;
  // Worker threads; 0: one per usable core (at most 16).
  int threads = 0;
  // Events per chunk; 0: WriterChunkEvents.
  std::int64_t chunkEvents = 0;
};

inline constexpr std::int64_t WriterChunkEvents = 65536;

// Writes every event, interrupt mark (HSO) and user name of the store;
// false when a line could not be written. Leaves the port cursor on the
// first port and the event and mark cursors on the first ones.
bool WriteHsFile(Store& store, TextOutput& output, FileKind kind,
                 const WriterOptions& options = WriterOptions{});

}  // namespace tamrix
