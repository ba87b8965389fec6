#include "view/view_loop.h"

#include <cstdint>

#include "core/conversions.h"
#include "display/diagram.h"
#include "display/help_screen.h"
#include "display/screen_frame.h"
#include "files/load_save.h"
#include "platform/keyboard.h"
#include "view/file_flows.h"
#include "view/find_command.h"
#include "view/print_image.h"
#include "view/user_names.h"

namespace tamrix {
namespace {

constexpr int KeyTab = 9;

MessageCode Refresh(Context& ctx) { return RefreshDiagram(ctx, false); }

MessageCode MoveAndRefresh(Context& ctx, bool forward, int count) {
  MoveCursor(ctx, forward, count);
  return Refresh(ctx);
}

PassOutcome OrdinaryCommand(Context& ctx, int code) {
  switch (UpperCase(static_cast<char>(code))) {
    case 'L':
      return LoadFlow(ctx);
    case 'S':
      return {SaveFile(ctx)};
    case '0':
      ctx.g.RelativeOrigin = ctx.g.CursorTime;
      return {Refresh(ctx)};
    case '+':
      return {MoveAndRefresh(ctx, true, 254)};
    case '-':
      return {MoveAndRefresh(ctx, false, 254)};
    case 'H':
      return {ShowHelp(ctx)};
    case KeyTab:
      return {MoveAndRefresh(ctx, true, 10)};
    case 'U': {
      // New pin names label the rows only after a full redraw.
      const MessageCode named = UserNamesCommand(ctx);
      return {named == Msg::Ok ? RefreshDiagram(ctx, true) : named};
    }
    case 'F': {
      const MessageCode found = FindCommand(ctx);
      return {found == Msg::Ok ? Refresh(ctx) : found};
    }
    case 'P': {
      const MessageCode printed = PrintImage(ctx);
      ClearMessageLine(ctx);
      return {printed == Msg::Ok ? Refresh(ctx) : printed};
    }
    default:
      return {Msg::Undefined};
  }
}

MessageCode ExtendedCommand(Context& ctx, int code) {
  switch (code) {
    case ExtendedKey::Up:
      ClockStep(ctx, true);
      break;
    case ExtendedKey::Down:
      ClockStep(ctx, false);
      break;
    case ExtendedKey::CtrlRight:
      PageStep(ctx, true);
      break;
    case ExtendedKey::CtrlLeft:
      PageStep(ctx, false);
      break;
    case ExtendedKey::Right:
      MoveCursor(ctx, true, 1);
      break;
    case ExtendedKey::Left:
      MoveCursor(ctx, false, 1);
      break;
    case ExtendedKey::ShiftTab:
      MoveCursor(ctx, false, 10);
      break;
    case ExtendedKey::Home:
      MoveCursor(ctx, false, 255);
      break;
    case ExtendedKey::End:
      MoveCursor(ctx, true, 255);
      break;
    case ExtendedKey::CtrlHome:
      MoveCursor(ctx, false, 0);
      break;
    case ExtendedKey::CtrlEnd:
      MoveCursor(ctx, true, 0);
      break;
    case ExtendedKey::PgDn:
      ctx.store.NextPort();
      break;
    case ExtendedKey::PgUp:
      ctx.store.PrevPort();
      break;
    default:
      return Msg::Undefined;
  }
  return Refresh(ctx);
}

}  // namespace

void ViewLoop(Context& ctx) {
  MessageCode code = Msg::Ok;
  for (;;) {
    const Key key = ReadWholeKey(ctx.keyboard);
    ClearMessageLine(ctx);
    // A close request is a Q, so that unsaved data is still asked about.
    const bool quit = key.close || (!key.extended && UpperCase(static_cast<char>(key.code)) == 'Q');
    if (!quit) {
      const PassOutcome outcome = key.extended ? PassOutcome{ExtendedCommand(ctx, key.code)}
                                               : OrdinaryCommand(ctx, key.code);
      code = outcome.code;
      if (!outcome.showMessage) continue;
    }
    // A remark of the cursor step stays visible after a successful command.
    if (code != Msg::Ok || !ctx.g.RemarkShown) {
      ShowMessage(ctx, ctx.g.Messages[static_cast<std::uint8_t>(code)]);
    }
    if (quit && QuitFlow(ctx, code)) return;
  }
}

}  // namespace tamrix
