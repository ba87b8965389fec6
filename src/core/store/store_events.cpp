// The event list: cursor moves, creation, insertion in time order and
// deletion.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/store/store_impl.h"
#include "platform/host_memory.h"

namespace tamrix {

std::int64_t Store::EventCount() const { return impl_->Size(); }

EventPos Store::CurrentEvent() const { return impl_->eventCursor; }

void Store::SetCurrentEvent(EventPos pos) {
  impl_->eventCursor = impl_->ValidEvent(pos) ? pos : NoEvent;
}

EventView Store::Impl::View(const StoredEvent& e) const {
  return {e.time, portNames.Text(e.port), e.value, remarks.Text(e.remark)};
}

EventView Store::Event(EventPos pos) const {
  return impl_->ValidEvent(pos) ? impl_->View(impl_->At(pos)) : EventView{};
}

std::int32_t Store::EventTime(EventPos pos) const {
  return impl_->ValidEvent(pos) ? impl_->At(pos).time : 0;
}

EventView Store::EventReader::Event(EventPos pos) {
  if (!impl_->ValidEvent(pos)) return {};
  const Impl::Place p = impl_->LocateFrom(block_, pos);
  return impl_->View(impl_->blocks[p.block].events[p.offset]);
}

std::int32_t Store::EventReader::EventTime(EventPos pos) {
  if (!impl_->ValidEvent(pos)) return 0;
  const Impl::Place p = impl_->LocateFrom(block_, pos);
  return impl_->blocks[p.block].events[p.offset].time;
}

bool Store::EventReader::InTimeOrder(EventPos from, EventPos to) {
  from = std::max<EventPos>(from - 1, 0);
  to = std::min(to, impl_->Size());
  if (from >= to) return true;
  Impl::Place p = impl_->LocateFrom(block_, from);
  std::int32_t previous = impl_->blocks[p.block].events[p.offset].time;
  for (EventPos left = to - from; left > 0; ++p.block, p.offset = 0) {
    const std::vector<StoredEvent>& events = impl_->blocks[p.block].events;
    const std::size_t end = std::min(events.size(), p.offset + static_cast<std::size_t>(left));
    for (std::size_t i = p.offset; i < end; ++i) {
      if (events[i].time < previous) return false;
      previous = events[i].time;
    }
    left -= static_cast<EventPos>(end - p.offset);
  }
  return true;
}

std::size_t Store::EventReader::Fields(EventPos from, std::span<EventFields> out) {
  const EventPos to = std::min<EventPos>(impl_->Size(), from + static_cast<EventPos>(out.size()));
  if (from < 0 || from >= to) return 0;
  Impl::Place p = impl_->LocateFrom(block_, from);
  std::size_t n = 0;
  for (EventPos left = to - from; left > 0; ++p.block, p.offset = 0) {
    const std::vector<StoredEvent>& events = impl_->blocks[p.block].events;
    const std::size_t end = std::min(events.size(), p.offset + static_cast<std::size_t>(left));
    for (std::size_t i = p.offset; i < end; ++i)
      out[n++] = {events[i].time, events[i].port, events[i].value};
    left -= static_cast<EventPos>(end - p.offset);
  }
  return n;
}

std::string_view Store::EventReader::PortName(std::uint16_t port) const {
  return impl_->portNames.Text(port);
}

std::optional<std::uint8_t> Store::EventReader::PortValueBefore(EventPos pos) {
  if (!impl_->ValidEvent(pos)) return std::nullopt;
  const Impl::Place p = impl_->LocateFrom(block_, pos);
  const std::uint16_t port = impl_->blocks[p.block].events[p.offset].port;
  std::size_t end = p.offset;
  for (std::size_t b = p.block + 1; b-- > 0;) {
    const EventBlock& block = impl_->blocks[b];
    if (b != p.block) end = block.events.size();
    if ((block.indexed || block.masked) && (block.portMask & PortMaskBit(port)) == 0) continue;
    for (std::size_t i = end; i-- > 0;) {
      if (block.events[i].port == port) return block.events[i].value;
    }
  }
  return std::nullopt;
}

std::uint8_t Store::EventValue(EventPos pos) const {
  return impl_->ValidEvent(pos) ? impl_->At(pos).value : 0;
}

std::string_view Store::EventPort(EventPos pos) const {
  if (!impl_->ValidEvent(pos)) return {};
  return impl_->portNames.Text(impl_->At(pos).port);
}

std::string_view Store::EventRemark(EventPos pos) const {
  if (!impl_->ValidEvent(pos)) return {};
  return impl_->remarks.Text(impl_->At(pos).remark);
}

void Store::SetEventValue(EventPos pos, std::uint8_t value) {
  Impl& m = *impl_;
  if (!m.ValidEvent(pos)) return;
  m.At(pos).value = value;
  m.blocks[m.Locate(pos).block].marked = true;
}

void Store::SetEventRemark(EventPos pos, std::string_view remark) {
  Impl& m = *impl_;
  if (!m.ValidEvent(pos)) return;
  m.At(pos).remark = m.remarks.Intern(remark.substr(0, RemarkLength));
  m.blocks[m.Locate(pos).block].marked = true;
}

void Store::NextEvent() {
  if (impl_->eventCursor >= 0 && impl_->eventCursor + 1 < EventCount()) ++impl_->eventCursor;
}

void Store::PrevEvent() {
  if (impl_->eventCursor > 0) --impl_->eventCursor;
}

void Store::FirstEvent() {
  if (impl_->Size() > 0) impl_->eventCursor = 0;
}

void Store::LastEvent() {
  if (impl_->Size() > 0) impl_->eventCursor = EventCount() - 1;
}

EventPos Store::NewEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                         std::string_view remark, bool bitMode, int bitNumber, EventPos prev,
                         EventPos next) {
  Impl& m = *impl_;
  if (PortRecord* current = CurrentPort()) {
    if (!bitMode) {
      current->Value = value;
    } else {
      const auto bit = static_cast<std::uint8_t>(
          bitNumber >= 0 && bitNumber < 8 ? 1u << static_cast<unsigned>(bitNumber) : 0u);
      if (value == 1) current->Value = static_cast<std::uint8_t>(current->Value | bit);
      if (value == 0) current->Value = static_cast<std::uint8_t>(current->Value & ~bit);
      value = current->Value;
    }
  }

  port = port.substr(0, PortNameLength);
  const std::uint32_t known = m.portNames.IdOf(port);
  if ((known == InternTable::NoId && m.portNames.Count() >= MaxPortNames) ||
      !m.Reserve(EventRecordSize)) {
    m.outOfMemory = true;
    return NoEvent;
  }

  // prev designates the event before the new one; next only matters at the
  // front. A record linked to neither joins the end.
  EventPos at = m.Size();
  if (m.ValidEvent(prev)) {
    at = prev + 1;
  } else if (m.ValidEvent(next)) {
    at = next;
  }
  // The guard counts the simulated heap; the machine's own memory can still
  // run out first (a heap set larger than it). That is a refusal as well.
  try {
    const auto portId =
        static_cast<std::uint16_t>(known != InternTable::NoId ? known : m.portNames.Intern(port));
    const StoredEvent event{time, m.remarks.Intern(remark.substr(0, RemarkLength)), portId, value};
    if (at == m.Size()) {
      m.Append(event);
    } else {
      m.InsertAt(at, event);
    }
  } catch (const std::bad_alloc&) {
    m.heap.Release(EventRecordSize);
    m.outOfMemory = true;
    return NoEvent;
  }
  if (m.eventCursor >= at) ++m.eventCursor;
  return at;
}

void Store::ReserveEvents(std::int64_t count) {
  if (count <= 0) return;
  // Only a hint: never more than an eighth of the machine's memory (the
  // simulated heap may be set far larger; beyond that the list grows as it
  // goes, at a cost that no longer matters), and when even that cannot be
  // had, without any room made.
  std::uint64_t wanted = static_cast<std::uint64_t>(count);
  if (const std::uint64_t machine = MachineMemoryBytes(); machine > 0) {
    wanted = std::min<std::uint64_t>(wanted, machine / 8 / sizeof(StoredEvent));
  }
  try {
    impl_->blocks.reserve(static_cast<std::size_t>(wanted / BlockEvents + 1));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

std::uint64_t Store::LargestFreeBlock() const { return impl_->heap.LargestFreeBlock(); }

MessageCode Store::InsertEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                               std::string_view remark) {
  Impl& m = *impl_;
  FirstEvent();
  EventPos created = NoEvent;
  if (m.Size() == 0) {
    created = NewEvent(port, time, value, remark, false, 0, NoEvent, NoEvent);
  } else {
    // The walk from the first event stops on the first event later than
    // time, or on the last one; the list is in time order, so a search
    // finds the same place.
    const EventPos place = time == INT32_MAX ? m.Size() : SeekTime(time + 1);
    if (place < m.Size()) {
      m.eventCursor = place;
      created = NewEvent(port, time, value, remark, false, 0, place - 1, place);
    } else {
      m.eventCursor = place - 1;
      created = NewEvent(port, time, value, remark, false, 0, place - 1, NoEvent);
    }
  }
  // Only a refusal of this event counts: a shortage reported earlier does
  // not make an inserted event a failure.
  if (created == NoEvent) {
    m.outOfMemory = false;
    return Msg::NoMemoryData;
  }
  m.eventCursor = created;
  return Msg::Ok;
}

void Store::DeleteEvent() {
  Impl& m = *impl_;
  if (m.eventCursor < 0) return;
  m.EraseAt(m.eventCursor);
  m.heap.Release(EventRecordSize);
  if (m.eventCursor >= m.Size()) m.eventCursor = m.Size() - 1;
  m.ResetIfEmpty();
}

void Store::DeleteEventsOf(std::string_view port) {
  Impl& m = *impl_;
  const std::uint32_t id = m.PortId(port);
  if (id != InternTable::NoId) {
    // One pass over the blocks; each keeps the events of the other ports.
    std::uint64_t removed = 0;
    bool any = false;
    for (EventBlock& block : m.blocks) {
      const std::size_t before = block.events.size();
      std::erase_if(block.events, [&](const StoredEvent& e) { return e.port == id; });
      if (block.events.size() != before) {
        removed += before - block.events.size();
        block.Changed();
        any = true;
        // While the block is in the cache: its port positions anew.
        if (!block.events.empty()) m.EnsureBlockIndex(block);
      }
    }
    if (any) {
      std::erase_if(m.blocks, [](const EventBlock& b) { return b.events.empty(); });
      if (m.blocks.empty()) {
        m.ClearEvents();
      } else {
        m.Renumber(0);
        // The front may now start with more untouched INIT events, which
        // a compaction passes over.
        m.blocks.front().marked = true;
      }
    }
    m.heap.Release(EventRecordSize * removed);
  }
  m.eventCursor = m.Size() == 0 ? NoEvent : 0;
  m.ResetIfEmpty();
}

void Store::DeleteEventsAfter(std::int32_t time) {
  Impl& m = *impl_;
  const EventPos cut = time == INT32_MAX ? m.Size() : SeekTime(time + 1);
  if (cut < m.Size()) {
    m.heap.Release(EventRecordSize * static_cast<std::uint64_t>(m.Size() - cut));
    if (cut == 0) {
      m.ClearEvents();
    } else {
      const Impl::Place p = m.Locate(cut - 1);
      m.blocks.resize(p.block + 1);
      EventBlock& last = m.blocks.back();
      last.events.resize(p.offset + 1);
      last.Changed();
      last.marked = true;
      m.Renumber(p.block);
    }
  }
  m.eventCursor = m.Size() - 1;
  m.ResetIfEmpty();
}

void Store::FreeEvents() {
  Impl& m = *impl_;
  m.heap.Release(EventRecordSize * static_cast<std::uint64_t>(m.Size()));
  m.ClearEvents();
  m.eventCursor = NoEvent;
  m.ResetIfEmpty();
}

}  // namespace tamrix
