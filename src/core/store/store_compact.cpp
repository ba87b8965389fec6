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
#include <vector>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/store/store_impl.h"
#include "platform/worker_threads.h"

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

// The parallel pass pays from a few hundred thousand events on, with a
// thread per hundred thousand at most, and never more than MaxWorkerThreads.
constexpr std::int64_t ParallelCompactEvents = 200000;
constexpr std::int64_t EventsPerCompactThread = 100000;

// In the parallel pass: the port's last kept event lies in an earlier
// range, and its removal waits until every range is done.
constexpr std::int64_t EarlierRangeEvent = -3;

// What the events of one port in one range do, whatever state the port
// enters the range with: only whether the first of them is kept depends on
// that state (it is, when its value differs from the incoming one).
struct RangeEffect {
  std::int32_t firstTime = 0;
  std::int32_t laterTime = 0;  // the last of the later events that changes the value
  std::uint8_t firstValue = 0;
  std::uint8_t lastValue = 0;
  bool seen = false;
  bool firstInit = false;
  bool laterChange = false;  // some later event changes the value
  bool laterInit = false;
};

// Where a port's last kept event lies when it enters a range.
constexpr std::int32_t NoSource = -1;
constexpr std::int32_t LeadingRunSource = -2;

// The state a port enters a range with.
struct Incoming {
  std::int32_t lastChange = 0;
  std::int32_t source = NoSource;  // the range of its last kept event, or the above
  std::uint8_t value = 255;
  bool init = false;  // its last kept event has the remark INIT
};

// Where the tables of `ranges` ranges of `names` entries each lie in one
// vector: a gap of a few cache lines before and after each.
template <class Entry>
struct PerRange {
  static constexpr std::size_t Gap = (256 + sizeof(Entry) - 1) / sizeof(Entry);
  PerRange(std::size_t ranges, std::size_t names)
      : stride(names + Gap), size(Gap + ranges * stride) {}
  std::size_t At(std::size_t k) const { return Gap + k * stride; }
  std::size_t stride;
  std::size_t size;
};

}  // namespace

void Store::CompactAllPlain() {
  Impl& m = *impl_;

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

int Store::Impl::CompactThreads() const {
  if (compactThreads > 0)
    return static_cast<int>(std::min<std::int64_t>(compactThreads, MaxWorkerThreads));
  if (Size() < ParallelCompactEvents) return 1;
  const auto byEvents = Size() / EventsPerCompactThread;
  return static_cast<int>(std::min<std::int64_t>(
      {UsableCores(), MaxWorkerThreads, std::max<std::int64_t>(byEvents, 1)}));
}

// The parallel pass. Each port's decisions depend on its own events only,
// and of those only the first a range holds depends on what came before:
// the range's later events are kept when they differ from the port's event
// before them in the range. So, with the list cut into ranges of blocks:
//   1. each range finds what it does to each port (RangeEffect);
//   2. from these, one thread finds the state each port enters each range
//      with (Incoming);
//   3. each range compacts its blocks as the plain pass would, from those
//      states. The earlier of two changes at one time may lie in an earlier
//      range: that removal is noted and made once every range is done;
//   4. each range removes the holes from its blocks.
bool Store::CompactAllInRanges(int threads) {
  Impl& m = *impl_;
  const std::size_t names = m.portNames.Count();
  std::vector<int> portIndex(names);
  std::vector<std::uint8_t> masks(names, PortRecord{}.Mask);
  for (std::size_t id = 0; id < names; ++id) {
    portIndex[id] = m.FindPortIndex(m.portNames.Text(static_cast<std::uint32_t>(id)));
    if (portIndex[id] >= 0) masks[id] = m.ports[portIndex[id]]->Mask;
  }

  // The leading run, where every port must exist: the plain pass would
  // create the missing ones in the order of their events.
  std::vector<std::int64_t> leadingKept(names, NoKeptEvent);
  std::size_t first = 0;
  std::size_t offset = 0;
  while (first < m.blocks.size()) {
    const auto& events = m.blocks[first].events;
    if (offset == events.size()) {
      ++first;
      offset = 0;
      continue;
    }
    const StoredEvent& e = events[offset];
    if (e.time != 0 || e.value != masks[e.port]) break;
    if (portIndex[e.port] < 0) return false;
    leadingKept[e.port] = Encode(first, offset);
    ++offset;
  }
  if (first == m.blocks.size()) return false;

  // Ranges of whole blocks with about the same number of events each; the
  // first starts after the leading run.
  std::int64_t total = -static_cast<std::int64_t>(offset);
  for (std::size_t b = first; b < m.blocks.size(); ++b) {
    total += static_cast<std::int64_t>(m.blocks[b].events.size());
  }
  std::vector<std::size_t> cuts{first};
  std::int64_t counted = -static_cast<std::int64_t>(offset);
  for (std::size_t b = first; b + 1 < m.blocks.size(); ++b) {
    counted += static_cast<std::int64_t>(m.blocks[b].events.size());
    const auto wanted = static_cast<std::int64_t>(cuts.size());
    if (wanted < threads && counted * threads >= total * wanted) cuts.push_back(b + 1);
  }
  cuts.push_back(m.blocks.size());
  const std::size_t ranges = cuts.size() - 1;
  if (ranges < 2) return false;
  // Where range k starts in its first block.
  const auto startOf = [&](std::size_t k, std::size_t b) {
    return k == 0 && b == first ? offset : 0;
  };

  const auto initId = m.remarks.Find("INIT");
  const bool hasInit = initId.has_value();
  const std::uint32_t init = initId.value_or(0);
  const auto isInit = [hasInit, init](std::uint32_t remark) { return hasInit && remark == init; };

  // Phase 1: what each range does to each port.
  // Each range's table per port apart from the others' (PerRange), so that
  // the threads do not write into one cache line.
  const PerRange<RangeEffect> effectsAt(ranges, names);
  std::vector<RangeEffect> effects(effectsAt.size);
  std::vector<char> unknownPort(ranges, 0);
  RunOnThreads(ranges, [&](std::size_t k) {
    // Everything the loop reads through locals: its stores of single bytes
    // could otherwise alias them.
    RangeEffect* const effect = &effects[effectsAt.At(k)];
    const int* const known = portIndex.data();
    for (std::size_t b = cuts[k]; b < cuts[k + 1]; ++b) {
      const auto& events = m.blocks[b].events;
      const StoredEvent* const end = events.data() + events.size();
      for (const StoredEvent* at = events.data() + startOf(k, b); at != end; ++at) {
        const StoredEvent e = *at;
        if (known[e.port] < 0) {
          unknownPort[k] = 1;
          return;
        }
        RangeEffect& r = effect[e.port];
        if (!r.seen) {
          r.seen = true;
          r.firstTime = e.time;
          r.firstValue = e.value;
          r.firstInit = isInit(e.remark);
        } else if (e.value != r.lastValue) {
          r.laterChange = true;
          r.laterTime = e.time;
          r.laterInit = isInit(e.remark);
        }
        r.lastValue = e.value;
      }
    }
  });
  if (std::find(unknownPort.begin(), unknownPort.end(), 1) != unknownPort.end()) return false;

  // Phase 2: the state each port enters each range with; `after` is the
  // state after the last range.
  std::vector<Incoming> incoming(ranges * names);
  std::vector<Incoming> after(names);
  for (std::size_t id = 0; id < names; ++id) {
    Incoming state;
    state.value = masks[id];
    if (leadingKept[id] >= 0) {
      state.source = LeadingRunSource;
      const StoredEvent& e = m.blocks[static_cast<std::size_t>(leadingKept[id] >> 16)]
                                 .events[static_cast<std::size_t>(leadingKept[id] & 0xFFFF)];
      state.init = isInit(e.remark);
    }
    for (std::size_t k = 0; k < ranges; ++k) {
      incoming[k * names + id] = state;
      const RangeEffect& r = effects[effectsAt.At(k) + id];
      if (!r.seen) continue;
      if (r.laterChange) {
        state.lastChange = r.laterTime;
        state.source = static_cast<std::int32_t>(k);
        state.init = r.laterInit;
      } else if (r.firstValue != state.value) {
        state.lastChange = r.firstTime;
        state.source = static_cast<std::int32_t>(k);
        state.init = r.firstInit;
      }
      state.value = r.lastValue;
    }
    after[id] = state;
  }

  // The plain pass leaves the cursor on the port of the list's last event.
  const int portCursor = portIndex[m.blocks.back().events.back().port];

  // Phase 3: each range compacts its blocks. A range's state per port ends
  // on its last kept event, which is where a later range's removal of the
  // earlier event at the same time points.
  const PerRange<PortState> statesAt(ranges, names);
  std::vector<PortState> rangeStates(statesAt.size);
  std::vector<std::vector<std::uint16_t>> deferred(ranges);
  for (auto& list : deferred) list.reserve(names);
  std::vector<std::int64_t> released(ranges, 0);
  std::vector<std::uint8_t> holes(m.blocks.size(), 0);
  RunOnThreads(ranges, [&](std::size_t k) {
    PortState* states = &rangeStates[statesAt.At(k)];
    const Incoming* in = &incoming[k * names];
    for (std::size_t id = 0; id < names; ++id) {
      states[id].value = in[id].value;
      states[id].lastChange = in[id].lastChange;
      if (k == 0) {
        states[id].lastKept = leadingKept[id];
      } else {
        states[id].lastKept = in[id].source == NoSource ? NoKeptEvent : EarlierRangeEvent;
      }
    }
    if (k == 0) {
      for (std::size_t b = 0; b < first; ++b) m.blocks[b].marked = false;
    }
    std::int64_t removed = 0;
    for (std::size_t b = cuts[k]; b < cuts[k + 1]; ++b) {
      EventBlock& block = m.blocks[b];
      block.marked = false;
      auto& events = block.events;
      StoredEvent* const data = events.data();
      const std::size_t size = events.size();
      const std::size_t start = startOf(k, b);
      std::size_t write = start;
      std::uint64_t ports = 0;
      for (std::size_t i = 0; i < start; ++i) ports |= PortMaskBit(data[i].port);
      for (std::size_t read = start; read < size; ++read) {
        const StoredEvent event = data[read];
        PortState& state = states[event.port];
        if (event.value == state.value) {
          ++removed;
          continue;
        }
        if (event.time == state.lastChange) {
          if (state.lastKept >= 0) {
            const auto kb = static_cast<std::size_t>(state.lastKept >> 16);
            StoredEvent& earlier =
                m.blocks[kb].events[static_cast<std::size_t>(state.lastKept & 0xFFFF)];
            if (!isInit(earlier.remark)) {
              earlier.port = RemovedPort;
              holes[kb] = 1;
              ++removed;
              block.marked = true;
            }
          } else if (state.lastKept == EarlierRangeEvent && !in[event.port].init) {
            deferred[k].push_back(event.port);
            ++removed;
            block.marked = true;
          }
        }
        state.lastChange = event.time;
        state.value = event.value;
        state.lastKept = Encode(b, write);
        data[write++] = event;
        ports |= PortMaskBit(event.port);
      }
      if (write != size) {
        events.resize(write);
        block.Changed();
        block.portMask = ports;
        block.masked = true;
      }
    }
    released[k] = removed;
  });

  std::int64_t removed = 0;
  for (std::size_t k = 0; k < ranges; ++k) {
    removed += released[k];
    for (const std::uint16_t id : deferred[k]) {
      const std::int32_t source = incoming[k * names + id].source;
      const std::int64_t kept =
          source == LeadingRunSource
              ? leadingKept[id]
              : rangeStates[statesAt.At(static_cast<std::size_t>(source)) + id].lastKept;
      const auto kb = static_cast<std::size_t>(kept >> 16);
      m.blocks[kb].events[static_cast<std::size_t>(kept & 0xFFFF)].port = RemovedPort;
      holes[kb] = 1;
    }
  }
  m.heap.Release(EventRecordSize * static_cast<std::uint64_t>(removed));

  // Phase 4: the holes go; the leading blocks belong to the first range.
  RunOnThreads(ranges, [&](std::size_t k) {
    for (std::size_t b = k == 0 ? 0 : cuts[k]; b < cuts[k + 1]; ++b) {
      if (!holes[b]) continue;
      std::erase_if(m.blocks[b].events, [](const StoredEvent& e) { return e.port == RemovedPort; });
      m.blocks[b].Changed();
    }
  });
  std::erase_if(m.blocks, [](const EventBlock& block) { return block.events.empty(); });

  for (auto& port : m.ports) {
    port->Value = port->Mask;
    port->LastChange = 0;
  }
  for (std::size_t id = 0; id < names; ++id) {
    if (portIndex[id] < 0) continue;
    m.ports[portIndex[id]]->Value = after[id].value;
    m.ports[portIndex[id]]->LastChange = after[id].lastChange;
  }
  if (m.blocks.empty()) {
    m.ClearEvents();
  } else {
    m.Renumber(0);
  }
  m.portCursor = portCursor;
  m.eventCursor = m.Size() - 1;
  m.ResetIfEmpty();
  return true;
}

void Store::SetCompactThreads(int threads) { impl_->compactThreads = std::max(threads, 0); }

void Store::CompactAllEvents() {
  Impl& m = *impl_;
  if (m.ports.empty() || m.Size() == 0) return;
  const int threads = m.CompactThreads();
  if (threads > 1 && CompactAllInRanges(threads)) return;
  CompactAllPlain();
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
