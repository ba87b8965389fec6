// The edit-mode command loop: entry, keys, bit-row and cursor moves, and the
// leaving sequence that writes the working copy back and compacts.
#include "editor/edit_loop.h"

#include <new>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "display/cursor_moves.h"
#include "display/diagram.h"
#include "display/help_screen.h"
#include "display/mouse_targets.h"
#include "display/screen_frame.h"
#include "editor/edit_commands.h"
#include "platform/font.h"
#include "platform/keyboard.h"

namespace tamrix {
namespace {

// The last step at which Ins may change the mode; from 248 on the change
// would run to the page end at once.
constexpr int LastInsStep = 247;
// The EGA colour of the diagram while editing.
constexpr std::uint8_t EditDiagramPalette = 24;
constexpr int EditPaletteRegister = 1;

constexpr std::string_view MenuMask =
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB                    "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB";

// The ten solid blocks in the bar colour wipe the field first, so that the five letters of "Local"
// do not stand beside the tail of the nine-letter "Continual".
void DrawChangeMode(Context& ctx, const EditState& state) {
  WriteText(ctx, Geometry::CharWidth, Geometry::MenuTextY, std::string(10, SolidBlock),
            ctx.g.Colours.BarColour);
  WriteText(ctx, Geometry::CharWidth, Geometry::MenuTextY, state.Continual ? "Continual" : "Local",
            ctx.g.Colours.ValueColour);
}

void SwitchMenu(Context& ctx, std::string_view text) {
  DrawMenuText(ctx, MenuMask);
  DrawMenuText(ctx, text);
}

MessageCode Refresh(Context& ctx) { return RefreshDiagram(ctx, false); }

MessageCode MoveAndRefresh(Context& ctx, bool forward, CursorMove move) {
  MoveCursor(ctx, forward, move);
  return Refresh(ctx);
}

// Takes the remarks of both slots from the working copy, so a remark typed but not yet written to
// the store is shown too.
void ShowCursorRemark(Context& ctx) {
  const auto& remarks = ctx.diagram.RemarkGrid[ctx.g.CursorStep];
  ShowRemark(ctx, remarks[0], remarks[1]);
}

// The row step of PgDn (next) or PgUp (previous); 0 when there is none.
int RowStep(Context& ctx, bool next) {
  // With HighBit 3 on the first port, its rows are 0 to 3 and the second port starts at row 8.
  // PgDn on row 3 gives 8 - 3 = 5 and lands on row 8; PgUp on row 8 gives -(8 - 3) = -5 and lands
  // on row 3, so rows 4 to 7 are skipped. A current port is a precondition, which Dispatch checks.
  const int b = ctx.g.EditRow;
  const PortRecord* first = ctx.store.CurrentPort();
  const PortRecord* second = ctx.store.PortAfterCurrent();
  if (!next) {
    if (b == 0) return 0;
    if (b == 8) return -(8 - first->HighBit);
    return -1;
  }
  if (b >= 15) return 0;
  if (b < 8) {
    if (b < first->HighBit) return 1;
    return second != nullptr ? 8 - b : 0;
  }
  if (second == nullptr) return 0;
  return b - 8 < second->HighBit ? 1 : 0;
}

void StepRow(Context& ctx, bool next) {
  const int step = RowStep(ctx, next);
  if (step != 0) SelectEditRow(ctx, ctx.g.EditRow + step);
  ShowCursorRemark(ctx);
}

// + and -: to the next or previous change of the selected bit on the page.
MessageCode NextBitChange(Context& ctx) {
  const auto& grid = ctx.diagram.LevelGrid;
  const int s = ctx.g.CursorStep;
  const std::size_t b = ctx.g.EditRow;
  if (s >= StepsPerPage - 1) return Msg::Ok;
  const std::uint8_t v = grid[static_cast<std::size_t>(s)][b];
  for (int k = s + 1; k < StepsPerPage; ++k) {
    if (grid[static_cast<std::size_t>(k)][b] != v) {
      // From step 10 with the next change at step 14 and clock 2, the time grows by 4 * 2 = 8.
      // Without a change up to the page end the cursor stays and the result is still Ok.
      ctx.g.CursorTime += (k - s) * ctx.g.Clock();
      return Refresh(ctx);
    }
  }
  return Msg::Ok;
}

// Lands on the first step of the run of equal levels that ends before the
// cursor, never on step 0.
MessageCode PreviousBitChange(Context& ctx) {
  const auto& grid = ctx.diagram.LevelGrid;
  const int s = ctx.g.CursorStep;
  const std::size_t b = ctx.g.EditRow;
  if (s < 2) return Msg::Ok;
  // The level is read one step before the cursor, so that - on the first step of a run goes on to
  // the run before it. From step 20, with level 1 on steps 13 to 19 and 0 on step 12, the search
  // stops at k = 12 and moves back 20 - 12 - 1 = 7 steps, to step 13.
  const std::uint8_t v = grid[static_cast<std::size_t>(s - 1)][b];
  for (int k = s - 2; k >= 0; --k) {
    if (grid[static_cast<std::size_t>(k)][b] != v) {
      ctx.g.CursorTime -= (s - k - 1) * ctx.g.Clock();
      return Refresh(ctx);
    }
  }
  return Msg::Ok;
}

// Ctrl-PgDn and Ctrl-PgUp: the working copy is written back first. A commit
// that did not fit keeps the pair on display, so that no edit is dropped.
MessageCode ChangePorts(Context& ctx, EditState& state, bool next) {
  const MessageCode commit = UpdateData(ctx, state);
  if (commit != Msg::Ok) return commit;
  if (next) {
    ctx.store.NextPort();
  } else {
    ctx.store.PrevPort();
  }
  ctx.g.EditRow = 0;
  const MessageCode code = RefreshDiagram(ctx, true);
  // Leave makes this port current again, so the view returns to the pair last reached here and not
  // to the one the edit began with. The callers have checked that there is a port to move to.
  state.SavedPortName = ctx.store.CurrentPort()->Name;
  return code;
}

// True for keys that Dispatch quietly ignores without a current port. Enter and * are not listed
// because their commands answer Msg::NoPorts themselves.
bool NeedsPort(const Key& key) {
  if (key.extended) return true;  // every assigned extended key does
  switch (key.code) {
    case KeyTab:
    case '+':
    case '-':
    case 'M':
      return true;
    default:
      return false;
  }
}

MessageCode ExtendedCommand(Context& ctx, EditState& state, int code) {
  Store& store = ctx.store;
  switch (code) {
    case ExtendedKey::Right:
      return MoveAndRefresh(ctx, true, Periods(1));
    case ExtendedKey::Left:
      return MoveAndRefresh(ctx, false, Periods(1));
    case ExtendedKey::ShiftTab:
      return MoveAndRefresh(ctx, false, Periods(10));
    case ExtendedKey::Home:
      return MoveAndRefresh(ctx, false, ToPageMargin);
    case ExtendedKey::End:
      return MoveAndRefresh(ctx, true, ToPageMargin);
    case ExtendedKey::PgDn:
      StepRow(ctx, true);
      return Msg::Ok;
    case ExtendedKey::PgUp:
      StepRow(ctx, false);
      return Msg::Ok;
    case ExtendedKey::CtrlPgDn:
      if (store.PortAfterCurrent() == nullptr) return Msg::Ok;
      return ChangePorts(ctx, state, true);
    case ExtendedKey::CtrlPgUp:
      if (store.CurrentPortIndex() <= 0) return Msg::Ok;
      return ChangePorts(ctx, state, false);
    case ExtendedKey::Up:
      return SetBit(ctx, state, 1);
    case ExtendedKey::Down:
      return SetBit(ctx, state, 0);
    case ExtendedKey::Ins:
      if (ctx.g.CursorStep > LastInsStep) return Msg::Ok;
      // Both flags change together: EditLoop derives Continual from Local again before the next
      // key, so a change to Continual alone would be lost there.
      state.Continual = !state.Continual;
      state.Local = !state.Continual;
      DrawChangeMode(ctx, state);
      return Msg::Ok;
    default:
      return Msg::Undefined;
  }
}

// Must list the same codes as ExtendedCommand. A code handled there but absent here would pass the
// port test in Dispatch, and StepRow, for one, would then run without a current port.
bool AssignedExtended(int code) {
  switch (code) {
    case ExtendedKey::Right:
    case ExtendedKey::Left:
    case ExtendedKey::ShiftTab:
    case ExtendedKey::Home:
    case ExtendedKey::End:
    case ExtendedKey::PgDn:
    case ExtendedKey::PgUp:
    case ExtendedKey::CtrlPgDn:
    case ExtendedKey::CtrlPgUp:
    case ExtendedKey::Up:
    case ExtendedKey::Down:
    case ExtendedKey::Ins:
      return true;
    default:
      return false;
  }
}

MessageCode OrdinaryCommand(Context& ctx, EditState& state, int code) {
  switch (code) {
    case KeyTab:
      return MoveAndRefresh(ctx, true, Periods(10));
    case '+':
      return NextBitChange(ctx);
    case '-':
      return PreviousBitChange(ctx);
    case KeyEnter: {
      const MessageCode result = EditRemark(ctx);
      ShowCursorRemark(ctx);
      return result;
    }
    case '*':
      return GlobalPortChange(ctx, state);
    case 'A':
      return AddPorts(ctx, state);
    case 'D':
      return DeletePorts(ctx, state);
    case 'M':
      return SetMaxTime(ctx, state);
    case 'H':
      return ShowHelp(ctx);
    case '0':
      ctx.g.RelativeOrigin = ctx.g.CursorTime;
      (void)Refresh(ctx);
      return Msg::Ok;
    default:
      return Msg::Undefined;
  }
}

MessageCode Dispatch(Context& ctx, EditState& state, Key key) {
  if (!key.extended) key.code = static_cast<unsigned char>(UpperCase(static_cast<char>(key.code)));
  // An extended key without a command skips the port test and so ends as Msg::Undefined with or
  // without a port, although NeedsPort is true for it.
  const bool assigned = key.extended ? AssignedExtended(key.code) : true;
  if (assigned && NeedsPort(key) && ctx.store.CurrentPort() == nullptr) return Msg::Ok;
  // A command that finds the machine's memory short ends with 135 or 136,
  // and the edit goes on.
  try {
    return key.extended ? ExtendedCommand(ctx, state, key.code)
                        : OrdinaryCommand(ctx, state, key.code);
  } catch (const std::bad_alloc&) {
    // The code is already in upper case, so a typed 'a' matches too. The test of extended keeps an
    // extended key with the same number from being taken for the A command.
    return !key.extended && key.code == 'A' ? Msg::NoMemoryPort : Msg::NoMemoryData;
  }
}

void Enter(Context& ctx, EditState& state) {
  GlobalState& g = ctx.g;
  const PortRecord* port = ctx.store.CurrentPort();
  state.SavedPortName = port != nullptr ? port->Name : std::string();
  SwitchMenu(ctx, EditMenuText);
  g.EditRow = 0;
  g.EditMode = true;
  g.GridChanged = false;
  state.MaxTimeChanged = false;
  state.Continual = false;
  state.Local = true;
  DrawChangeMode(ctx, state);
  // Saved before the register is changed below, because Leave restores the whole palette from this
  // copy.
  state.SavedPalette = ctx.screen.Palette();
  ctx.screen.SetPalette(EditPaletteRegister, EditDiagramPalette);
  (void)RefreshDiagram(ctx, true);
  // Row 0 has just become the selected row and is drawn again as such; the cursor line is taken
  // off around the drawing and put back after it.
  DrawCursorLine(ctx, true, false);
  DrawTrace(ctx, 0);
  DrawCursorLine(ctx, false, true);
}

MessageCode Leave(Context& ctx, EditState& state, MessageCode code) {
  GlobalState& g = ctx.g;
  try {
    // Without changes the update question is skipped, but the events are compacted either way. A
    // failed commit replaces the code passed in; a successful one leaves it alone.
    if (g.GridChanged) {
      const MessageCode commit = UpdateData(ctx, state);
      if (commit != Msg::Ok) code = commit;
    }
    ctx.store.CompactEvents();
  } catch (const std::bad_alloc&) {
    // Leaving goes on: the screen and the mode are the view's again.
    code = Msg::NoMemoryData;
  }
  // Clearing the flag keeps the shortage from outlasting the edit mode; the returned code carries
  // it instead.
  if (g.OutOfMemory) {
    g.OutOfMemory = false;
    code = Msg::NoMemoryData;
  }
  // Set before the refresh below, so that the page is drawn for the view. Row 16 lies past the bit
  // rows 0 to 15, which means no row is selected.
  g.EditMode = false;
  g.EditRow = 16;
  if (state.MaxTimeChanged) g.Modified = true;
  ctx.screen.SetAllPalette(state.SavedPalette);
  ClearMessageLine(ctx);
  ctx.store.FindPort(state.SavedPortName);
  (void)RefreshDiagram(ctx, true);
  SwitchMenu(ctx, ViewMenuTextOf(ctx));
  return code;
}

}  // namespace

// Each turn settles the change mode, reads a key or click, runs it and shows its message. Leave
// runs after the loop, so a failed final commit reaches the caller through the returned code.
MessageCode EditLoop(Context& ctx) {
  GlobalState& g = ctx.g;
  EditState state;
  Enter(ctx, state);
  MessageCode code = Msg::Ok;
  bool closing = false;
  for (;;) {
    // On the last step, 249, a change can reach no further step, so the mode shows as Continual
    // there whatever the user chose. Local is untouched, and moving back to step 248 brings the
    // chosen mode back.
    state.Continual = g.CursorStep == StepsPerPage - 1 || !state.Local;
    DrawChangeMode(ctx, state);
    Key key = ReadWholeKey(ctx.keyboard, true);
    const MouseTarget mouse = key.mouse ? MouseTargetOf(*key.mouse, true) : MouseTarget{};
    // A click that hits nothing is dropped before the message line is cleared, so the last message
    // stays readable.
    if (key.mouse && mouse.kind == MouseTarget::Kind::None) continue;
    // A click on a key target becomes that key and takes the same path as typing it, including the
    // test for leaving.
    if (mouse.kind == MouseTarget::Kind::Key) key = mouse.key;
    code = Msg::Ok;
    ClearMessageLine(ctx);
    g.RemarkShown = false;
    // A close request leaves as Q does, with the questions still asked.
    closing = key.close;
    const bool leave =
        key.close ||
        (!key.extended && (UpperCase(static_cast<char>(key.code)) == 'Q' || key.code == KeyEsc));
    if (!leave) {
      code = mouse.kind == MouseTarget::Kind::Diagram ? EditClick(ctx, mouse.step, mouse.row)
                                                      : Dispatch(ctx, state, key);
      // A close request that a dialog took as Esc ends only that dialog.
      g.CloseRequested = false;
    }
    // The flag was reset before the command, so it tells whether this command put up a remark. An
    // Ok message would overwrite that remark and is held back; any other code is shown regardless.
    if (code != Msg::Ok || !g.RemarkShown) {
      ShowMessage(ctx, g.Messages[static_cast<std::uint8_t>(code)]);
    }
    if (leave) break;
  }
  code = Leave(ctx, state, code);
  // Assigned after Leave, so that a close request taken by a dialog during leaving does not count;
  // what counts is whether the key that ended the loop was one.
  g.CloseRequested = closing;
  return code;
}

}  // namespace tamrix
