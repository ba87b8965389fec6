// The store's records and memory guard, the port list and the interrupt
// marks.
#include "core/store/store.h"

#include <algorithm>
#include <new>

#include "core/global_state.h"
#include "core/store/store_impl.h"
#include "core/store/store_text.h"

namespace tamrix {

namespace {

constexpr std::array<std::string_view, 8> ControllerPinNames = {"RxD", "TxD", "INT0", "INT1",
                                                                "T0",  "T1",  "WR\\", "RD\\"};
constexpr std::string_view ControllerPort = "03";

}  // namespace

// The guard is asked first, and the heap is charged only if it agrees. Whoever gets true must
// release the same size if the record then cannot be made.
bool Store::Impl::Reserve(std::uint64_t size) { return Fits(size) && heap.Allocate(size); }

int Store::Impl::FindPortIndex(std::string_view name) const {
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (SameShortText(ports[i]->Name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Charges the heap before it builds the record and gives the charge back if building fails, so the
// heap's figure matches the list either way. The cursor is left to AddPort.
bool Store::Impl::CreatePort(std::string_view name) {
  if (!Reserve(PortRecordSize)) return false;
  // The machine's memory running out is a refusal like the guard's.
  try {
    auto port = std::make_unique<PortRecord>();
    port->Name = std::string(name.substr(0, PortNameLength));
    if (port->Name == ControllerPort) {
      for (std::size_t bit = 0; bit < port->PinNames.size(); ++bit) {
        port->PinNames[bit] = std::string(ControllerPinNames[bit].substr(0, PinNameLength));
      }
    }
    ports.push_back(std::move(port));
  } catch (const std::bad_alloc&) {
    heap.Release(PortRecordSize);
    return false;
  }
  return true;
}

Store::Store(Heap& heap, bool& outOfMemory) : impl_(std::make_unique<Impl>(heap, outOfMemory)) {}

// Destroying the records would not lower the figure of the heap, which other stores may share;
// each of these calls releases this store's part.
Store::~Store() {
  FreeMarks();
  FreeEvents();
  FreePorts();
}

// ---- ports ----

PortRecord* Store::CurrentPort() {
  return impl_->portCursor < 0 ? nullptr : impl_->ports[impl_->portCursor].get();
}

const PortRecord* Store::CurrentPort() const {
  return impl_->portCursor < 0 ? nullptr : impl_->ports[impl_->portCursor].get();
}

// Null on the last port as well as without a current one; the cursor does not move.
PortRecord* Store::PortAfterCurrent() {
  const int next = impl_->portCursor + 1;
  if (impl_->portCursor < 0 || next >= PortCount()) return nullptr;
  return impl_->ports[next].get();
}

int Store::PortCount() const { return static_cast<int>(impl_->ports.size()); }

int Store::CurrentPortIndex() const { return impl_->portCursor; }

// The index is not checked and must lie in 0 to PortCount() - 1. The list holds pointers, so the
// reference survives moves and additions, until its port is deleted.
PortRecord& Store::PortAt(int index) { return *impl_->ports[index]; }
const PortRecord& Store::PortAt(int index) const { return *impl_->ports[index]; }

void Store::NextPort() {
  if (impl_->portCursor >= 0 && impl_->portCursor + 1 < PortCount()) ++impl_->portCursor;
}

void Store::PrevPort() {
  if (impl_->portCursor > 0) --impl_->portCursor;
}

void Store::FirstPort() {
  if (!impl_->ports.empty()) impl_->portCursor = 0;
}

void Store::LastPort() {
  if (!impl_->ports.empty()) impl_->portCursor = PortCount() - 1;
}

// With three ports and the name at index 1, the cursor starts at 2, steps to 1 and stops there.
// Ending at index 0 does not prove a match, so a caller that needs to know must compare the name.
void Store::FindPort(std::string_view name) {
  name = name.substr(0, PortNameLength);
  if (impl_->ports.empty()) return;
  LastPort();
  // From the last port towards the first; ends on the first port when no
  // port has the name.
  for (;;) {
    if (CurrentPort()->Name != name) PrevPort();
    if (impl_->portCursor == 0) return;
    if (CurrentPort()->Name == name) return;
  }
}

// Shifts the ports between the two places by one and lets the cursor follow the moved port. Of A B
// C D, moving A to index 2 gives B C A D; moving D to index 1 gives A D B C. Without a current
// port or with an index out of range nothing happens.
void Store::MoveCurrentPort(int index) {
  Impl& m = *impl_;
  if (m.portCursor < 0 || index < 0 || index >= PortCount()) return;
  const auto from = m.ports.begin() + m.portCursor;
  const auto to = m.ports.begin() + index;
  if (to < from) {
    std::rotate(to, from, from + 1);
  } else {
    std::rotate(from, from + 1, to + 1);
  }
  m.portCursor = index;
}

// Makes the named port current, creating it if needed. A port that exists gets no second INIT
// event; a new one joins the end of the list. Failure is reported only through the out-of-memory
// flag.
void Store::AddPort(std::string_view name) {
  name = name.substr(0, PortNameLength);
  Impl& m = *impl_;
  // Port names are unique, so the current port, when it has the name, is the
  // one the search from the first port would find (the reader's usual case).
  if (m.portCursor >= 0 && SameShortText(m.ports[m.portCursor]->Name, name)) return;
  if (!m.ports.empty()) {
    const int existing = m.FindPortIndex(name);
    if (existing >= 0) {
      m.portCursor = existing;
      return;
    }
    LastPort();
  }
  if (!m.CreatePort(name)) {
    m.outOfMemory = true;
    return;
  }
  m.portCursor = PortCount() - 1;

  // The INIT event goes before every event there is.
  const EventPos before = m.eventCursor;
  // Moves the event cursor to the first event, whose position NewEvent is then given as the last
  // argument; the old position was saved for the failure below.
  FirstEvent();
  const EventPos init = NewEvent(name, 0, 255, "INIT", false, 0, NoEvent, m.eventCursor);
  // The port itself stays in the list and current; only the event cursor is put back.
  if (init == NoEvent) {
    m.outOfMemory = true;
    m.eventCursor = before;
    return;
  }
  m.eventCursor = init;
  LastEvent();
}

// Removes the port record alone, not its events. The next port slides into the cursor's place;
// after the last of three, the cursor goes from 2 to 1, and after the only one to -1, which means
// none.
void Store::DeletePort() {
  Impl& m = *impl_;
  if (m.portCursor < 0) return;
  m.ports.erase(m.ports.begin() + m.portCursor);
  m.heap.Release(PortRecordSize);
  if (m.portCursor >= PortCount()) m.portCursor = PortCount() - 1;
}

void Store::FreePorts() {
  // The charge is worked out from the count, so it must be released before the list is cleared.
  impl_->heap.Release(PortRecordSize * impl_->ports.size());
  impl_->ports.clear();
  impl_->portCursor = -1;
}

// ---- interrupt marks ----

std::int64_t Store::MarkCount() const { return static_cast<std::int64_t>(impl_->marks.size()); }

std::int64_t Store::CurrentMark() const { return impl_->markCursor; }

void Store::SetCurrentMark(std::int64_t index) {
  impl_->markCursor = (index >= 0 && index < MarkCount()) ? index : -1;
}

std::span<const std::int32_t> Store::MarkTimes() const { return impl_->marks; }

std::int32_t Store::MarkTime(std::int64_t index) const {
  if (index < 0 || index >= MarkCount()) return 0;
  return impl_->marks[static_cast<std::size_t>(index)];
}

void Store::NextMark() {
  if (impl_->markCursor >= 0 && impl_->markCursor + 1 < MarkCount()) ++impl_->markCursor;
}

void Store::PrevMark() {
  if (impl_->markCursor > 0) --impl_->markCursor;
}

void Store::FirstMark() {
  if (!impl_->marks.empty()) impl_->markCursor = 0;
}

// Puts the mark behind the current one and makes it current, so marks added in a row keep their
// order. Nothing is sorted here: the caller must place the cursor so that times stay ascending, as
// SeekMark relies on it. A failure leaves marks and cursor unchanged.
void Store::AddMark(std::int32_t time) {
  Impl& m = *impl_;
  if (!m.Reserve(InterruptMarkSize)) {
    m.outOfMemory = true;
    return;
  }
  // Without a cursor there is nothing to link after; the mark joins the end.
  const std::int64_t at = m.markCursor >= 0 ? m.markCursor + 1 : MarkCount();
  try {
    m.marks.insert(m.marks.begin() + at, time);
  } catch (const std::bad_alloc&) {
    // The insertion can fail while the vector grows, after the heap was charged.
    m.heap.Release(InterruptMarkSize);
    m.outOfMemory = true;
    return;
  }
  m.markCursor = at;
}

void Store::FreeMarks() {
  impl_->heap.Release(InterruptMarkSize * impl_->marks.size());
  // Swapping with an empty vector gives the storage back; clear() would keep the capacity, which
  // MemoryBytes counts.
  std::vector<std::int32_t>().swap(impl_->marks);
  impl_->markCursor = -1;
}

void Store::FreeAll() {
  FreeEvents();
  FreePorts();
  FreeMarks();
}

// Binary search for the first mark at or after the time. Marks 10, 20, 20, 30 give 1 for time 20
// and 4, the mark count, for 31, so the result may be no valid index.
std::int64_t Store::SeekMark(std::int32_t time) const {
  const auto& marks = impl_->marks;
  return std::lower_bound(marks.begin(), marks.end(), time) - marks.begin();
}

// ---- the whole store ----

void Store::ResetCursors() {
  impl_->portCursor = -1;
  impl_->eventCursor = NoEvent;
  impl_->markCursor = -1;
}

// Measures real memory, unlike the fixed record sizes charged to the heap. Vectors count by
// capacity, and each port adds its record to the pointer in the list.
std::size_t Store::MemoryBytes() const {
  const Impl& m = *impl_;
  std::size_t bytes = sizeof(Impl);
  bytes += m.BlockBytes();
  bytes += m.marks.capacity() * sizeof(std::int32_t);
  bytes += m.ports.capacity() * sizeof(m.ports[0]) + m.ports.size() * sizeof(PortRecord);
  bytes += m.portNames.MemoryBytes() + m.remarks.MemoryBytes();
  return bytes;
}

}  // namespace tamrix
