// The time typed at G, read without touching the program's state.
#pragma once

#include <cstdint>
#include <string_view>

namespace tamrix {

enum class TimeEntryKind { Empty, Invalid, Time };

struct TimeEntry {
  TimeEntryKind kind = TimeEntryKind::Empty;
  std::int32_t time = 0;  // in microseconds, 0 .. MaxFileTime, for Time
};

// Reads whole microseconds ("9012", grouped as the status panel shows them:
// "9 012", "99,000 000"), a number with a unit us, ms or s ("12us",
// "9.012ms", "1.5 s"; any case) that comes to whole microseconds, the HSO
// time column ("00,009 012.0"), or any of these but the column after + or -
// as a distance from cursorTime. Blanks around the text are ignored; an
// empty text is Empty; a text of no such form, or a time outside 0 ..
// MaxFileTime, is Invalid.
TimeEntry ReadTimeEntry(std::string_view text, std::int32_t cursorTime);

}  // namespace tamrix
