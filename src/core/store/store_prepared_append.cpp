// The appending thread's side of a prepared block: the checks of
// AppendEvents, then the patches, and the block goes into the list whole.
#include <algorithm>
#include <array>
#include <new>

#include "core/global_state.h"
#include "core/store/store.h"
#include "core/store/store_impl.h"
#include "core/store/store_prepared.h"

namespace tamrix {

namespace {

PortNumbers UsedPorts(const PreparedBlock& block) {
  PortNumbers used{};
  for (const PreparedBlock::PortEffect& port : block.ports) {
    used[port.number >> 6] |= std::uint64_t{1} << (port.number & 63);
  }
  return used;
}

}  // namespace

bool Store::CanAppendPrepared(const PreparedBlock& block,
                              std::span<const std::string_view> portNames) const {
  const Impl& m = *impl_;
  if (block.events.empty()) return false;
  std::array<int, 256> portIndex;
  return m.BulkReady(UsedPorts(block), portNames, portIndex) &&
         m.Fits(Impl::BulkBytes(block.events.size(), block.marks.size()));
}

void Store::AppendPrepared(PreparedBlock& block, const char* remarks,
                           std::span<const std::string_view> portNames) {
  Impl& m = *impl_;
  std::array<int, 256> portIndex;
  static_cast<void>(m.BulkReady(UsedPorts(block), portNames, portIndex));
  // The room in the lists first: when the machine's memory runs out the
  // store stays as it was.
  ReserveMore(m.marks, block.marks.size());
  ReserveMore(m.blocks, 1);
  ReserveMore(m.starts, 1);
  ReserveMore(m.lastTimes, 1);
  const std::uint64_t bytes = Impl::BulkBytes(block.events.size(), block.marks.size());
  static_cast<void>(m.heap.Allocate(bytes));
  try {
    AppendPreparedInto(block, remarks, portNames, portIndex);
  } catch (const std::bad_alloc&) {
    m.heap.Release(bytes);
    throw;
  }
}

void Store::AppendPreparedInto(PreparedBlock& block, const char* remarks,
                               std::span<const std::string_view> portNames,
                               const std::array<int, 256>& portIndex) {
  Impl& m = *impl_;

  // The ids in the order AppendEvents gives them: the ports by number, then
  // the no-remark mark, then the remarks in the order of their events.
  std::array<std::uint16_t, 256> portId{};
  std::array<std::uint8_t, 256> before{};
  for (const PreparedBlock::PortEffect& port : block.ports) {
    portId[port.number] = static_cast<std::uint16_t>(
        m.portNames.Intern(portNames[port.number].substr(0, PortNameLength)));
    before[port.number] = m.ports[static_cast<std::size_t>(portIndex[port.number])]->Value;
  }
  const std::uint32_t noRemark = m.remarks.Intern(NoRemarkMark);
  std::vector<StoredEvent>& events = block.events;
  if (!block.portIds) {
    block.portMask = 0;
    for (StoredEvent& event : events) {
      event.port = portId[event.port];
      block.portMask |= PortMaskBit(event.port);
    }
  }
  if (!block.noRemarkId) {
    for (StoredEvent& event : events) {
      if (event.remark == PreparedBlock::NoRemarkYet) event.remark = noRemark;
    }
  }
  for (const PreparedBlock::RemarkPatch& patch : block.remarks) {
    events[patch.offset].remark =
        m.remarks.Intern(std::string_view(remarks + patch.text, patch.length));
  }

  // The values that depend on the ones before, and whether the block holds
  // only changes, as AppendEvents finds it: then compaction passes it by.
  std::array<std::uint8_t, 256> last = before;
  bool changesOnly = block.changesOnly;
  for (const PreparedBlock::ValuePatch& patch : block.values) {
    const auto value = static_cast<std::uint8_t>((before[patch.number] & patch.keep) | patch.set);
    changesOnly = changesOnly && value != last[patch.number];
    last[patch.number] = value;
    events[patch.offset].value = value;
  }
  for (const PreparedBlock::PortEffect& port : block.ports) {
    if (port.independent != PreparedBlock::PortEffect::NoOffset) {
      changesOnly = changesOnly && events[port.independent].value != last[port.number];
    }
    m.ports[static_cast<std::size_t>(portIndex[port.number])]->Value =
        static_cast<std::uint8_t>((before[port.number] & port.keep) | port.set);
  }
  const std::int32_t listEnd = m.Size() > 0 ? m.lastTimes.back() : 0;

  m.marks.insert(m.marks.end(), block.marks.begin(), block.marks.end());
  if (!block.marks.empty()) m.markCursor = MarkCount() - 1;
  changesOnly = changesOnly && events.front().time > listEnd;
  const std::int32_t lastTime = events.back().time;
  const auto count = static_cast<std::int64_t>(events.size());
  EventBlock& added = m.blocks.emplace_back();
  added.events = std::move(events);
  added.portMask = block.portMask;
  added.masked = true;
  added.marked = !changesOnly;
  m.starts.push_back(m.starts.back() + count);
  m.lastTimes.push_back(lastTime);
  m.portBlocksFrom = std::min(m.portBlocksFrom, m.blocks.size() - 1);
  m.portCursor = portIndex[block.lastNumber];
  m.eventCursor = m.Size() - 1;
}

void Store::ShareIds(PreparedIds& ids, std::span<const std::string_view> portNames,
                     int maxNumber) const {
  const Impl& m = *impl_;
  const auto last = static_cast<std::size_t>(std::clamp(maxNumber, 0, 255));
  for (std::size_t number = 0; number <= last && number < portNames.size(); ++number) {
    const auto n = static_cast<std::uint8_t>(number);
    if (ids.Port(n) != PreparedIds::Unknown) continue;
    const std::uint32_t id = m.portNames.IdOf(portNames[number].substr(0, PortNameLength));
    if (id != InternTable::NoId) ids.SetPort(n, id);
  }
  if (ids.NoRemark() == PreparedIds::Unknown) {
    const std::uint32_t id = m.remarks.IdOf(NoRemarkMark);
    if (id != InternTable::NoId) ids.SetNoRemark(id);
  }
  // The remarks in the order the store gave their ids, as far as there is room.
  for (std::size_t id = ids.SharedRemarkCount();
       id < m.remarks.Count() && id < PreparedIds::SharedRemarks; ++id) {
    ids.ShareRemark(m.remarks.Text(static_cast<std::uint32_t>(id)));
  }
}

}  // namespace tamrix
