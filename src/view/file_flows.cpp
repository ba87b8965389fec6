#include "view/file_flows.h"

#include <new>
#include <string>

#include "display/diagram.h"
#include "display/screen_frame.h"
#include "files/load_save.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

// Runs Save and leaves its text on the message line.
MessageCode SaveAndShow(Context& ctx) {
  const MessageCode code = SaveFile(ctx);
  WriteMessageLine(ctx, ctx.g.Messages[static_cast<std::uint8_t>(code)],
                   ctx.g.Colours.MessageColour);
  return code;
}

}  // namespace

PassOutcome LoadFlow(Context& ctx) {
  if (ctx.g.Modified && AskYesNo(ctx, ModifiedQuestion) == "Yes") {
    const MessageCode saved = SaveAndShow(ctx);
    if (saved != Msg::FileSaved) return {saved, false};
  }
  MessageCode code = Msg::Ok;
  bool cutShort = false;
  try {
    code = LoadFile(ctx);
  } catch (const std::bad_alloc&) {
    // The machine's memory ran out: the lines read so far stay, as after
    // Esc at a broken line, and the message tells that they are not all.
    cutShort = true;
  }
  if (code == Msg::Ok) {
    code = RefreshDiagram(ctx, true);
    // The loaded name shows in the colour scheme's colours in both schemes.
    ShowFileNameIn(ctx, ctx.g.FileName, ColourSchemeColour.BarColour,
                   ColourSchemeColour.AccentColour);
    if (cutShort) code = Msg::NoMemoryData;
  } else if (code != Msg::CannotOpen && code != Msg::Aborted) {
    // A load that failed half way leaves nothing half loaded.
    ctx.store.FreeAll();
  }
  return {code, true};
}

bool QuitFlow(Context& ctx, MessageCode& code) {
  if (!ctx.g.Modified) return true;
  const std::string answer = AskYesNo(ctx, ModifiedQuestion);
  if (answer.empty()) return false;
  if (answer == "No") {
    ctx.menu.FreeMenuItems();
    return true;
  }
  code = SaveAndShow(ctx);
  if (code != Msg::FileSaved) return false;
  // Time to read "File saved successful" before the screen goes.
  ctx.display.Present(ctx.screen);
  ctx.display.Delay(1000);
  ctx.menu.FreeMenuItems();
  return true;
}

}  // namespace tamrix
