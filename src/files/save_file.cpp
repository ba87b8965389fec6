// The Save command: the name dialog, then the store written to a file or a
// DOS device.
#include <memory>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "core/startup.h"
#include "display/screen_frame.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_writer.h"
#include "files/load_save.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr std::string_view DefaultSaveName = "NONAME.HSI";

// The format of text sent to a device; false after Esc.
bool AskDeviceFormat(Context& ctx, FileKind& kind) {
  ctx.menu.FreeMenuItems();
  ctx.menu.AddMenuItem("HSI");
  ctx.menu.AddMenuItem("HSO");
  PopupMenu(ctx, 2, "Select output format: ", Geometry::QuestionX, Geometry::QuestionY);
  bool chosen = ctx.menu.HasCursor();
  kind = chosen && ctx.menu.CursorText() == "HSO" ? FileKind::Hso : FileKind::Hsi;
  ctx.menu.FreeMenuItems();
  return chosen;
}

}  // namespace

bool AskOverwrite(Context& ctx) {
  ctx.menu.FreeMenuItems();
  ctx.menu.AddMenuItem("Yes");
  ctx.menu.AddMenuItem("No");
  PopupMenu(ctx, 2, "File already exist, overwrite it ?", Geometry::QuestionX, Geometry::QuestionY);
  bool yes = ctx.menu.HasCursor() && ctx.menu.CursorText() == "Yes";
  ctx.menu.FreeMenuItems();
  return yes;
}

MessageCode SaveFile(Context& ctx) {
  GlobalState& g = ctx.g;
  ctx.store.CompactEvents();
  if (g.FileName.empty() || HasWildcard(g.FileName)) g.FileName = std::string(DefaultSaveName);
  const std::string keptName = g.FileName;
  const std::string keptDirectory = g.FileDirectory;
  auto putBack = [&] {
    g.FileName = keptName;
    g.FileDirectory = keptDirectory;
  };

  bool device = false;
  FileKind kind = FileKind::Hsi;
  for (;;) {
    std::string entry =
        LineInput(ctx, g.FileDirectory + g.FileName, FileNamePrompt, FileNameInputLength,
                  Geometry::FileNameInputX, Geometry::FileNameInputY);
    NormaliseLine(entry);
    if (HasWildcard(entry)) return Msg::InvalidFileName;
    // "PRN:" is the device PRN, not a directory or drive without a name.
    if (entry.size() > 1 && entry.back() == ':' && ctx.files.DeviceOf(entry)) entry.pop_back();
    g.FileName = entry;
    SplitFileName(g);
    if (g.FileName.empty() || g.FileName == "CON") {
      putBack();
      return Msg::Aborted;
    }
    if (ctx.files.DeviceOf(g.FileName)) {
      device = true;
      if (!AskDeviceFormat(ctx, kind)) {
        putBack();
        return Msg::Aborted;
      }
      break;
    }
    if (!FileKindOf(g.FileName, kind)) {
      putBack();
      ShowMessage(ctx, g.Messages[Msg::InvalidFileName]);
      continue;
    }
    if (ctx.files.FileExists(g.FileDirectory + g.FileName) && !AskOverwrite(ctx)) continue;
    ShowFileName(ctx, g.FileName);
    break;
  }

  ctx.menu.FreeMenuItems();
  std::unique_ptr<TextOutput> output = ctx.files.CreateText(g.FileDirectory + g.FileName);
  if (!output) return Msg::CannotOpen;
  // A close request (window, SIGINT, SIGTERM) abandons a long save at the
  // display's pace; it stays pending, so that the view loop then takes it
  // as Q and still asks about the unsaved data.
  bool closeRequested = false;
  WriterOptions options;
  options.pacer = [&] {
    if (!ctx.display.FrameDue()) return true;
    // Only a close request counts: a key script's shot after the S waits
    // for the save to end, however long it takes.
    closeRequested = ctx.keyboard.ClosePending();
    return !closeRequested;
  };
  // Without Commit the new file is dropped and the old one stays as it was.
  if (!WriteHsFile(ctx.store, *output, kind, options)) {
    return closeRequested ? Msg::Aborted : Msg::ReadWriteError;
  }
  if (!output->Commit()) return Msg::ReadWriteError;
  ShowMessage(ctx, g.Messages[Msg::FileSaved]);
  if (!device) g.Modified = false;
  return Msg::FileSaved;
}

}  // namespace tamrix
