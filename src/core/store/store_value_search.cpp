// The value search of the find command: a scan of one port's events from a
// position on (or back from one), block by block over the blocks that hold
// the port's events and in each over the port's own offsets.
#include <algorithm>

#include "core/store/store.h"
#include "core/store/store_impl.h"

namespace tamrix {
namespace {

bool Fits(std::uint8_t value, std::uint8_t zeroMask, std::uint8_t fillMask) {
  return (value & zeroMask) == 0 && (value | fillMask) == 0xFF;
}

}  // namespace

EventPos Store::FindPortValue(EventPos from, std::string_view port, std::uint8_t zeroMask,
                              std::uint8_t fillMask) const {
  const Impl& m = *impl_;
  if (m.Size() == 0 || from >= m.Size()) return NoEvent;
  const std::uint32_t id = m.PortId(port);
  if (id == InternTable::NoId) return NoEvent;
  const std::vector<std::uint32_t>* list = m.BlocksOf(id);
  if (list == nullptr) return NoEvent;
  const auto portId = static_cast<std::uint16_t>(id);
  const Impl::Place start = m.Locate(std::max<EventPos>(from, 0));
  for (auto b = std::lower_bound(list->begin(), list->end(), start.block); b != list->end(); ++b) {
    const EventBlock& block = m.blocks[*b];
    m.EnsureBlockIndex(block);
    const std::span<const std::uint16_t> offsets = block.Offsets(portId);
    auto offset = offsets.begin();
    if (*b == start.block) offset = std::lower_bound(offsets.begin(), offsets.end(), start.offset);
    for (; offset != offsets.end(); ++offset) {
      const std::uint8_t value = block.events[*offset].value;
      if (Fits(value, zeroMask, fillMask)) return m.starts[*b] + *offset;
    }
  }
  return NoEvent;
}

EventPos Store::FindLastPortValue(EventPos before, std::string_view port, std::uint8_t zeroMask,
                                  std::uint8_t fillMask) const {
  const Impl& m = *impl_;
  if (m.Size() == 0 || before <= 0) return NoEvent;
  const std::uint32_t id = m.PortId(port);
  if (id == InternTable::NoId) return NoEvent;
  const std::vector<std::uint32_t>* list = m.BlocksOf(id);
  if (list == nullptr) return NoEvent;
  const auto portId = static_cast<std::uint16_t>(id);
  const Impl::Place last = m.Locate(std::min(before, m.Size()) - 1);
  // From the block of the last position back to the first of the port's.
  for (auto b = std::upper_bound(list->begin(), list->end(), last.block); b != list->begin();) {
    --b;
    const EventBlock& block = m.blocks[*b];
    m.EnsureBlockIndex(block);
    const std::span<const std::uint16_t> offsets = block.Offsets(portId);
    auto end = offsets.end();
    if (*b == last.block) end = std::upper_bound(offsets.begin(), offsets.end(), last.offset);
    for (auto offset = end; offset != offsets.begin();) {
      --offset;
      if (Fits(block.events[*offset].value, zeroMask, fillMask)) return m.starts[*b] + *offset;
    }
  }
  return NoEvent;
}

}  // namespace tamrix
