/*
 * Loads a second run into a ReferenceRun of its own, hangs it on ctx.reference and steps the
 * cursor through the times where it and ctx.store disagree. ctx.reference is the switch: while it
 * is null CompareCommand loads a run, otherwise it ends the comparison, and StepToDifference gives
 * up without it. When it is set or cleared, the diagram is refreshed first and the menu bar
 * redrawn after.
 */
#include "view/compare_command.h"

#include <memory>

#include "display/diagram.h"
#include "display/screen_frame.h"
#include "files/load_save.h"
#include "view/difference_search.h"
#include "view/shown_cursor_time.h"
#include "widgets/dialog_box.h"

namespace tamrix {
namespace {

MessageCode EndComparison(Context& ctx) {
  ctx.reference.reset();
  const MessageCode code = RefreshDiagram(ctx, true);
  RedrawViewMenu(ctx);
  return code;
}

}  // namespace

void RedrawViewMenu(Context& ctx) {
  DrawMenuText(ctx, std::string(ViewMenuTextOf(ctx).size() + 1, SolidBlock));
  DrawMenuText(ctx, ViewMenuTextOf(ctx));
  ShowFileName(ctx, ctx.g.FileName);
}

MessageCode CompareCommand(Context& ctx) {
  if (ctx.reference != nullptr) return EndComparison(ctx);
  if (ctx.store.CurrentPort() == nullptr || ctx.store.CurrentEvent() == NoEvent) {
    return Msg::NoData;
  }
  // The load fills a run that ctx does not hold yet, so a failed one leaves ctx.reference null.
  auto reference = std::make_unique<ReferenceRun>(ctx.heap, ctx.g);
  reference->g.FileNamedOnCommandLine = false;
  bool continued = false;
  const MessageCode code = LoadFileInto(ctx, reference->g, reference->store, &continued);
  if (code != Msg::Ok) {
    // Whatever the read put on the diagram goes; the current data is as it was.
    reference.reset();
    if (code != Msg::Aborted && code != Msg::CannotOpen) (void)RefreshDiagram(ctx, true);
    return code;
  }
  reference->Label = continued ? "next run" : reference->g.FileName;
  ctx.reference = std::move(reference);
  const MessageCode refreshed = RefreshDiagram(ctx, true);
  RedrawViewMenu(ctx);
  return refreshed;
}

MessageCode StepToDifference(Context& ctx, bool forward) {
  if (ctx.reference == nullptr) return Msg::Undefined;
  const Store& store = ctx.store;
  const PortRecord* first = store.CurrentPort();
  if (first == nullptr || store.CurrentEvent() == NoEvent) return Msg::NoData;
  const PortRecord* second = ctx.store.PortAfterCurrent();
  ComparedPorts ports{first->Name, second != nullptr ? std::string_view(second->Name) : ""};

  // Backward: the differences shown at a step before the cursor's.
  const std::int64_t shown = ShownCursorTime(ctx.g);
  // FindDifference looks strictly before `from`; the + 1 keeps a difference exactly one clock
  // back. Shown 100 and clock 10 give 91, so an event at 90 is still found.
  const std::int64_t from = forward ? shown : shown - ctx.g.Clock() + 1;
  const auto found = FindDifference(store, ctx.reference->store, ports, from, forward);
  if (!found) return Msg::NotFound;
  ctx.g.CursorTime = *found;
  return Msg::Ok;
}

}  // namespace tamrix
