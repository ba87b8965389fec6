// A table of short texts, each stored once and known by a small number, so
// that millions of events share their port names and remarks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store_text.h"

namespace tamrix {

class InternTable {
 public:
  static constexpr std::size_t MaxTextLength = 16;
  static constexpr std::uint32_t NoId = 0xFFFFFFFF;

  // Texts longer than MaxTextLength are cut.
  std::uint32_t Intern(std::string_view text) {
    text = text.substr(0, MaxTextLength);
    const std::uint32_t id = Lately(text);
    return id != NoId ? id : InternNew(text);
  }
  // The id of text, or NoId. (A plain number rather than an optional: this
  // runs for every event read.)
  std::uint32_t IdOf(std::string_view text) const {
    if (count_ == 0 || text.size() > MaxTextLength) return NoId;
    const std::uint32_t id = Lately(text);
    return id != NoId ? id : Search(text);
  }
  std::optional<std::uint32_t> Find(std::string_view text) const {
    const std::uint32_t id = IdOf(text);
    if (id == NoId) return std::nullopt;
    return id;
  }
  // Stays valid until Clear().
  std::string_view Text(std::uint32_t id) const {
    const Entry& entry = chunks_[id / ChunkEntries][id % ChunkEntries];
    return {entry.text, entry.length};
  }
  std::size_t Count() const { return count_; }
  void Clear();
  std::size_t MemoryBytes() const;

 private:
  struct Entry {
    std::uint8_t length;
    char text[MaxTextLength];
  };

  std::size_t SlotOf(std::string_view text) const;
  void Grow();
  std::uint32_t Search(std::string_view text) const;
  std::uint32_t InternNew(std::string_view text);

  // Entries in chunks that never move while the table grows, so the views
  // handed out stay valid.
  static constexpr std::size_t ChunkEntries = 256;
  std::vector<std::unique_ptr<Entry[]>> chunks_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> slots_;  // open addressing: id + 1, 0 = free

  // Texts found lately, so that the usual lookup is a few comparisons of
  // words: short texts (port names, the mark of an event without remark)
  // by their packed form in a small cache, longer ones by the one found
  // last. A file repeats the same few ports and remarks for long stretches.
  static constexpr std::size_t PackedLength = 7;
  static constexpr std::uint64_t NoKey = ~std::uint64_t{0};  // no packed text has it
  static constexpr std::size_t CacheSlots = 8;
  static constexpr std::array<std::uint64_t, CacheSlots> Unused() {
    std::array<std::uint64_t, CacheSlots> keys{};
    keys.fill(NoKey);
    return keys;
  }
  mutable std::array<std::uint64_t, CacheSlots> cacheKeys_ = Unused();
  mutable std::array<std::uint32_t, CacheSlots> cacheIds_{};
  mutable std::size_t cacheNext_ = 0;  // the slot to fill next, round robin
  mutable std::uint64_t lastKey_ = NoKey;
  mutable std::uint32_t lastId_ = NoId;
  mutable std::uint32_t recent_ = NoId;
  mutable std::string_view recentText_;

  // The length in the low byte and the characters above it; only for texts
  // of at most PackedLength characters.
  static std::uint64_t Pack(std::string_view text) {
    std::uint64_t chars = 0;
    std::memcpy(&chars, text.data(), text.size());
    return (chars << 8) | text.size();
  }
  // The id of text when it was found lately, else NoId.
  std::uint32_t Lately(std::string_view text) const {
    if (text.size() <= PackedLength) {
      const std::uint64_t key = Pack(text);
      // The text of the last lookup first: a file repeats the same remark
      // (mostly none) line after line.
      if (key == lastKey_) return lastId_;
      // Every slot is looked at, so that which one holds the text costs no
      // mispredicted branch.
      std::uint32_t id = NoId;
      for (std::size_t i = 0; i < CacheSlots; ++i) {
        const std::uint32_t match = 0u - static_cast<std::uint32_t>(cacheKeys_[i] == key);
        id = (id & ~match) | (cacheIds_[i] & match);
      }
      if (id != NoId) {
        lastKey_ = key;
        lastId_ = id;
      }
      return id;
    }
    return recent_ != NoId && SameShortText(recentText_, text) ? recent_ : NoId;
  }
  std::uint32_t Remember(std::uint32_t id) const {
    const std::string_view text = Text(id);
    if (text.size() <= PackedLength) {
      cacheKeys_[cacheNext_] = Pack(text);
      cacheIds_[cacheNext_] = id;
      cacheNext_ = (cacheNext_ + 1) % CacheSlots;
    } else {
      recent_ = id;
      recentText_ = text;
    }
    return id;
  }
};

}  // namespace tamrix
