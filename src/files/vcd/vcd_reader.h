// ReadVcdFile: the value changes of a VCD file into the store, as ports
// and pins of the controller, in whole microseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "files/vcd/vcd_header.h"
#include "files/vcd/vcd_mapping.h"
#include "platform/file_system.h"

namespace tamrix {

enum class VcdReadStatus {
  Ok,       // everything was read
  Refused,  // some words were refused or the data was cut at the time limit; the rest is in
  Failed,   // the file could not be read (no data to write)
  Usage,    // the mapping does not fit the file's signals
};

class VcdReadListener {
 public:
  virtual ~VcdReadListener() = default;
  // A problem of the file, at a line (0: none); the read goes on unless the
  // status says otherwise. For Usage the message lists the file's signals.
  virtual void Problem(const VcdError& problem) = 0;
};

inline constexpr std::size_t VcdBatchRecords = 65536;
// A batch leaves this much of the heap to the memory guard besides its
// reserve; nearer the limit the records go one after the other.
inline constexpr std::uint64_t VcdBatchMargin = std::uint64_t{1} << 20;

struct VcdReadOptions {
  // The events and marks go into the store in large batches while the
  // memory guard is certain to let them in; off: one after the other.
  bool bulk = true;
  // Records per batch; 0: VcdBatchRecords.
  std::size_t batchRecords = 0;
  // Times to the nearest microsecond (a half rounds up), for files whose
  // stamps drift a little around whole microseconds; off: the microsecond
  // a time falls in.
  bool roundToMicrosecond = false;
};

// At most this many problems are told one by one; the rest are counted.
inline constexpr int VcdProblemsShown = 100;

// Empties the store and fills it from the file. Ports start at FF (unmapped
// bits stay 1); bits x and z read as 1; of the changes within one
// microsecond the last wins; rising edges of INTERRUPT become interrupt
// marks. A file this program wrote also gives back port and pin names and
// remarks.
VcdReadStatus ReadVcdFile(GlobalState& g, Store& store, ByteInput& input,
                          const std::vector<VcdPortMap>& maps, VcdReadListener& listener,
                          const VcdReadOptions& options = {});

}  // namespace tamrix
