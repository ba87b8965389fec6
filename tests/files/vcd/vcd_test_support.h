// Helpers of the VCD tests: bytes from memory in small reads, and a reader
// run that collects what it reports.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "files/vcd/vcd_reader.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace tamrix::testing {

// The bytes of a text, handed out a few at a time so that words cross the
// reads; can fail after a number of bytes.
class MemoryBytes : public ByteInput {
 public:
  explicit MemoryBytes(std::string bytes, std::size_t chunk = 7, std::int64_t failAfter = -1)
      : bytes_(std::move(bytes)), chunk_(chunk), failAfter_(failAfter) {}
  std::int64_t Read(char* data, std::size_t size) override {
    if (failAfter_ >= 0 && static_cast<std::int64_t>(pos_) >= failAfter_) return -1;
    const std::size_t n = std::min({size, chunk_, bytes_.size() - pos_});
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<std::int64_t>(n);
  }
  std::int64_t SizeHint() const override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::int64_t failAfter_;
  std::size_t pos_ = 0;
};

class CollectingVcdListener : public VcdReadListener {
 public:
  void Problem(const VcdError& problem) override {
    if (!text.empty()) text += "\n";
    if (problem.line > 0) text += std::to_string(problem.line) + ": ";
    text += problem.message;
  }
  std::string text;
};

struct VcdStore {
  VcdStore() : store(heap, g.OutOfMemory) {}
  VcdReadStatus Read(const std::string& vcd, const std::vector<VcdPortMap>& maps = {},
                     std::size_t chunk = 7) {
    MemoryBytes input(vcd, chunk);
    return ReadVcdFile(g, store, input, maps, listener);
  }
  GlobalState g;
  Heap heap;
  Store store;
  CollectingVcdListener listener;
};

// Every port's user name and every pin name that is not empty, the first
// names of port 03 too: "03:SERIAL.0=RxD.6=WR\".
inline std::string AllNamesText(Store& store) {
  std::string text;
  for (int i = 0; i < store.PortCount(); ++i) {
    const PortRecord& port = store.PortAt(i);
    if (!text.empty()) text += " ";
    text += port.Name + ":" + port.UserName;
    for (std::size_t pin = 0; pin < 8; ++pin) {
      if (!port.PinNames[pin].empty()) text += "." + std::to_string(pin) + "=" + port.PinNames[pin];
    }
  }
  return text;
}

}  // namespace tamrix::testing
