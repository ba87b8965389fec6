// WriteVcdFile: the whole store as a VCD file for waveform viewers.
#pragma once

#include "core/store.h"
#include "platform/file_system.h"

namespace tamrix {

struct VcdWriteOptions {
  bool remarks = true;  // a string variable of remarks per port
};

// Writes the header (one scope per port with its vector, its pins and its
// remarks, the INTERRUPT wire when there are interrupt marks), the values
// at time 0 and every change in time order, in microseconds. Streams: it
// holds no more than a buffer besides the store. False on a write failure.
bool WriteVcdFile(Store& store, TextOutput& output, const VcdWriteOptions& options = {});

}  // namespace tamrix
