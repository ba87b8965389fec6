// The value search of the find command: a scan of one port's events from a
// position on, over the per-port position lists.
#include <algorithm>

#include "core/store.h"
#include "core/store_impl.h"

namespace tamrix {
namespace {

// How many of the port's events ahead the scan asks the memory for: the
// events lie a few list places apart, far beyond what the caches hold.
constexpr std::size_t PrefetchDistance = 16;

}  // namespace

EventPos Store::FindPortValue(EventPos from, std::string_view port, std::uint8_t zeroMask,
                              std::uint8_t fillMask) const {
  const Impl& m = *impl_;
  if (from >= m.Size()) return NoEvent;
  const std::vector<std::uint32_t>* positions = m.PositionsOf(port);
  if (positions == nullptr) return NoEvent;
  const auto first = static_cast<std::uint32_t>(std::max<EventPos>(from, 0));
  const std::uint32_t* begin = positions->data();
  const std::uint32_t* end = begin + positions->size();
  const StoredEvent* events = m.events.data();
  for (const std::uint32_t* p = std::lower_bound(begin, end, first); p != end; ++p) {
    if (end - p > static_cast<std::ptrdiff_t>(PrefetchDistance)) {
      __builtin_prefetch(&events[p[PrefetchDistance]]);
    }
    const std::uint8_t value = events[*p].value;
    if ((value & zeroMask) == 0 && (value | fillMask) == 0xFF) return static_cast<EventPos>(*p);
  }
  return NoEvent;
}

}  // namespace tamrix
