/*
 * Turns short texts into numbers and back through a hash table with linear probing. Intern tries
 * the text found last, then SlotOf, and appends a text it does not find, so ids count up from 0.
 * Single texts are never removed, which is why a search may stop at the first free slot.
 */
#include "core/store_intern.h"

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
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

std::size_t InternTable::SlotOf(std::string_view text) const {
  // The size is 16 or a doubling of it, so the mask can replace a modulo.
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = HashOf(text) & mask;
  while (slots_[slot] != 0 && Text(slots_[slot] - 1) != text) slot = (slot + 1) & mask;
  return slot;
}

void InternTable::Grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(16, old.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint32_t entry : old) {
    if (entry == 0) continue;
    std::size_t slot = HashOf(Text(entry - 1)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = entry;
  }
}

std::uint32_t InternTable::Intern(std::string_view text) {
  text = text.substr(0, MaxTextLength);
  if (IsRecent(text)) return recent_;
  // Growing first keeps the slot found below valid. Half the slots stay free, so probing ends: the
  // ninth text turns 16 slots into 32.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const std::size_t slot = SlotOf(text);
  if (slots_[slot] != 0) return Remember(slots_[slot] - 1);
  Entry entry{};
  entry.length = static_cast<std::uint8_t>(text.size());
  std::memcpy(entry.text, text.data(), text.size());
  entries_.push_back(entry);
  const auto id = static_cast<std::uint32_t>(entries_.size() - 1);
  slots_[slot] = id + 1;
  return Remember(id);
}

std::optional<std::uint32_t> InternTable::Find(std::string_view text) const {
  // Intern cuts a longer text, but here it counts as not found.
  if (slots_.empty() || text.size() > MaxTextLength) return std::nullopt;
  if (IsRecent(text)) return recent_;
  const std::size_t slot = SlotOf(text);
  if (slots_[slot] == 0) return std::nullopt;
  return Remember(slots_[slot] - 1);
}

std::string_view InternTable::Text(std::uint32_t id) const {
  const Entry& entry = entries_[id];
  return {entry.text, entry.length};
}

void InternTable::Clear() {
  // The recent text points into the entries, so it must go with them.
  recent_ = NoRecent;
  recentText_ = {};
  std::deque<Entry>().swap(entries_);
  std::vector<std::uint32_t>().swap(slots_);
}

std::size_t InternTable::MemoryBytes() const {
  return entries_.size() * sizeof(Entry) + slots_.capacity() * sizeof(std::uint32_t);
}

}  // namespace tamrix
