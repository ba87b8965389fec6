// The VCD reader on fuzzed files: it must neither crash nor hang, and what
// it reads must come back unchanged through the VCD writer and the reader.
// The first byte chooses the mapping: the names, or a few --map forms.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/tables.h"
#include "files/vcd/vcd_reader.h"
#include "files/vcd/vcd_writer.h"
#include "platform/file_system.h"
#include "platform/heap.h"

namespace {

using namespace tamrix;

// Hands out the text in pieces of at most chunk_ bytes, so the reader also meets lines and tokens
// cut in the middle. chunk_ must be at least 1: with 0, Read would return 0 while bytes are still
// left.
class Bytes final : public ByteInput {
 public:
  Bytes(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  std::int64_t Read(char* data, std::size_t size) override {
    std::size_t n = size < chunk_ ? size : chunk_;
    // Once everything is consumed n becomes 0, and that is the result of each further call.
    if (n > bytes_.size()) n = bytes_.size();
    std::memcpy(data, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<std::int64_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

class Collect final : public TextOutput {
 public:
  bool WriteLine(std::string_view line) override {
    text.append(line);
    text += '\n';
    return true;
  }
  bool WriteBytes(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  bool Commit() override { return true; }
  std::string text;
};

class Quiet final : public VcdReadListener {
 public:
  // Reports are dropped: the target judges a read by its status alone.
  void Problem(const VcdError&) override {}
};

struct Loaded {
  Loaded() : heap(std::uint64_t{64} << 20), store(heap, g.OutOfMemory) {}
  VcdReadStatus Read(std::string_view bytes, const std::vector<VcdPortMap>& maps,
                     std::size_t chunk) {
    Bytes input(bytes, chunk);
    Quiet quiet;
    return ReadVcdFile(g, store, input, maps, quiet);
  }
  // Flattens events and then marks into one text, so two stores can be compared as strings and
  // printed when they differ.
  std::string Events() {
    std::string text;
    for (EventPos i = 0; i < store.EventCount(); ++i) {
      const EventView e = store.Event(i);
      text += std::to_string(e.Time) + " " + std::string(e.Port) + " " + std::to_string(e.Value) +
              " " + std::string(e.Remark) + "\n";
    }
    for (std::int64_t i = 0; i < store.MarkCount(); ++i) {
      text += "mark " + std::to_string(store.MarkTime(i)) + "\n";
    }
    return text;
  }
  // g and heap stay declared before store: members are initialised in this order, and store's
  // constructor is given both.
  GlobalState g;
  Heap heap;
  Store store;
};

// Bits 1 to 4 of the choice each switch on one spec: 6 (binary 110) gives P1=top.p1 and P0=a. Bit
// 0 selects nothing here, so 0 and 1 both give an empty list.
std::vector<VcdPortMap> Maps(std::uint8_t choice) {
  static const char* const specs[] = {"P1=top.p1", "P0=a", "P2.3=top.row3", "P3=top.bus[7:0]"};
  std::vector<VcdPortMap> maps;
  for (int i = 0; i < 4; ++i) {
    if ((choice >> (i + 1)) & 1) {
      VcdPortMap map;
      std::string error;
      if (ParseVcdPortMap(specs[i], map, error)) maps.push_back(map);
    }
  }
  return maps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<VcdPortMap> maps = Maps(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Loaded first;
  // The first byte also sets the piece size, from 1 to 97: 6 gives 7, 97 gives 1.
  const VcdReadStatus status = first.Read(bytes, maps, 1 + data[0] % 97);
  // A Refused read still goes through the round trip, with whatever the store then holds.
  if (status != VcdReadStatus::Ok && status != VcdReadStatus::Refused) return 0;

  Collect vcd;
  if (!WriteVcdFile(first.store, vcd)) std::abort();
  Loaded second;
  // No maps this time: the ports must be found from the names the writer gave them.
  const VcdReadStatus again = second.Read(vcd.text, {}, 4096);
  if (again != VcdReadStatus::Ok) {
    std::fprintf(stderr, "the written VCD does not read back:\n%s", vcd.text.c_str());
    std::abort();
  }
  if (first.Events() != second.Events()) {
    std::fprintf(stderr, "a different store after the round trip:\n%s---\n%s",
                 first.Events().c_str(), second.Events().c_str());
    std::abort();
  }
  return 0;
}
