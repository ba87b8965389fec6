#include "view/port_order.h"

#include "display/diagram.h"

namespace tamrix {

MessageCode ShowOtherPortBelow(Context& ctx, bool forward) {
  Store& store = ctx.store;
  // The current port at place j has the j-th of the other ports (in list
  // order) under it, or none at the last place; the choice goes round the
  // others and skips that empty half.
  const int others = store.PortCount() - 1;
  const int place = store.CurrentPortIndex();
  if (place >= 0 && others > 0) {
    int next = 0;
    if (forward) {
      next = place < others ? (place + 1) % others : 0;
    } else {
      next = place > 0 ? place - 1 : others - 1;
    }
    store.MoveCurrentPort(next);
  }
  // The current port is the same, so only a forced redraw shows the other.
  return RefreshDiagram(ctx, true);
}

}  // namespace tamrix
