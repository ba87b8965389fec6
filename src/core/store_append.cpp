// The bulk append of a file read: a batch of events and marks goes in with
// one memory-guard check, ports found by their number in the batch and the
// mark of an event without remark interned once.
#include <array>

#include "core/global_state.h"
#include "core/store.h"
#include "core/store_impl.h"
#include "core/store_text.h"

namespace tamrix {

namespace {

constexpr int UnknownPort = -2;

}  // namespace

bool Store::AppendEvents(std::span<const AppendedEvent> records, const char* remarks,
                         std::span<const std::string_view> portNames) {
  Impl& m = *impl_;
  if (records.empty()) return true;
  if (m.outOfMemory) return false;
  if (m.eventCursor != m.Size() - 1 && !(m.eventCursor == NoEvent && m.events.empty())) {
    return false;
  }
  if (m.markCursor >= 0 && m.markCursor != MarkCount() - 1) return false;

  // Port list index and port-name id of every port number the batch uses.
  std::array<int, 256> portIndex;
  portIndex.fill(UnknownPort);
  std::array<std::uint16_t, 256> portId{};
  std::uint64_t eventCount = 0;
  std::uint64_t markCount = 0;
  for (const AppendedEvent& record : records) {
    if (record.port == AppendedEvent::MarkOnly) {
      ++markCount;
      continue;
    }
    ++eventCount;
    int& index = portIndex[record.port];
    if (index != UnknownPort) continue;
    if (record.port >= portNames.size()) return false;
    const std::string_view name = portNames[record.port].substr(0, PortNameLength);
    index = m.FindPortIndex(name);
    if (index < 0) return false;
    const std::uint32_t known = m.portNames.IdOf(name);
    if (known == InternTable::NoId && m.portNames.Count() >= MaxPortNames) return false;
  }

  // Every record would pass the guard exactly when the last one does: the
  // largest free block is what the heap has not handed out, and each record
  // takes its size from it.
  const std::uint64_t bytes = eventCount * EventRecordSize + markCount * InterruptMarkSize;
  if (m.heap.LargestFreeBlock() < MemoryReserve + bytes || !m.heap.Allocate(bytes)) return false;

  for (std::size_t number = 0; number < portIndex.size(); ++number) {
    if (portIndex[number] < 0) continue;
    portId[number] =
        static_cast<std::uint16_t>(m.portNames.Intern(portNames[number].substr(0, PortNameLength)));
  }
  const std::uint32_t noRemark = m.remarks.Intern(NoRemarkMark);

  int lastPort = m.portCursor;
  for (const AppendedEvent& record : records) {
    if (record.port == AppendedEvent::MarkOnly) {
      m.marks.push_back(record.time);
      continue;
    }
    lastPort = portIndex[record.port];
    PortRecord& port = *m.ports[static_cast<std::size_t>(lastPort)];
    std::uint8_t value = record.value;
    if (record.bit == AppendedEvent::WholePort) {
      port.Value = value;
    } else {
      const auto mask = static_cast<std::uint8_t>(record.bit < 8 ? 1u << record.bit : 0u);
      if (value == 1) port.Value = static_cast<std::uint8_t>(port.Value | mask);
      if (value == 0) port.Value = static_cast<std::uint8_t>(port.Value & ~mask);
      value = port.Value;
    }
    const std::uint32_t remark =
        record.remarkLength == 0
            ? noRemark
            : m.remarks.Intern(std::string_view(remarks + record.remark, record.remarkLength));
    m.events.push_back({record.time, remark, portId[record.port], value});
  }
  m.portCursor = lastPort;
  if (eventCount > 0) m.eventCursor = m.Size() - 1;
  if (markCount > 0) m.markCursor = MarkCount() - 1;
  return true;
}

}  // namespace tamrix
