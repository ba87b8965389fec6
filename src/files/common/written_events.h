// What of the store a written file holds: the events it leaves out and the
// remark texts it gives, the same for HSI/HSO and VCD output.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/store/store.h"
#include "core/tables.h"

namespace tamrix {

// The max-time marker that M leaves: an END OF DATA event that keeps its
// port at the value it had (from the port's previous event, else
// `initial`). An event with that remark that changes the value is data,
// whatever its remark says. The look back is through `events`, so that
// workers writing chunks at once can ask.
inline bool IsMaxTimeMarker(Store::EventReader& events, EventPos pos, const EventView& event,
                            std::uint8_t initial) {
  return event.Remark == EndOfDataRemark &&
         events.PortValueBefore(pos).value_or(initial) == event.Value;
}

// The events a file holds: neither the INIT events (nor values equal to
// them at time 0: every port starts so) nor the max-time marker. `mask` is
// the port's value at its start.
inline bool WrittenEvent(Store::EventReader& events, EventPos pos, const EventView& event,
                         std::uint8_t mask) {
  return !(event.Time == 0 && event.Value == mask) && !IsMaxTimeMarker(events, pos, event, mask);
}

// Whether a remark has text to write: NoRemarkChar stands for no remark
// in the store and is never written, alone or among other characters.
// Inline, with the mark alone first: most events have no remark.
inline bool HasRemarkText(std::string_view remark) {
  if (remark.size() == 1) return remark[0] != NoRemarkChar;
  return remark.find_first_not_of(NoRemarkChar) != std::string_view::npos;
}
// The remark's text, without any NoRemarkChar, at `out`; the end of it.
inline char* PutRemarkText(char* out, std::string_view remark) {
  if (remark.find(NoRemarkChar) == std::string_view::npos) {
    std::memcpy(out, remark.data(), remark.size());
    return out + remark.size();
  }
  return std::remove_copy(remark.begin(), remark.end(), out, NoRemarkChar);
}
// The same as a view: the remark itself, or `room` holding its text when
// it had characters to leave out.
std::string_view RemarkText(std::string_view remark, std::string& room);

}  // namespace tamrix
