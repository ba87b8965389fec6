// A program context with the screen drawn as at start-up, stores built
// event by event, and the view loop run over a key script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/conversions.h"
#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "platform/keyboard.h"
#include "support/test_context.h"
#include "view/view_loop.h"
#include "widgets/screen_rig.h"

namespace tamrix::testing {

struct ViewRig {
  explicit ViewRig(std::string_view keys = "", std::uint64_t heapSize = DefaultHeapSize)
      : tc(keys, heapSize), ctx(tc.ctx), g(tc.ctx.g) {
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

  // The first port on display, the page of the cursor drawn.
  MessageCode Show() {
    ctx.store.FirstPort();
    ctx.store.FirstEvent();
    return RefreshDiagram(ctx, true);
  }

  // Runs the loop; true when it ended by itself, false when the key script
  // ran out first.
  bool Run() {
    try {
      ViewLoop(ctx);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  Pixels Screen() const { return ScreenPixels(tc.screen); }

  TestContext tc;
  Context& ctx;
  GlobalState& g;
};

// The value field as written: blanked rectangle, text at its place.
inline Pixels FieldShowing(int x1, int y1, int x2, int y2, int tx, int ty, std::string_view text,
                           int colour) {
  return TextOn(x1, y1, x2, y2, tx, ty, text, colour, 0);
}

inline std::string TimeText(std::int32_t time) {
  std::string text = std::to_string(time);
  GroupDigits(text);
  return text + " us";
}

inline Pixels AbsShowing(std::int32_t time) {
  return FieldShowing(40, 287, 152, 295, 40, 288, TimeText(time), 14);
}
inline Pixels AbsField(const Pixels& s) { return Region(s, 40, 287, 152, 295); }
inline Pixels RelShowing(std::int32_t time) {
  return FieldShowing(40, 299, 152, 307, 40, 300, TimeText(time), 11);
}
inline Pixels RelField(const Pixels& s) { return Region(s, 40, 299, 152, 307); }
inline Pixels PageShowing(std::int32_t page) {
  return FieldShowing(496, 275, 576, 283, 496, 276, std::to_string(page), 10);
}
inline Pixels PageField(const Pixels& s) { return Region(s, 496, 275, 576, 283); }
inline Pixels PositionShowing(int step) {
  return FieldShowing(88, 311, 112, 319, 88, 312, std::to_string(step), 15);
}
inline Pixels PositionField(const Pixels& s) { return Region(s, 88, 311, 112, 319); }
inline Pixels ClockShowing(std::string_view text) {
  return FieldShowing(264, 276, 360, 283, 264, 276, text, 12);
}
inline Pixels ClockField(const Pixels& s) { return Region(s, 264, 276, 360, 283); }
inline Pixels MessageShowing(std::string_view text, int colour = 11) {
  return FieldShowing(72, 263, 632, 271, 80, 264, text, colour);
}
inline Pixels MessageField(const Pixels& s) { return Region(s, 72, 263, 632, 271); }

// The cursor line (XOR colour 10 over the diagram fill, or over the left
// margin line at step 0) stands at this step: y = 32 lies between the first
// two traces.
inline bool CursorLineAt(const Pixels& s, int step) {
  const int x = 90 + 2 * step;
  const int under = step == 0 ? 14 : 1;
  return s[static_cast<std::size_t>(32 * ScreenWidth + x)] == (under ^ 10) &&
         s[static_cast<std::size_t>(32 * ScreenWidth + x + 1)] == 1;
}

}  // namespace tamrix::testing
