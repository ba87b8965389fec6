// A program context with the screen drawn as at start-up, a store built
// event by event, and the edit loop run over a key script; the keyboard
// keeps the screen of every waiting read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/startup.h"
#include "core/store_test_helpers.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "editor/edit_loop.h"
#include "platform/keyboard.h"
#include "widgets/screen_rig.h"

namespace tamrix::testing {

inline constexpr std::uint8_t Clock10us = 4;

struct EditRig : ScreenRig {
  explicit EditRig(std::string_view keys = "", std::uint64_t heapSize = DefaultHeapSize)
      : ScreenRig(keys, heapSize), g(ctx.g) {
    InitGlobals(ctx, CommandLine{});
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
  }

  void Port(std::string_view name) { ctx.store.AddPort(name); }

  // An event of an existing port; MaxTime follows the latest event.
  void Event(std::string_view port, std::int32_t time, std::uint8_t value,
             std::string_view remark = NoRemarkMark) {
    ctx.store.FindPort(port);
    ctx.store.InsertEvent(port, time, value, remark);
    if (time > g.MaxTime) g.MaxTime = time;
  }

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
  std::optional<MessageCode> Run() {
    try {
      return EditLoop(ctx);
    } catch (const ScriptExhausted&) {
      return std::nullopt;
    }
  }

  std::string Events() const { return EventsText(ctx.store); }
  Pixels Screen() const { return ScreenPixels(screen); }
  // The screen at the n-th waiting read (0 = the first key).
  const Pixels& Shot(std::size_t n) const { return keyboard.shots.at(n); }
  std::size_t Reads() const { return keyboard.shots.size(); }

  GlobalState& g;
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

// The title of a pop-up menu or line input at (100, 100) is on the screen.
inline bool ShowsDialogTitle(const Pixels& s, std::string_view title, int x = 100, int y = 100) {
  const int right = x + 8 + 8 * static_cast<int>(title.size()) - 1;
  return Region(s, x + 8, y + 10, right, y + 17) ==
         TextOn(x + 8, y + 10, right, y + 17, x + 8, y + 10, title, 10, 0);
}

// The ChangeMode indicator in the menu bar.
inline bool ShowsChangeMode(const Pixels& s, std::string_view mode) {
  return Region(s, 8, 6, 87, 13) == TextOn(8, 6, 87, 13, 8, 6, mode, 10, 3);
}

// The colour of trace row r at step i when the trace is low or high there.
inline int TraceColour(const Pixels& s, int row, int step, bool high) {
  const int y = 14 * row + (high ? 20 : 27);
  return s[static_cast<std::size_t>(y * ScreenWidth + 91 + 2 * step)];
}

inline Pixels MessageShowing(std::string_view text, int colour = 11) {
  return TextOn(72, 263, 632, 271, 80, 264, text, colour, 0);
}
inline Pixels MessageField(const Pixels& s) { return Region(s, 72, 263, 632, 271); }

}  // namespace tamrix::testing
