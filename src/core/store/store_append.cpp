// The bulk append of a file read: a batch of events and marks goes in with
// one memory-guard check, ports found by their number in the batch and the
// mark of an event without remark interned once.
#include <array>
#include <new>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/store/store_impl.h"
#include "core/store/store_text.h"

namespace tamrix {

namespace {

constexpr int UnknownPort = -2;

}  // namespace

bool Store::Impl::BulkReady(const PortNumbers& used, std::span<const std::string_view> names,
                            std::array<int, 256>& portIndex) const {
  if (outOfMemory) return false;
  if (eventCursor != Size() - 1 && !(eventCursor == NoEvent && Size() == 0)) return false;
  if (markCursor >= 0 && markCursor != static_cast<std::int64_t>(marks.size()) - 1) return false;
  portIndex.fill(UnknownPort);
  for (std::size_t number = 0; number < portIndex.size(); ++number) {
    if ((used[number >> 6] >> (number & 63) & 1) == 0) continue;
    if (number >= names.size()) return false;
    const std::string_view name = names[number].substr(0, PortNameLength);
    portIndex[number] = FindPortIndex(name);
    if (portIndex[number] < 0) return false;
    if (portNames.IdOf(name) == InternTable::NoId && portNames.Count() >= MaxPortNames) {
      return false;
    }
  }
  return true;
}

std::uint64_t Store::Impl::BulkBytes(std::uint64_t events, std::uint64_t marks) {
  return events * EventRecordSize + marks * InterruptMarkSize;
}

bool Store::AppendEvents(std::span<const AppendedEvent> records, const char* remarks,
                         std::span<const std::string_view> portNames) {
  Impl& m = *impl_;
  if (records.empty()) return true;

  // The port numbers the batch uses, and how many events and marks it holds.
  // (Files name ports 0 to 3; the numbers from 64 on take a slower way.)
  std::uint64_t low = 0;
  bool high = false;
  std::uint64_t markCount = 0;
  for (const AppendedEvent& record : records) {
    const bool mark = record.port == AppendedEvent::MarkOnly;
    markCount += mark ? 1 : 0;
    low |= std::uint64_t{record.port < 64} << (record.port & 63);
    high |= record.port >= 64 && !mark;
  }
  const std::uint64_t eventCount = records.size() - markCount;
  PortNumbers used{low, 0, 0, 0};
  if (high) {
    for (const AppendedEvent& record : records) {
      if (record.port != AppendedEvent::MarkOnly) {
        used[record.port >> 6] |= std::uint64_t{1} << (record.port & 63);
      }
    }
  }

  // Port list index, port-name id and running value of each of them.
  std::array<int, 256> portIndex;
  if (!m.BulkReady(used, portNames, portIndex)) return false;
  std::array<std::uint16_t, 256> portId{};
  std::array<std::uint8_t, 256> value{};

  // Every record would pass the guard exactly when the last one does: the
  // largest free block is what the heap has not handed out, and each record
  // takes its size from it.
  const std::uint64_t bytes = Impl::BulkBytes(eventCount, markCount);
  // The marks' room is taken first, so that only the events can find the
  // machine's memory short.
  ReserveMore(m.marks, markCount);
  if (!m.Reserve(bytes)) return false;

  // The bit of each port in a block's port mask.
  std::array<std::uint64_t, 256> portBit{};
  std::uint32_t noRemark = 0;
  try {
    for (std::size_t number = 0; number < portIndex.size(); ++number) {
      if (portIndex[number] < 0) continue;
      portId[number] = static_cast<std::uint16_t>(
          m.portNames.Intern(portNames[number].substr(0, PortNameLength)));
      value[number] = m.ports[static_cast<std::size_t>(portIndex[number])]->Value;
      portBit[number] = PortMaskBit(portId[number]);
    }
    noRemark = m.remarks.Intern(NoRemarkMark);
  } catch (const std::bad_alloc&) {
    m.heap.Release(bytes);
    throw;
  }

  // Compaction folded in: a block that only bulk appends filled stays
  // unmarked while each of its events changes its port's value at a later
  // time than the port's event before it. CompactEvents would keep such an
  // event and remove none before it (its state for a port is always the
  // value and time of the port's last event in the list), so it need not
  // look at the block again. The first event of a port in the batch is
  // later than the port's last one when it is later than the list's end.
  const std::int32_t listEnd = m.Size() > 0 ? m.lastTimes.back() : 0;
  std::array<std::int64_t, 256> lastTime;
  lastTime.fill(-1);
  bool clean = m.Size() > 0 && !m.blocks.back().marked;

  const std::size_t firstMark = m.marks.size();
  m.marks.resize(firstMark + markCount);
  std::int32_t* mark = m.marks.data() + firstMark;
  std::uint8_t lastPort = AppendedEvent::MarkOnly;
  // Straight into the last block, as Impl::Append does event by event; the
  // block's numbers are brought up to date once it is full or the batch ends.
  EventBlock* block = m.blocks.empty() ? nullptr : &m.blocks.back();
  // The block's port mask goes on while it was exact before.
  std::uint64_t mask = block != nullptr ? block->portMask : 0;
  bool maskExact = block != nullptr && (block->indexed || block->masked);
  std::size_t added = 0;
  const auto closeBlock = [&] {
    if (added == 0) return;
    block->indexed = false;
    block->portMask = mask;
    block->masked = maskExact;
    block->marked = block->marked || !clean;
    m.portBlocksFrom = std::min(m.portBlocksFrom, m.blocks.size() - 1);
    m.starts.back() += static_cast<std::int64_t>(added);
    m.lastTimes.back() = block->events.back().time;
    added = 0;
  };
  std::uint64_t eventsAdded = 0;
  // When the machine's memory runs out, the records before the one that
  // found none stay, as if the batch had ended there: the lists in step,
  // the ports' values and the cursors on the last of them.
  const auto settle = [&] {
    closeBlock();
    const auto marksAdded = static_cast<std::uint64_t>(mark - (m.marks.data() + firstMark));
    m.marks.resize(firstMark + marksAdded);
    for (std::size_t number = 0; number < portIndex.size(); ++number) {
      if (portIndex[number] >= 0) {
        m.ports[static_cast<std::size_t>(portIndex[number])]->Value = value[number];
      }
    }
    if (eventsAdded > 0) {
      m.portCursor = portIndex[lastPort];
      m.eventCursor = m.Size() - 1;
    }
    if (marksAdded > 0) m.markCursor = MarkCount() - 1;
    return Impl::BulkBytes(eventsAdded, marksAdded);
  };
  try {
    for (const AppendedEvent& record : records) {
      if (record.port == AppendedEvent::MarkOnly) {
        *mark++ = record.time;
        continue;
      }
      // As NewEvent applies the value, without branches: pin and port lines
      // come in no order a predictor could learn.
      std::uint8_t& running = value[record.port];
      const std::uint32_t pin =
          0u - static_cast<std::uint32_t>(record.bit != AppendedEvent::WholePort);
      const std::uint32_t bit =
          (1u << (record.bit & 7u)) & pin & (0u - static_cast<std::uint32_t>(record.bit < 8));
      const std::uint32_t set = bit & (0u - static_cast<std::uint32_t>(record.value == 1));
      const std::uint32_t cleared = bit & (0u - static_cast<std::uint32_t>(record.value == 0));
      const std::uint32_t changed = (running | set) & ~cleared;
      const auto now = static_cast<std::uint8_t>((changed & pin) | (record.value & ~pin));
      std::int64_t& previous = lastTime[record.port];
      const bool kept = now != running && record.time > (previous < 0 ? listEnd : previous);
      const std::uint32_t remark =
          record.remarkLength == 0
              ? noRemark
              : m.remarks.Intern(std::string_view(remarks + record.remark, record.remarkLength));
      if (block == nullptr || block->events.size() >= BlockEvents) {
        closeBlock();
        m.StartBlock(record.time);
        block = &m.blocks.back();
        clean = true;
        mask = 0;
        maskExact = true;
      }
      // The event is in once its block took it.
      clean = clean && kept;
      mask |= portBit[record.port];
      block->events.push_back({record.time, remark, portId[record.port], now});
      ++added;
      ++eventsAdded;
      running = now;
      previous = record.time;
      lastPort = record.port;
    }
  } catch (const std::bad_alloc&) {
    m.heap.Release(bytes - settle());
    throw;
  }
  static_cast<void>(settle());
  return true;
}

}  // namespace tamrix
