// CompactEvents: one pass over the event list that removes the events which
// do not change their port's value and, of two changes of a port at the same
// time, the earlier (unless it is the port's INIT event).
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
  std::int64_t lastKept = NoKeptEvent;  // output position of its last kept event
};

}  // namespace

void Store::CompactEvents() {
  Impl& m = *impl_;
  if (m.ports.empty() || m.events.empty()) return;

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

  auto& events = m.events;
  const std::size_t count = events.size();
  std::size_t read = 0;
  while (read < count && events[read].time == 0 &&
         events[read].value == maskOf(events[read].port)) {
    visit(events[read].port).lastKept = static_cast<std::int64_t>(read);
    ++read;
  }

  if (read < count) {
    for (auto& port : m.ports) {
      port->Value = port->Mask;
      port->LastChange = 0;
    }
    for (PortState& state : states) {
      state.value = state.portIndex >= 0 ? m.ports[state.portIndex]->Mask : PortRecord{}.Mask;
      state.lastChange = 0;
    }
    const auto init = m.remarks.Find("INIT");
    bool holes = false;
    std::size_t write = read;
    for (; read < count; ++read) {
      const StoredEvent event = events[read];
      PortState& state = visit(event.port);
      if (event.value == state.value) {
        m.heap.Release(EventRecordSize);
        continue;
      }
      if (event.time == state.lastChange && state.lastKept >= 0) {
        StoredEvent& earlier = events[static_cast<std::size_t>(state.lastKept)];
        if (!init || earlier.remark != *init) {
          earlier.port = RemovedPort;
          holes = true;
          m.heap.Release(EventRecordSize);
        }
      }
      state.lastChange = event.time;
      state.value = event.value;
      state.lastKept = static_cast<std::int64_t>(write);
      events[write++] = event;
    }
    events.resize(write);
    if (holes) {
      std::erase_if(events, [](const StoredEvent& e) { return e.port == RemovedPort; });
    }
    for (PortState& state : states) {
      if (state.portIndex < 0) continue;
      m.ports[state.portIndex]->Value = state.value;
      m.ports[state.portIndex]->LastChange = state.lastChange;
    }
  }

  if (!newInitPorts.empty()) {
    // Each new INIT event was linked before all others: the latest first.
    const std::uint32_t initRemark = m.remarks.Intern("INIT");
    std::vector<StoredEvent> front;
    for (auto id = newInitPorts.rbegin(); id != newInitPorts.rend(); ++id) {
      front.push_back({0, initRemark, *id, 255});
    }
    events.insert(events.begin(), front.begin(), front.end());
  }

  m.portCursor = portCursor;
  m.eventCursor = m.Size() - 1;
  m.Changed(0);
  m.ResetIfEmpty();
}

}  // namespace tamrix
