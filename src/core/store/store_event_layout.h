// How the store lays out its events: one fixed-size record each, kept in
// blocks of a few thousand. Shared by the store and by the threads that
// make blocks ready for it ahead of time (store_prepared.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {

// One event in 12 bytes; port name and remark are numbers of the intern
// tables.
struct StoredEvent {
  std::int32_t time;
  std::uint32_t remark;
  std::uint16_t port;
  std::uint8_t value;
};
static_assert(sizeof(StoredEvent) == 12);

// Port number that marks an event as removed during compaction.
inline constexpr std::uint16_t RemovedPort = 0xFFFF;
inline constexpr std::size_t MaxPortNames = RemovedPort;

// Blocks are filled up to BlockEvents by appends; edits split a block that
// grows past MaxBlockEvents and join one that shrinks below MinBlockEvents
// to a neighbour. Offsets in a block fit 16 bits.
inline constexpr std::size_t BlockEvents = 4096;
inline constexpr std::size_t MaxBlockEvents = 2 * BlockEvents;
inline constexpr std::size_t MinBlockEvents = BlockEvents / 4;
static_assert(MaxBlockEvents <= 0xFFFF);

// The bit of a port in a block's port mask: its own below 63, bit 63 for
// all from 63 on.
constexpr std::uint64_t PortMaskBit(std::uint16_t port) {
  return std::uint64_t{1} << (port < 63 ? port : 63);
}

}  // namespace tamrix
