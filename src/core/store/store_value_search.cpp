// The value search of the find command: a scan of one port's events from a
// position on, block by block over the blocks that hold the port's events
// and in each over the port's own offsets.
#include <algorithm>

#include "core/store/store.h"
#include "core/store/store_impl.h"

namespace tamrix {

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
      if ((value & zeroMask) == 0 && (value | fillMask) == 0xFF) return m.starts[*b] + *offset;
    }
  }
  return NoEvent;
}

}  // namespace tamrix
