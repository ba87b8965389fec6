// Blocks of events made ready by worker threads while a file is read, so
// that the thread which appends them to the store only settles what depends
// on the events before them: the running value of each port before its
// first whole-port value in the block, and ids the store had not given out
// yet. Store::AppendPrepared takes such a block whole, with the result of
// Store::AppendEvents of the same records.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "core/store/store_event_layout.h"
#include "core/store/store_text.h"

namespace tamrix {

// The store's ids of the port names by number ("00" to "FF") and of the
// mark of an event without remark, as far as the appending thread has told
// them; read by the worker threads at any time.
class PreparedIds {
 public:
  static constexpr std::uint32_t Unknown = 0xFFFFFFFF;

  PreparedIds() {
    for (auto& id : ports_) id.store(Unknown, std::memory_order_relaxed);
  }

  std::uint32_t Port(std::uint8_t number) const {
    return ports_[number].load(std::memory_order_acquire);
  }
  std::uint32_t NoRemark() const { return noRemark_.load(std::memory_order_acquire); }
  void SetPort(std::uint8_t number, std::uint32_t id) {
    ports_[number].store(id, std::memory_order_release);
  }
  void SetNoRemark(std::uint32_t id) { noRemark_.store(id, std::memory_order_release); }

  // The first remark texts the store has given ids, an entry's id being its
  // place: files repeat a few labels, and a worker that finds its remark
  // here needs no patch for it.
  static constexpr std::size_t SharedRemarks = 16;
  std::uint32_t Remark(std::string_view text) const {
    const std::size_t count = remarkCount_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
      const SharedRemark& remark = remarks_[i];
      if (SameShortText(std::string_view(remark.text.data(), remark.length), text)) {
        return static_cast<std::uint32_t>(i);
      }
    }
    return Unknown;
  }
  std::size_t SharedRemarkCount() const { return remarkCount_.load(std::memory_order_relaxed); }
  // Shares the text of the next id (the appending thread only), when there
  // is room. The store's remarks fit an entry; one that did not would
  // match no remark (remarks are never empty).
  void ShareRemark(std::string_view text) {
    const std::size_t count = remarkCount_.load(std::memory_order_relaxed);
    if (count == SharedRemarks) return;
    SharedRemark& remark = remarks_[count];
    const bool fits = text.size() <= remark.text.size();
    if (fits) std::memcpy(remark.text.data(), text.data(), text.size());
    remark.length = fits ? static_cast<std::uint8_t>(text.size()) : 0;
    remarkCount_.store(count + 1, std::memory_order_release);
  }

 private:
  struct SharedRemark {
    std::array<char, 16> text{};
    std::uint8_t length = 0;
  };
  std::array<std::atomic<std::uint32_t>, 256> ports_;
  std::atomic<std::uint32_t> noRemark_{Unknown};
  std::array<SharedRemark, SharedRemarks> remarks_{};
  std::atomic<std::size_t> remarkCount_{0};
};

struct PreparedBlock {
  // A port value that depends on the port's value before the block: it is
  // (before AND keep) OR set.
  struct ValuePatch {
    std::uint16_t offset;
    std::uint8_t number;
    std::uint8_t keep;
    std::uint8_t set;
  };
  // An event's remark, a text of the batch, to be interned.
  struct RemarkPatch {
    std::uint16_t offset;
    std::uint8_t length;
    std::uint32_t text;
  };
  // What the block does to one port: its value after the block is
  // (before AND keep) OR set; `independent` is the offset of its first
  // event whose value does not depend on the value before (NoOffset: none).
  struct PortEffect {
    static constexpr std::uint16_t NoOffset = 0xFFFF;
    std::uint8_t number;
    std::uint8_t keep;
    std::uint8_t set;
    std::uint16_t independent;
  };
  // Stands in the place of the no-remark id while the store had not told it.
  static constexpr std::uint32_t NoRemarkYet = 0xFFFFFFFF;

  std::vector<StoredEvent> events;  // in order; port numbers or ids, see portIds
  std::vector<std::int32_t> marks;  // the interrupt marks among the records
  std::vector<ValuePatch> values;
  std::vector<RemarkPatch> remarks;
  std::vector<PortEffect> ports;
  std::uint64_t portMask = 0;   // the block's port mask, when portIds
  bool portIds = false;         // events hold the store's port ids, else port numbers
  bool noRemarkId = false;      // events without remark hold the store's id for it
  bool changesOnly = true;      // every event after the first of its port changes its
                                // value, later than the one before (as far as known)
  std::uint8_t lastNumber = 0;  // the port number of the last event
};

// Makes the block of `records` (at most BlockEvents events, in time order,
// with marks among them) as far as it can without the store. Only reads
// `ids`; remarks it does not find there stay offsets into `remarks`, the
// records' texts.
void PrepareBlock(std::span<const AppendedEvent> records, const char* remarks,
                  const PreparedIds& ids, PreparedBlock& block);

}  // namespace tamrix
