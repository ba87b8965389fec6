// The blocks of the event list: finding a position, appending, inserting,
// erasing and replacing ranges, each in time proportional to the blocks it
// touches and the table of block starts.
#include <algorithm>

#include "core/store/store_impl.h"

namespace tamrix {

// Looks through the block's spans one by one and returns the slice of byPort that holds this
// port's entries, empty when no span names the port. The flag indexed is not looked at here, so
// the caller has to know that the spans match the events. The result points into byPort and lasts
// only until that changes.
std::span<const std::uint16_t> EventBlock::Offsets(std::uint16_t port) const {
  for (const PortSpan& span : spans) {
    if (span.port == port) return std::span(byPort).subspan(span.begin, span.end - span.begin);
  }
  return {};
}

// Shares lastBlock as the hint among its callers, so reads at neighbouring positions seldom need
// the binary search.
Store::Impl::Place Store::Impl::Locate(EventPos pos) const { return LocateFrom(lastBlock, pos); }

// Needs 0 <= pos < Size(): the end position would give a block index one past the last block. The
// hint may be out of date, as it is checked before use.
Store::Impl::Place Store::Impl::LocateFrom(std::size_t& hint, EventPos pos) const {
  std::size_t b = hint;
  const auto within = [&](std::size_t i) {
    // The test of i comes first, since starts has just one entry more than blocks and starts[i +
    // 1] must exist.
    return i < blocks.size() && starts[i] <= pos && pos < starts[i + 1];
  };
  if (!within(b)) {
    if (within(b + 1)) {
      ++b;
    } else {
      // The last start not after pos names the block: with starts 0, 4, 9 and pos 5 the search
      // stops at 9 (index 2), which gives block 1, offset 1.
      b = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), pos) -
                                   starts.begin()) -
          1;
    }
    hint = b;
  }
  return {b, static_cast<std::size_t>(pos - starts[b])};
}

const StoredEvent& Store::Impl::At(EventPos pos) const {
  const Place p = Locate(pos);
  return blocks[p.block].events[p.offset];
}

// A time changed through this reference does not reach lastTimes, which keeps its own copy for the
// last event of each block.
StoredEvent& Store::Impl::At(EventPos pos) {
  const Place p = Locate(pos);
  return blocks[p.block].events[p.offset];
}

// Rebuilds starts and lastTimes from block b on. starts[b] must already be right, and no block
// from b on may be empty, because its last event is read.
void Store::Impl::Renumber(std::size_t b) {
  starts.resize(blocks.size() + 1);
  lastTimes.resize(blocks.size());
  for (std::size_t i = b; i < blocks.size(); ++i) {
    starts[i + 1] = starts[i] + static_cast<std::int64_t>(blocks[i].events.size());
    lastTimes[i] = blocks[i].events.back().time;
  }
  portBlocksFrom = std::min(portBlocksFrom, b);
  if (lastBlock >= blocks.size()) lastBlock = 0;
}

void Store::Impl::StartBlock(std::int32_t time) {
  // Everything that can run out of memory before the lists change, so that
  // they stay in step when it does.
  EventBlock block;
  block.events.reserve(BlockEvents);
  ReserveMore(blocks, 1);
  ReserveMore(starts, 1);
  ReserveMore(lastTimes, 1);
  blocks.push_back(std::move(block));
  // The new block is empty for now, so its end equals its start: 0, 100 becomes 0, 100, 100. The
  // caller must put an event in and raise the last entry.
  starts.push_back(starts.back());
  lastTimes.push_back(time);
}

// The event goes before the one now at pos; a position at or past the end appends.
void Store::Impl::InsertAt(EventPos pos, const StoredEvent& event) {
  if (pos >= Size()) {
    Append(event);
    return;
  }
  const Place p = Locate(pos);
  EventBlock& block = blocks[p.block];
  block.events.insert(block.events.begin() + static_cast<std::ptrdiff_t>(p.offset), event);
  block.Changed();
  block.marked = true;
  if (block.events.size() > MaxBlockEvents) {
    EventBlock upper;
    upper.events.assign(block.events.begin() + BlockEvents, block.events.end());
    upper.marked = true;
    // The block is cut before the upper half is inserted, because that insertion can move the
    // blocks and leave the reference dangling.
    block.events.resize(BlockEvents);
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(p.block) + 1, std::move(upper));
  }
  Renumber(p.block);
}

void Store::Impl::EraseAt(EventPos pos) {
  const Place p = Locate(pos);
  EventBlock& block = blocks[p.block];
  block.events.erase(block.events.begin() + static_cast<std::ptrdiff_t>(p.offset));
  block.Changed();
  block.marked = true;
  std::size_t from = p.block;
  // An empty block may not stay, since Renumber reads the last event of each block it visits.
  if (block.events.empty()) {
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(p.block));
  } else if (block.events.size() < MinBlockEvents && p.block + 1 < blocks.size() &&
             block.events.size() + blocks[p.block + 1].events.size() <= BlockEvents) {
    // The joined block is already marked, so a mark on the next one is not lost.
    EventBlock& next = blocks[p.block + 1];
    block.events.insert(block.events.end(), next.events.begin(), next.events.end());
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(p.block) + 1);
  }
  if (from > 0) --from;
  if (blocks.empty()) {
    ClearEvents();
    return;
  }
  Renumber(std::min(from, blocks.size() - 1));
}

// Replaces the positions from `from` up to but not including `to`; equal bounds make it a plain
// insertion. In an empty list both bounds are ignored.
void Store::Impl::ReplaceRange(EventPos from, EventPos to, std::span<const StoredEvent> events) {
  if (blocks.empty()) {
    for (const StoredEvent& e : events) Append(e);
    return;
  }
  // The blocks [first, last] hold the range; head and tail are the parts of
  // them that stay.
  const Place head =
      from < Size() ? Locate(from) : Place{blocks.size() - 1, blocks.back().events.size()};
  Place tail = head;
  if (to > from) {
    // Locating the last removed event instead of `to` keeps the tail in its block: with starts 0,
    // 100, 200 and the range 90 to 100, the tail is offset 100 of block 0, and block 1 is not
    // touched.
    tail = Locate(to - 1);
    ++tail.offset;
  }
  std::vector<StoredEvent> merged;
  const auto& firstEvents = blocks[head.block].events;
  const auto& lastEvents = blocks[tail.block].events;
  merged.reserve(head.offset + events.size() + (lastEvents.size() - tail.offset));
  merged.insert(merged.end(), firstEvents.begin(),
                firstEvents.begin() + static_cast<std::ptrdiff_t>(head.offset));
  merged.insert(merged.end(), events.begin(), events.end());
  merged.insert(merged.end(), lastEvents.begin() + static_cast<std::ptrdiff_t>(tail.offset),
                lastEvents.end());

  // A small result joins the following block.
  std::size_t lastBlockUsed = tail.block;
  if (merged.size() < MinBlockEvents && lastBlockUsed + 1 < blocks.size() &&
      merged.size() + blocks[lastBlockUsed + 1].events.size() <= BlockEvents) {
    ++lastBlockUsed;
    const auto& next = blocks[lastBlockUsed].events;
    merged.insert(merged.end(), next.begin(), next.end());
  }

  std::vector<EventBlock> pieces;
  // Up to MaxBlockEvents the result stays one block; beyond that it is cut into pieces of
  // BlockEvents, the last one possibly shorter. An empty result makes no piece, as the loop does
  // not run.
  const std::size_t piece = merged.size() <= MaxBlockEvents ? merged.size() : BlockEvents;
  for (std::size_t at = 0; at < merged.size(); at += piece) {
    EventBlock block;
    const std::size_t end = std::min(merged.size(), at + piece);
    block.events.assign(merged.begin() + static_cast<std::ptrdiff_t>(at),
                        merged.begin() + static_cast<std::ptrdiff_t>(end));
    block.marked = true;
    pieces.push_back(std::move(block));
  }
  const auto firstIt = blocks.begin() + static_cast<std::ptrdiff_t>(head.block);
  blocks.erase(firstIt, blocks.begin() + static_cast<std::ptrdiff_t>(lastBlockUsed) + 1);
  blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(head.block),
                std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
  // Must come before Renumber, where blocks.size() - 1 would wrap around for an empty list.
  if (blocks.empty()) {
    ClearEvents();
    return;
  }
  // When the tail blocks vanish without replacement, head.block can be one past the end, hence the
  // minimum.
  Renumber(std::min(head.block, blocks.size() - 1));
}

void Store::Impl::ClearEvents() {
  // The swap gives the memory back, which clear() would not. starts keeps its single 0, so that
  // StartBlock finds an end to copy.
  std::vector<EventBlock>().swap(blocks);
  starts.assign(1, 0);
  lastTimes.clear();
  for (auto& list : portBlocks) list.clear();
  portBlocksFrom = 0;
  lastBlock = 0;
}

std::vector<Store::BlockShape> Store::BlockShapes() const {
  const Impl& m = *impl_;
  std::vector<BlockShape> shapes;
  shapes.reserve(m.blocks.size());
  for (std::size_t b = 0; b < m.blocks.size(); ++b) {
    shapes.push_back(
        {m.starts[b], static_cast<std::int64_t>(m.blocks[b].events.size()), m.blocks[b].marked});
  }
  return shapes;
}

// Counts capacities, not sizes, so that room reserved but not yet filled is included.
std::size_t Store::Impl::BlockBytes() const {
  std::size_t bytes = blocks.capacity() * sizeof(EventBlock) +
                      starts.capacity() * sizeof(std::int64_t) +
                      lastTimes.capacity() * sizeof(std::int32_t);
  for (const EventBlock& block : blocks) {
    bytes += block.events.capacity() * sizeof(StoredEvent) +
             block.byPort.capacity() * sizeof(std::uint16_t) +
             block.spans.capacity() * sizeof(PortSpan);
  }
  for (const auto& list : portBlocks) bytes += list.capacity() * sizeof(std::uint32_t);
  return bytes;
}

}  // namespace tamrix
