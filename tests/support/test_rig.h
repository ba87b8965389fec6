// The one test rig of the subsystems above the core and of the benchmarks:
// the program context of context_rig.h with the screen drawn as at
// start-up when asked, the diagram and the view loop.
#pragma once

#include <string_view>

#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "support/context_rig.h"
#include "view/view_loop.h"

namespace tamrix::testing {

class TestRig : public ContextRig {
 public:
  explicit TestRig(std::string_view keys = "", RigOptions options = {})
      : ContextRig(keys, options) {
    if (options.startScreen) {
      InitGlobals(ctx, CommandLine{});
      DrawScreenFrame(ctx);
      DrawDiagramBackground(ctx);
    }
  }

  // The first port on display, the page of the cursor drawn.
  MessageCode Show() {
    ctx.store.FirstPort();
    ctx.store.FirstEvent();
    return RefreshDiagram(ctx, true);
  }

  // Runs the view loop; true when it ended by itself, false when the keys
  // ran out first.
  bool Run() {
    try {
      ViewLoop(ctx);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
};

}  // namespace tamrix::testing
