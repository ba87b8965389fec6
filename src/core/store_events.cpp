// The event list: cursor moves, creation, insertion in time order and
// deletion.
#include <algorithm>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"
#include "platform/large_pages.h"

namespace tamrix {

namespace {

// A negative position would turn into a huge index here, so the callers check ValidEvent first.
std::size_t Index(EventPos pos) { return static_cast<std::size_t>(pos); }

}  // namespace

std::int64_t Store::EventCount() const { return impl_->Size(); }

EventPos Store::CurrentEvent() const { return impl_->eventCursor; }

void Store::SetCurrentEvent(EventPos pos) {
  impl_->eventCursor = impl_->ValidEvent(pos) ? pos : NoEvent;
}

EventView Store::Event(EventPos pos) const {
  if (!impl_->ValidEvent(pos)) return {};
  const StoredEvent& e = impl_->events[Index(pos)];
  return {e.time, impl_->portNames.Text(e.port), e.value, impl_->remarks.Text(e.remark)};
}

std::int32_t Store::EventTime(EventPos pos) const {
  return impl_->ValidEvent(pos) ? impl_->events[Index(pos)].time : 0;
}

std::uint8_t Store::EventValue(EventPos pos) const {
  return impl_->ValidEvent(pos) ? impl_->events[Index(pos)].value : 0;
}

// The view points into the intern table: it outlives the deletion of this event, but not that of
// the last event left, when ResetIfEmpty clears the table.
std::string_view Store::EventPort(EventPos pos) const {
  if (!impl_->ValidEvent(pos)) return {};
  return impl_->portNames.Text(impl_->events[Index(pos)].port);
}

std::string_view Store::EventRemark(EventPos pos) const {
  if (!impl_->ValidEvent(pos)) return {};
  return impl_->remarks.Text(impl_->events[Index(pos)].remark);
}

void Store::SetEventValue(EventPos pos, std::uint8_t value) {
  if (!impl_->ValidEvent(pos)) return;
  impl_->events[Index(pos)].value = value;
  impl_->Changed(pos);
}

void Store::SetEventRemark(EventPos pos, std::string_view remark) {
  if (!impl_->ValidEvent(pos)) return;
  impl_->events[Index(pos)].remark = impl_->remarks.Intern(remark.substr(0, RemarkLength));
}

void Store::NextEvent() {
  if (impl_->eventCursor >= 0 && impl_->eventCursor + 1 < EventCount()) ++impl_->eventCursor;
}

void Store::PrevEvent() {
  if (impl_->eventCursor > 0) --impl_->eventCursor;
}

void Store::FirstEvent() {
  if (!impl_->events.empty()) impl_->eventCursor = 0;
}

void Store::LastEvent() {
  if (!impl_->events.empty()) impl_->eventCursor = EventCount() - 1;
}

// Returns the place of the new event, or NoEvent with outOfMemory set. The value goes to the
// record of the current port, which is not looked up from the port argument.
EventPos Store::NewEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                         std::string_view remark, bool bitMode, int bitNumber, EventPos prev,
                         EventPos next) {
  Impl& m = *impl_;
  if (PortRecord* current = CurrentPort()) {
    if (!bitMode) {
      current->Value = value;
    } else {
      // A bit number outside 0 to 7 gives an empty mask and changes nothing. With Value 5, bit 1
      // and value 1 the mask is 2, and both the port and the event get 7.
      const auto bit = static_cast<std::uint8_t>(
          bitNumber >= 0 && bitNumber < 8 ? 1u << static_cast<unsigned>(bitNumber) : 0u);
      if (value == 1) current->Value = static_cast<std::uint8_t>(current->Value | bit);
      if (value == 0) current->Value = static_cast<std::uint8_t>(current->Value & ~bit);
      value = current->Value;
    }
  }

  port = port.substr(0, PortNameLength);
  const std::uint32_t known = m.portNames.IdOf(port);
  // Ids must stay below RemovedPort, or an event would read as removed. A full table refuses only
  // new names, and Reserve is then not called, so nothing is taken from the heap.
  if ((known == InternTable::NoId && m.portNames.Count() >= MaxPortNames) ||
      !m.Reserve(EventRecordSize)) {
    m.outOfMemory = true;
    return NoEvent;
  }
  const auto portId =
      static_cast<std::uint16_t>(known != InternTable::NoId ? known : m.portNames.Intern(port));

  // prev designates the event before the new one; next only matters at the
  // front. A record linked to neither joins the end.
  EventPos at = m.Size();
  if (m.ValidEvent(prev)) {
    at = prev + 1;
  } else if (m.ValidEvent(next)) {
    at = next;
  }
  const StoredEvent event{time, m.remarks.Intern(remark.substr(0, RemarkLength)), portId, value};
  if (at == m.Size()) {
    m.events.push_back(event);
  } else {
    m.events.insert(m.events.begin() + at, event);
  }
  // The cursor stays on its event, which has moved up by one if it stood at or after the new one:
  // 7 becomes 8 for an insertion at 5.
  if (m.eventCursor >= at) ++m.eventCursor;
  m.Changed(at);
  return at;
}

// Only the capacity grows; NewEvent still reserves each event on the heap. The advice has to
// follow the reserve call, which moves the array.
void Store::ReserveEvents(std::int64_t count) {
  if (count <= 0 || static_cast<std::size_t>(count) <= impl_->events.capacity()) return;
  impl_->events.reserve(static_cast<std::size_t>(count));
  AdviseLargePages(impl_->events.data(), impl_->events.capacity() * sizeof(StoredEvent));
}

std::uint64_t Store::LargestFreeBlock() const { return impl_->heap.LargestFreeBlock(); }

MessageCode Store::InsertEvent(std::string_view port, std::int32_t time, std::uint8_t value,
                               std::string_view remark) {
  Impl& m = *impl_;
  FirstEvent();
  EventPos created = NoEvent;
  if (m.events.empty()) {
    created = NewEvent(port, time, value, remark, false, 0, NoEvent, NoEvent);
  } else {
    // The walk from the first event stops on the first event later than
    // time, or on the last one; the list is in time order, so a search
    // finds the same place.
    const auto later =
        std::upper_bound(m.events.begin(), m.events.end(), time,
                         [](std::int32_t t, const StoredEvent& e) { return t < e.time; });
    // Events of the same time keep their order of insertion: with times 0, 5, 5, 9 a new 5 gets
    // place 3.
    const EventPos place = later - m.events.begin();
    if (place < m.Size()) {
      m.eventCursor = place;
      // At place 0 the position before is -1, which is not valid, so NewEvent goes by next.
      created = NewEvent(port, time, value, remark, false, 0, place - 1, place);
    } else {
      m.eventCursor = place - 1;
      created = NewEvent(port, time, value, remark, false, 0, place - 1, NoEvent);
    }
  }
  // The flag is turned into the return code and cleared, so that it does not fail the next
  // insertion.
  if (created == NoEvent || m.outOfMemory) {
    m.outOfMemory = false;
    return Msg::NoMemoryData;
  }
  m.eventCursor = created;
  return Msg::Ok;
}

// The following event becomes current, or the new last one when the end was deleted.
void Store::DeleteEvent() {
  Impl& m = *impl_;
  if (m.eventCursor < 0) return;
  m.events.erase(m.events.begin() + m.eventCursor);
  m.heap.Release(EventRecordSize);
  m.Changed(m.eventCursor);
  if (m.eventCursor >= m.Size()) m.eventCursor = m.Size() - 1;
  m.ResetIfEmpty();
}

void Store::FreeEvents() {
  Impl& m = *impl_;
  // The count must be read before the swap empties the list. The swap also gives up the array's
  // memory, which clear() would keep.
  m.heap.Release(EventRecordSize * m.events.size());
  std::vector<StoredEvent>().swap(m.events);
  m.eventCursor = NoEvent;
  m.ResetIfEmpty();
}

}  // namespace tamrix
