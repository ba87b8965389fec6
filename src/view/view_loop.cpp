/*
 * Each pass reads one key or mouse click, runs what it stands for and shows the message that
 * belongs to the resulting code. Plain and extended keys go through separate switches, because one
 * number can mean different keys in the two sets. Commands report by their outcome and by flags in
 * ctx.g, and the loop reads both to decide on message and quit. It ends only when QuitFlow agrees.
 */
#include "view/view_loop.h"

#include <cstdint>
#include <new>

#include "core/conversions.h"
#include "display/cursor_moves.h"
#include "display/diagram.h"
#include "display/help_screen.h"
#include "display/mouse_targets.h"
#include "display/screen_frame.h"
#include "editor/edit_loop.h"
#include "files/load_save.h"
#include "platform/keyboard.h"
#include "view/compare_command.h"
#include "view/file_flows.h"
#include "view/find_again.h"
#include "view/find_command.h"
#include "view/go_to_time.h"
#include "view/port_order.h"
#include "view/print_image.h"
#include "view/simulate_command.h"
#include "view/user_names.h"

namespace tamrix {
namespace {

MessageCode Refresh(Context& ctx) { return RefreshDiagram(ctx, false); }

// A command's code, or after success that of the refresh.
MessageCode RefreshAfter(Context& ctx, MessageCode code) {
  return code == Msg::Ok ? Refresh(ctx) : code;
}

MessageCode MoveAndRefresh(Context& ctx, bool forward, CursorMove move) {
  MoveCursor(ctx, forward, move);
  return Refresh(ctx);
}

MessageCode MoveToStepAndRefresh(Context& ctx, int step) {
  MoveCursorToStep(ctx, step);
  return Refresh(ctx);
}

// Letters work in either case because the code is folded to upper case first. Q has no case here:
// ViewLoop takes it out before a command runs.
PassOutcome OrdinaryCommand(Context& ctx, int code) {
  switch (UpperCase(static_cast<char>(code))) {
    case 'L':
      return LoadFlow(ctx);
    case 'S':
      return {SaveFile(ctx)};
    case 'E': {
      const MessageCode edited = EditLoop(ctx);
      // Left by a close request: the pass goes on as after Q.
      return {edited, true, ctx.g.CloseRequested};
    }
    case '0':
      ctx.g.RelativeOrigin = ctx.g.CursorTime;
      return {Refresh(ctx)};
    case '+':
      return {MoveAndRefresh(ctx, true, ToDataChange)};
    case '-':
      return {MoveAndRefresh(ctx, false, ToDataChange)};
    case 'H':
      return {ShowHelp(ctx)};
    case KeyTab:
      return {MoveAndRefresh(ctx, true, Periods(10))};
    case 'U': {
      // New pin names label the rows only after a full redraw.
      const MessageCode named = UserNamesCommand(ctx);
      return {named == Msg::Ok ? RefreshDiagram(ctx, true) : named};
    }
    case 'F': {
      const MessageCode found = FindCommand(ctx);
      return {found == Msg::Ok ? Refresh(ctx) : found};
    }
    case 'G':
      return {RefreshAfter(ctx, GoToTime(ctx))};
    case 'N':
      return {RefreshAfter(ctx, FindAgain(ctx, true))};
    case 'B':
      return {RefreshAfter(ctx, FindAgain(ctx, false))};
    case 'C':
      return {CompareCommand(ctx)};
    case ']':
      return {RefreshAfter(ctx, StepToDifference(ctx, true))};
    case '[':
      return {RefreshAfter(ctx, StepToDifference(ctx, false))};
    case 'R':
      return SimulateFlow(ctx);
    case 'P': {
      const MessageCode printed = PrintImage(ctx);
      // Cleared whether or not printing worked, so nothing shown on that line meanwhile stays;
      // ViewLoop writes the message for the code afterwards.
      ClearMessageLine(ctx);
      return {printed == Msg::Ok ? Refresh(ctx) : printed};
    }
    default:
      return {Msg::Undefined};
  }
}

// Cases that break share the refresh at the end. The two that show another port below return their
// own code and skip it, and an unknown key returns without redrawing.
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
      MoveCursor(ctx, true, Periods(1));
      break;
    case ExtendedKey::Left:
      MoveCursor(ctx, false, Periods(1));
      break;
    case ExtendedKey::ShiftTab:
      MoveCursor(ctx, false, Periods(10));
      break;
    case ExtendedKey::Home:
      MoveCursor(ctx, false, ToPageMargin);
      break;
    case ExtendedKey::End:
      MoveCursor(ctx, true, ToPageMargin);
      break;
    case ExtendedKey::CtrlHome:
      MoveCursor(ctx, false, ToDataEdge);
      break;
    case ExtendedKey::CtrlEnd:
      MoveCursor(ctx, true, ToDataEdge);
      break;
    case ExtendedKey::PgDn:
      ctx.store.NextPort();
      break;
    case ExtendedKey::PgUp:
      ctx.store.PrevPort();
      break;
    case ExtendedKey::CtrlPgDn:
      return ShowOtherPortBelow(ctx, true);
    case ExtendedKey::CtrlPgUp:
      return ShowOtherPortBelow(ctx, false);
    default:
      return Msg::Undefined;
  }
  return Refresh(ctx);
}

// A command that finds the machine's memory short ends with 136; the store
// is as the command's own steps leave it when they fail, and the program
// goes on with nothing lost.
PassOutcome Command(Context& ctx, const Key& key) {
  // Only a failed allocation is turned into a code; any other exception leaves ViewLoop.
  try {
    return key.extended ? PassOutcome{ExtendedCommand(ctx, key.code)}
                        : OrdinaryCommand(ctx, key.code);
  } catch (const std::bad_alloc&) {
    return {Msg::NoMemoryData};
  }
}

}  // namespace

// The variable code outlives the pass. Q runs no command, so QuitFlow then gets the code of the
// last command or diagram step, or Ok when Q comes first.
void ViewLoop(Context& ctx) {
  MessageCode code = Msg::Ok;
  for (;;) {
    Key key = ReadWholeKey(ctx.keyboard, true);
    const MouseTarget mouse =
        key.mouse ? MouseTargetOf(*key.mouse, false, ViewMenuTextOf(ctx, false)) : MouseTarget{};
    // A click that hits nothing is dropped before the message line is cleared, so the last message
    // stays readable.
    if (key.mouse && mouse.kind == MouseTarget::Kind::None) continue;
    // Replaced before the Q test, so a click that stands for Q quits like the typed letter. That
    // test skips extended keys, whose code may equal that of a letter.
    if (mouse.kind == MouseTarget::Kind::Key) key = mouse.key;
    ClearMessageLine(ctx);
    // A close request is a Q, so that unsaved data is still asked about.
    bool quit = key.close || (!key.extended && UpperCase(static_cast<char>(key.code)) == 'Q');
    if (!quit) {
      const PassOutcome outcome = mouse.kind == MouseTarget::Kind::Diagram
                                      ? PassOutcome{MoveToStepAndRefresh(ctx, mouse.step)}
                                      : Command(ctx, key);
      code = outcome.code;
      quit = outcome.quit;
      // Any other close request was an Esc of the command's dialog.
      ctx.g.CloseRequested = false;
      // Ends the pass without a message and without the quit test below.
      if (!outcome.showMessage) continue;
    }
    // A remark of the cursor step stays visible after a successful command.
    if (code != Msg::Ok || !ctx.g.RemarkShown) {
      // The code is the index of its message, so Messages must keep the order of the codes: 136
      // for short memory picks entry 136.
      ShowMessage(ctx, ctx.g.Messages[static_cast<std::uint8_t>(code)]);
    }
    // If QuitFlow returns false, the loop waits for the next key.
    if (quit && QuitFlow(ctx, code)) return;
  }
}

}  // namespace tamrix
