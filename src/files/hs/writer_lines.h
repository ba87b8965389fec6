// The lines of the writer, formatted in place: shared by the writer that
// goes line by line and the one that formats chunks in parallel, so that
// both put out the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.h"
#include "files/hs/hs_format.h"

namespace tamrix {

// Room that any event or interrupt line fits in.
inline constexpr std::size_t MaxWrittenLine = 96;

// The line of an event, without line end, at out; the end of it. `last` is
// the value last written for the event's port (a single changed bit makes
// a pin line).
char* PutEventLine(char* out, FileKind kind, const EventView& event, std::uint8_t last);
// The interrupt line of a mark (HSO).
char* PutMarkLine(char* out, std::int32_t time);

// The ports as the writer tells them apart: each port of the list by its
// name, and one more slot shared by events of a port that is not listed.
class PortSlots {
 public:
  explicit PortSlots(Store& store);
  std::size_t Count() const { return names_.size() + 1; }
  // The slot of the event's port and the mask of that port.
  std::size_t SlotOf(std::string_view port, std::uint8_t& mask) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::uint8_t> masks_;
};

// SlotOf of the port of the event before, remembered: a file repeats the
// same port for long stretches.
class PortSlotCache {
 public:
  explicit PortSlotCache(const PortSlots& slots) : slots_(slots) {}
  std::size_t SlotOf(std::string_view port, std::uint8_t& mask) {
    if (port.data() != data_ || port.size() != size_) {
      slot_ = slots_.SlotOf(port, mask_);
      data_ = port.data();
      size_ = port.size();
    }
    mask = mask_;
    return slot_;
  }

 private:
  const PortSlots& slots_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t slot_ = 0;
  std::uint8_t mask_ = 0xFF;
};

}  // namespace tamrix
