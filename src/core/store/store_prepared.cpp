// The worker's side of a prepared block: the events as AppendEvents would
// store them, with what depends on the store left as patches.
#include "core/store/store_prepared.h"

#include <array>

namespace tamrix {

void PrepareBlock(std::span<const AppendedEvent> records, const char* remarks,
                  const PreparedIds& ids, PreparedBlock& block) {
  block.events.clear();
  block.events.reserve(BlockEvents);
  block.marks.clear();
  block.values.clear();
  block.remarks.clear();
  block.ports.clear();
  block.portMask = 0;
  block.changesOnly = true;

  // The ports of the block, and whether the store has told their ids.
  std::array<bool, 256> used{};
  for (const AppendedEvent& record : records) {
    if (record.port != AppendedEvent::MarkOnly) used[record.port] = true;
  }
  std::array<std::uint16_t, 256> stored{};
  block.portIds = true;
  for (std::size_t number = 0; number < used.size(); ++number) {
    if (!used[number]) continue;
    const std::uint32_t id = ids.Port(static_cast<std::uint8_t>(number));
    if (id == PreparedIds::Unknown) block.portIds = false;
    stored[number] = static_cast<std::uint16_t>(id);
  }
  if (!block.portIds) {
    for (std::size_t number = 0; number < used.size(); ++number) {
      stored[number] = static_cast<std::uint16_t>(number);
    }
  }
  const std::uint32_t shared = ids.NoRemark();
  block.noRemarkId = shared != PreparedIds::Unknown;
  const std::uint32_t noRemark = block.noRemarkId ? shared : PreparedBlock::NoRemarkYet;

  // Per port: its value as (before AND keep) OR set, and the last event's
  // value (when it no longer depends on before) and time.
  std::array<std::uint8_t, 256> keep;
  keep.fill(0xFF);
  std::array<std::uint8_t, 256> set{};
  std::array<bool, 256> seen{};
  std::array<std::int32_t, 256> lastTime{};
  std::array<std::uint16_t, 256> independent;
  independent.fill(PreparedBlock::PortEffect::NoOffset);

  for (const AppendedEvent& record : records) {
    if (record.port == AppendedEvent::MarkOnly) {
      block.marks.push_back(record.time);
      continue;
    }
    const std::uint8_t number = record.port;
    const auto offset = static_cast<std::uint16_t>(block.events.size());
    const std::uint8_t before = set[number];
    const bool knownBefore = keep[number] == 0;
    // Without branches: pin and port lines come in no order a predictor
    // could learn. A port value takes the place of both; a pin set to 1
    // goes into `set`, a pin set to 0 out of both; other pins change nothing.
    const std::uint32_t whole =
        0u - static_cast<std::uint32_t>(record.bit == AppendedEvent::WholePort);
    const std::uint32_t pin = ~whole & (0u - static_cast<std::uint32_t>(record.bit < 8)) &
                              (0u - static_cast<std::uint32_t>(record.value <= 1));
    const std::uint32_t bit = (1u << (record.bit & 7u)) & pin;
    const std::uint32_t one = 0u - static_cast<std::uint32_t>(record.value == 1);
    const std::uint32_t cleared = bit & ~one;
    keep[number] = static_cast<std::uint8_t>(keep[number] & ~cleared & ~whole);
    set[number] = static_cast<std::uint8_t>((((set[number] | (bit & one)) & ~cleared) & ~whole) |
                                            (record.value & whole));
    if (keep[number] != 0) {
      block.values.push_back({offset, number, keep[number], set[number]});
    } else if (independent[number] == PreparedBlock::PortEffect::NoOffset) {
      independent[number] = offset;  // the appending thread compares it
    } else if (knownBefore && set[number] == before) {
      block.changesOnly = false;
    }
    if (seen[number] && record.time <= lastTime[number]) block.changesOnly = false;
    seen[number] = true;
    lastTime[number] = record.time;

    std::uint32_t remark = noRemark;
    if (record.remarkLength > 0) {
      remark = ids.Remark(std::string_view(remarks + record.remark, record.remarkLength));
      if (remark == PreparedIds::Unknown) {
        block.remarks.push_back({offset, record.remarkLength, record.remark});
        remark = 0;
      }
    }
    block.events.push_back({record.time, remark, stored[number], set[number]});
    block.portMask |= PortMaskBit(stored[number]);
    block.lastNumber = number;
  }
  for (std::size_t number = 0; number < used.size(); ++number) {
    if (!used[number]) continue;
    block.ports.push_back(
        {static_cast<std::uint8_t>(number), keep[number], set[number], independent[number]});
  }
}

}  // namespace tamrix
