// The test rig with the screen drawn as at start-up, a store built event by
// event and the edit loop run over a key script; the keyboard keeps the
// screen of every waiting read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/screen_geometry.h"
#include "core/store/store_test_helpers.h"
#include "editor/edit_loop.h"
#include "support/test_rig.h"

namespace tamrix::testing {

inline constexpr std::uint8_t Clock10us = 4;

struct EditRig : TestRig {
  explicit EditRig(std::string_view keys = "", std::uint64_t heapSize = DefaultHeapSize)
      : TestRig(keys, {.heapSize = heapSize, .keepShots = true, .startScreen = true}) {}

  // The first port on display at 10 us, the cursor at `time`, drawn.
  void Show(std::int32_t time, std::int32_t maxTime = 0) {
    if (maxTime > 0) g.MaxTime = maxTime;
    ctx.store.CompactEvents();
    ctx.store.FirstPort();
    g.ClockIndex = Clock10us;
    g.CursorTime = time;
    RefreshDiagram(ctx, true);
  }

  // Runs the edit loop; its code when it ended by itself, nothing when the
  // key script ran out first (the edit mode is then still on screen).
  std::optional<MessageCode> RunEdit() {
    try {
      return EditLoop(ctx);
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    }
  }

  std::string Events() const { return EventsText(ctx.store); }
  // The screen at the n-th waiting read (0 = the first key).
  const Pixels& Shot(std::size_t n) const { return keyboard.shots.at(n); }
  std::size_t Reads() const { return keyboard.shots.size(); }
};

// Ports 00 (value 0 from time 0, 80 at 5000) and 01 (value 0, 1 from 400),
// data up to 5000 us; page 0 at 10 us on display with the cursor at `cursor`.
struct TwoPorts : EditRig {
  TwoPorts(std::string_view keys, std::int32_t cursor, std::uint64_t heapSize = DefaultHeapSize)
      : EditRig(keys, heapSize) {
    Port("00");
    Port("01");
    Event("00", 0, 0);
    Event("01", 0, 0);
    Event("01", 400, 1);
    Event("00", 5000, 0x80);
    Show(cursor);
  }
  // Leaves only `free` bytes of the heap.
  bool LeaveFree(std::uint64_t free) { return heap.Allocate(heap.LargestFreeBlock() - free); }
};

// The title of a pop-up menu or line input at the place of the questions.
inline bool ShowsDialogTitle(const Pixels& s, std::string_view title) {
  const int x = Geometry::QuestionX + Geometry::CharWidth;
  const int y = Geometry::QuestionY + 10;
  const int right = x + Geometry::CharWidth * static_cast<int>(title.size()) - 1;
  return Region(s, x, y, right, y + 7) ==
         TextOn(x, y, right, y + 7, x, y, title, Colour::LightGreen, Colour::Black);
}

// The ChangeMode indicator in the menu bar: ten cells from the first.
inline bool ShowsChangeMode(const Pixels& s, std::string_view mode) {
  const int x = Geometry::CharWidth;
  const int y = Geometry::MenuTextY;
  const int right = x + 10 * Geometry::CharWidth - 1;
  return Region(s, x, y, right, y + 7) ==
         TextOn(x, y, right, y + 7, x, y, mode, Colour::LightGreen, Colour::Cyan);
}

// The colour of trace row r at step i where the trace is low or high.
inline int TraceColour(const Pixels& s, int row, int step, bool high) {
  const int y = Geometry::LowLevelY(row) - (high ? Geometry::HighLevelHeight : 0);
  return s[static_cast<std::size_t>(y * ScreenWidth + Geometry::StepX(step) + 1)];
}

}  // namespace tamrix::testing
