// WriteVcdFile: the whole store as a VCD file for waveform viewers.
#pragma once

#include <cstdint>

#include "core/store/store.h"
#include "platform/file_system.h"

namespace tamrix {

struct VcdWriteOptions {
  bool remarks = true;  // a string variable of remarks per port
  // One 1-bit wire per pin, each named unique in the file, and no vectors
  // or strings (remarks too are left out): for tools that read only wires.
  bool scalars = false;
  // Large stores are formatted in chunks of times by worker threads and
  // written in order; off: time by time in the calling thread.
  bool parallel = true;
  // Worker threads; 0: one per usable core (at most 16).
  int threads = 0;
  // Events per chunk (a chunk ends between two times); 0: VcdChunkEvents.
  std::int64_t chunkEvents = 0;
};

inline constexpr std::int64_t VcdChunkEvents = 16384;

// Writes the header (a comment with the exact port and pin names, one scope
// per port with its vector, its pins and its remarks, the INTERRUPT wire
// when there are interrupt marks), the values at time 0 and every change in
// time order, in microseconds. Streams: it holds no more than a buffer (a
// few chunks of text for each worker) besides the store. False on a write
// failure.
bool WriteVcdFile(Store& store, TextOutput& output, const VcdWriteOptions& options = {});

}  // namespace tamrix
