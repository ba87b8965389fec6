// The cursor movements through time, shared by the view and the edit loop.
// None of them redraws: the caller's RefreshDiagram settles PageNumber and
// CursorStep and puts CursorTime on a step of the page.
#pragma once

#include "core/context.h"

namespace tamrix {

// How far MoveCursor goes: a number of clock periods, or one of the named
// moves.
struct CursorMove {
  enum class Kind { Periods, DataEdge, DataChange, PageMargin };
  Kind kind = Kind::Periods;
  int periods = 0;  // for Kind::Periods, 1..253
};

constexpr CursorMove Periods(int count) { return {CursorMove::Kind::Periods, count}; }
// To the start or the end of the data (nothing in edit mode).
inline constexpr CursorMove ToDataEdge{CursorMove::Kind::DataEdge, 0};
// To the previous or next event of one of the two displayed ports.
inline constexpr CursorMove ToDataChange{CursorMove::Kind::DataChange, 0};
// To the first or last step of the page (or MaxTime when that is earlier).
inline constexpr CursorMove ToPageMargin{CursorMove::Kind::PageMargin, 0};

void MoveCursor(Context& ctx, bool forward, CursorMove move);
void ClockStep(Context& ctx, bool up);
// To step 0..249 of the page on display (a click on the diagram), but not
// past MaxTime, as End stops there; nothing without events.
void MoveCursorToStep(Context& ctx, int step);
void PageStep(Context& ctx, bool forward);

}  // namespace tamrix
