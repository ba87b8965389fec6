// WriteHsFile: the whole store as HSI or HSO text.
#pragma once

#include <cstdint>
#include <functional>

#include "core/store/store.h"
#include "files/hs/hs_format.h"
#include "platform/file_system.h"

namespace tamrix {

// Asked every few thousand lines of a long save; false abandons it.
using WritePacer = std::function<bool()>;

struct WriterOptions {
  // Large stores are formatted in chunks of events by worker threads and
  // written in order; off: line by line in the calling thread.
  bool parallel = true;
  // Worker threads; 0: one per usable core (at most 16).
  int threads = 0;
  // Events per chunk; 0: WriterChunkEvents.
  std::int64_t chunkEvents = 0;
  // When set, asked every PacerCheckLines lines of the plain way and before
  // each chunk of the parallel way.
  WritePacer pacer;
};

inline constexpr int PacerCheckLines = 4096;

inline constexpr std::int64_t WriterChunkEvents = 65536;

// Writes every event, interrupt mark (HSO) and user name of the store;
// false when a line could not be written or the pacer abandoned the save.
// Leaves the port cursor on the
// first port and the event and mark cursors on the first ones.
bool WriteHsFile(Store& store, TextOutput& output, FileKind kind,
                 const WriterOptions& options = WriterOptions{});

}  // namespace tamrix
