/*
 * Numbers distinct short texts from 0 and finds them again through a hash table with linear
 * probing. The texts lie in fixed-size chunks; a slot holds id + 1, or 0 when free. Interning and
 * searching share one probe, and ids hold until the table is cleared.
 */
#include "core/store/store_intern.h"

#include <algorithm>
#include <cstring>

namespace tamrix {

namespace {

std::size_t HashOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // Folds the high half in, since the slot mask keeps only low bits.
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

// Needs a power-of-two table with a free slot, which ends the probe for an absent text.
std::size_t InternTable::SlotOf(std::string_view text) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = HashOf(text) & mask;
  while (slots_[slot] != 0 && !SameShortText(Text(slots_[slot] - 1), text)) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void InternTable::Grow() {
  // The new slots first: when there is no memory for them the table stays
  // as it was.
  std::vector<std::uint32_t> grown(std::max<std::size_t>(16, slots_.size() * 2), 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint32_t entry : slots_) {
    if (entry == 0) continue;
    std::size_t slot = HashOf(Text(entry - 1)) & mask;
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = entry;
  }
  slots_ = std::move(grown);
}

std::uint32_t InternTable::InternNew(std::string_view text) {
  // Keeps the table at most half full: with 16 slots, the ninth text gives 18 > 16 and doubles
  // them.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t slot = SlotOf(text);
  if (slots_[slot] != 0) return Remember(slots_[slot] - 1);
  // Full chunks stay where they are, so earlier entries never move.
  if (count_ % ChunkEntries == 0) chunks_.push_back(std::make_unique<Entry[]>(ChunkEntries));
  Entry& entry = chunks_.back()[count_ % ChunkEntries];
  entry.length = static_cast<std::uint8_t>(text.size());
  std::memcpy(entry.text, text.data(), text.size());
  const auto id = static_cast<std::uint32_t>(count_++);
  slots_[slot] = id + 1;
  return Remember(id);
}

std::uint32_t InternTable::Search(std::string_view text) const {
  const std::size_t slot = SlotOf(text);
  if (slots_[slot] == 0) return NoId;
  return Remember(slots_[slot] - 1);
}

void InternTable::Clear() {
  // Remembered ids would otherwise outlive their entries.
  cacheKeys_ = Unused();
  cacheNext_ = 0;
  lastKey_ = NoKey;
  lastId_ = NoId;
  recent_ = NoId;
  recentText_ = {};
  // Swapping releases the memory, where clear() would keep the capacity.
  std::vector<std::unique_ptr<Entry[]>>().swap(chunks_);
  count_ = 0;
  std::vector<std::uint32_t>().swap(slots_);
}

std::size_t InternTable::MemoryBytes() const {
  return chunks_.size() * ChunkEntries * sizeof(Entry) + chunks_.capacity() * sizeof(chunks_[0]) +
         slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace tamrix
