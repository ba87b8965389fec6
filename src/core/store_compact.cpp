// CompactEvents: removes the events which do not change their port's value
// and, of two changes of a port at the same time, the earlier (unless it is
// the port's INIT event).
//
// CompactAllEvents is the pass over the whole list. CompactEvents gives the
// same result but looks only at the blocks marked since the last pass: the
// rest of the list is what a pass left, so a pass would keep it, and the
// state of each port before a marked block is its last event before it.
// From a marked block the pass goes on until every port it changed is back
// in step with the list, and jumps to the next marked block.
#include <algorithm>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"

namespace tamrix {

namespace {

constexpr std::int64_t NoKeptEvent = -1;
// The port's INIT event, created during the pass, stands before all others.
constexpr std::int64_t FrontInitEvent = -2;

// The running state of one port name during the pass. It is kept per name
// so that events whose port record cannot be created still compact against
// their own port's values.
struct PortState {
  int portIndex = -1;
  std::uint8_t value = 255;
  std::int32_t lastChange = 0;
  std::int64_t lastKept = NoKeptEvent;  // where its last kept event stands
  bool behind = false;                  // its last kept event is not its last event so far
};

std::int64_t Encode(std::size_t block, std::size_t offset) {
  return static_cast<std::int64_t>(block << 16 | offset);
}

}  // namespace

void Store::CompactAllEvents() {
  Impl& m = *impl_;
  if (m.ports.empty() || m.Size() == 0) return;

  std::vector<PortState> states(m.portNames.Count());
  for (std::size_t id = 0; id < states.size(); ++id) {
    states[id].portIndex = m.FindPortIndex(m.portNames.Text(static_cast<std::uint32_t>(id)));
  }
  std::vector<std::uint16_t> newInitPorts;  // in the order their ports were made
  int portCursor = m.portCursor;

  // AddPort of the event's port: makes it current, creating it (and its INIT
  // event) when it does not exist.
  const auto visit = [&](std::uint16_t id) -> PortState& {
    PortState& state = states[id];
    if (state.portIndex < 0) {
      if (m.CreatePort(m.portNames.Text(id))) {
        state.portIndex = static_cast<int>(m.ports.size()) - 1;
        if (m.Reserve(EventRecordSize)) {
          newInitPorts.push_back(id);
          if (state.lastKept == NoKeptEvent) state.lastKept = FrontInitEvent;
        } else {
          m.outOfMemory = true;
        }
      } else {
        m.outOfMemory = true;
      }
    }
    portCursor = state.portIndex >= 0 ? state.portIndex : static_cast<int>(m.ports.size()) - 1;
    return state;
  };
  const auto maskOf = [&](std::uint16_t id) -> std::uint8_t {
    const int index = states[id].portIndex;
    return index >= 0 ? m.ports[index]->Mask : PortRecord{}.Mask;
  };

  for (EventBlock& block : m.blocks) block.marked = false;

  // The leading run of untouched INIT events.
  std::size_t b = 0;
  std::size_t i = 0;
  while (b < m.blocks.size()) {
    const auto& events = m.blocks[b].events;
    if (i == events.size()) {
      ++b;
      i = 0;
      continue;
    }
    if (events[i].time != 0 || events[i].value != maskOf(events[i].port)) break;
    visit(events[i].port).lastKept = Encode(b, i);
    ++i;
  }

  if (b < m.blocks.size()) {
    for (auto& port : m.ports) {
      port->Value = port->Mask;
      port->LastChange = 0;
    }
    for (PortState& state : states) {
      state.value = state.portIndex >= 0 ? m.ports[state.portIndex]->Mask : PortRecord{}.Mask;
      state.lastChange = 0;
    }
    const auto init = m.remarks.Find("INIT");
    std::vector<bool> holes(m.blocks.size());
    for (; b < m.blocks.size(); ++b, i = 0) {
      EventBlock& block = m.blocks[b];
      auto& events = block.events;
      std::size_t write = i;
      // The ports of the events that stay, for the block's port mask.
      std::uint64_t ports = 0;
      for (std::size_t k = 0; k < i; ++k) ports |= PortMaskBit(events[k].port);
      for (std::size_t read = i; read < events.size(); ++read) {
        const StoredEvent event = events[read];
        PortState& state = visit(event.port);
        if (event.value == state.value) {
          m.heap.Release(EventRecordSize);
          continue;
        }
        if (event.time == state.lastChange && state.lastKept >= 0) {
          const auto kb = static_cast<std::size_t>(state.lastKept >> 16);
          StoredEvent& earlier =
              m.blocks[kb].events[static_cast<std::size_t>(state.lastKept & 0xFFFF)];
          if (!init || earlier.remark != *init) {
            earlier.port = RemovedPort;
            holes[kb] = true;
            m.heap.Release(EventRecordSize);
            // The kept event may now repeat the one before the removed one:
            // the next pass looks here.
            block.marked = true;
          }
        }
        state.lastChange = event.time;
        state.value = event.value;
        state.lastKept = Encode(b, write);
        events[write++] = event;
        ports |= PortMaskBit(event.port);
      }
      if (write != events.size()) {
        events.resize(write);
        block.Changed();
        block.portMask = ports;
        block.masked = true;
      }
    }
    for (std::size_t k = 0; k < m.blocks.size(); ++k) {
      if (!holes[k]) continue;
      std::erase_if(m.blocks[k].events, [](const StoredEvent& e) { return e.port == RemovedPort; });
      m.blocks[k].Changed();
    }
    std::erase_if(m.blocks, [](const EventBlock& block) { return block.events.empty(); });
    for (PortState& state : states) {
      if (state.portIndex < 0) continue;
      m.ports[state.portIndex]->Value = state.value;
      m.ports[state.portIndex]->LastChange = state.lastChange;
    }
  }
  if (m.blocks.empty()) {
    m.ClearEvents();
  } else {
    m.Renumber(0);
  }

  if (!newInitPorts.empty()) {
    // Each new INIT event was linked before all others: the latest first.
    const std::uint32_t initRemark = m.remarks.Intern("INIT");
    for (const std::uint16_t id : newInitPorts) m.InsertAt(0, {0, initRemark, id, 255});
  }

  m.portCursor = portCursor;
  m.eventCursor = m.Size() - 1;
  m.ResetIfEmpty();
}

void Store::CompactEvents() {
  Impl& m = *impl_;
  if (m.ports.empty() || m.Size() == 0) return;

  std::vector<std::size_t> marked;
  for (std::size_t b = 0; b < m.blocks.size(); ++b) {
    if (m.blocks[b].marked) marked.push_back(b);
  }
  // After a load every block is new: the plain pass is the quicker there.
  if (marked.size() * 4 > m.blocks.size()) {
    CompactAllEvents();
    return;
  }
  std::vector<PortState> states(m.portNames.Count());
  for (std::size_t id = 0; id < states.size(); ++id) {
    const std::string_view name = m.portNames.Text(static_cast<std::uint32_t>(id));
    states[id].portIndex = m.FindPortIndex(name);
    // Events without a port record make the pass create ports: left to it.
    if (states[id].portIndex < 0 && m.BlocksOf(static_cast<std::uint32_t>(id)) != nullptr) {
      CompactAllEvents();
      return;
    }
  }
  const auto maskOf = [&](std::uint16_t id) { return m.ports[states[id].portIndex]->Mask; };
  const EventPos size = m.Size();
  const int portCursor = states[m.At(size - 1).port].portIndex;

  EventPos runEnd = 0;
  while (runEnd < size) {
    const StoredEvent& e = m.At(runEnd);
    if (e.time != 0 || e.value != maskOf(e.port)) break;
    ++runEnd;
  }
  if (runEnd == size) {
    m.portCursor = portCursor;
    m.eventCursor = size - 1;
    return;
  }

  // Each port compacts on its own: its decisions depend on its own events
  // only. In a marked block the port's events are looked at, and after it
  // its following events until one is kept: an edit in the block may have
  // made them repeat the port's value.
  const auto init = m.remarks.Find("INIT");
  std::vector<EventPos> removed;
  std::vector<EventPos> keptAfterRemoval;
  for (std::size_t id = 0; id < states.size(); ++id) {
    PortState& state = states[id];
    if (state.portIndex < 0) continue;
    const auto port = static_cast<std::uint32_t>(id);
    EventPos pos = 0;  // the port's events before pos are done
    for (const std::size_t b : marked) {
      const EventPos regionStart = std::max(m.starts[b], runEnd);
      const EventPos regionEnd = m.starts[b + 1];
      if (regionStart >= regionEnd || regionEnd <= pos) continue;
      if (regionStart > pos) {
        // Here the port is in step with the list: its state is its last event.
        const EventPos last = m.LastOfPortAtOrBefore(regionStart - 1, port);
        if (last == NoEvent) {
          state.value = maskOf(static_cast<std::uint16_t>(id));
          state.lastChange = 0;
          state.lastKept = NoKeptEvent;
        } else {
          const StoredEvent& e = m.At(last);
          state.value = e.value;
          state.lastChange = e.time;
          state.lastKept = last;
        }
        pos = regionStart;
      }
      // The port's events from pos on, block by block through its offsets.
      const EventPos first = m.FirstOfPortAtOrAfter(pos, port);
      if (first == NoEvent) continue;
      const std::vector<std::uint32_t>& list = *m.BlocksOf(port);
      auto next = std::lower_bound(list.begin(), list.end(), m.Locate(first).block);
      bool inStep = false;
      for (; next != list.end() && !inStep; ++next) {
        const std::size_t nb = *next;
        const EventBlock& block = m.blocks[nb];
        m.EnsureBlockIndex(block);
        const EventPos start = m.starts[nb];
        for (const std::uint16_t offset : block.Offsets(static_cast<std::uint16_t>(id))) {
          const EventPos at = start + offset;
          if (at < first) continue;
          pos = at + 1;
          const StoredEvent& event = block.events[offset];
          if (event.value == state.value) {
            removed.push_back(at);
            continue;
          }
          if (event.time == state.lastChange && state.lastKept >= 0 &&
              (!init || m.At(state.lastKept).remark != *init)) {
            removed.push_back(state.lastKept);
            keptAfterRemoval.push_back(at);
          }
          state.lastChange = event.time;
          state.value = event.value;
          state.lastKept = at;
          if (at >= regionEnd) {
            inStep = true;  // kept after the block: in step again
            break;
          }
        }
      }
    }
  }

  for (const std::size_t b : marked) m.blocks[b].marked = false;
  if (!removed.empty()) {
    std::sort(removed.begin(), removed.end());
    m.heap.Release(EventRecordSize * removed.size());
    std::size_t first = m.Locate(removed.front()).block;
    for (std::size_t k = 0; k < removed.size();) {
      const std::size_t b = m.Locate(removed[k]).block;
      EventBlock& block = m.blocks[b];
      const EventPos blockStart = m.starts[b];
      const EventPos blockEnd = m.starts[b + 1];
      for (; k < removed.size() && removed[k] < blockEnd; ++k) {
        block.events[static_cast<std::size_t>(removed[k] - blockStart)].port = RemovedPort;
      }
      std::erase_if(block.events, [](const StoredEvent& e) { return e.port == RemovedPort; });
      block.Changed();
    }
    std::erase_if(m.blocks, [](const EventBlock& block) { return block.events.empty(); });
    if (m.blocks.empty()) {
      m.ClearEvents();
    } else {
      m.Renumber(std::min(first, m.blocks.size() - 1));
    }
    // A kept event after a removed one of the same time may repeat the
    // event before that: the next pass looks there.
    for (const EventPos kept : keptAfterRemoval) {
      const auto before = std::lower_bound(removed.begin(), removed.end(), kept) - removed.begin();
      m.blocks[m.Locate(kept - before).block].marked = true;
    }
  }

  for (auto& port : m.ports) {
    const std::uint32_t id = m.PortId(port->Name);
    const EventPos last = id == InternTable::NoId || m.Size() == 0
                              ? NoEvent
                              : m.LastOfPortAtOrBefore(m.Size() - 1, id);
    port->Value = last == NoEvent ? port->Mask : m.At(last).value;
    port->LastChange = last == NoEvent ? 0 : m.At(last).time;
  }
  m.portCursor = portCursor;
  m.eventCursor = m.Size() - 1;
  m.ResetIfEmpty();
}

}  // namespace tamrix
