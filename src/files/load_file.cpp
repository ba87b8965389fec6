// The Load command: "Continue" or a new file, typed or picked from a list.
#include <memory>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "core/startup.h"
#include "display/screen_frame.h"
#include "files/hs/hs_format.h"
#include "files/load_listener.h"
#include "files/load_save.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr std::string_view ProposedPattern = "*.hs?";
constexpr std::string_view AbandonedPattern = "*.HS?";

enum class Selection { Chosen, Again, OutOfMemory };

// The files matching the pattern; on a choice `chosen` becomes the chosen
// name.
Selection SelectFileFrom(Context& ctx, GlobalState& g, const std::string& pattern,
                         std::string& chosen) {
  ctx.menu.FreeMenuItems();
  std::vector<std::string> names;
  int error = ctx.files.FindFiles(pattern, names);
  if (error != 0) {
    WriteMessageLine(ctx, error == DosNoMoreFiles ? "No files" : "Dos error",
                     g.Colours.MessageColour);
    return Selection::Again;
  }
  bool shortOfMemory = false;
  for (std::string& name : names) {
    // Shown and used as every typed name is: in upper case.
    UpperCase(name);
    ctx.menu.AddMenuItem(name);
    if (g.OutOfMemory) {
      // The names added so far are still shown, but whatever is picked from them is dropped and
      // the caller gets OutOfMemory.
      shortOfMemory = true;
      break;
    }
  }
  PopupMenu(ctx, 10, "Select file:    ", Geometry::FileMenuX, Geometry::FileMenuY);
  if (shortOfMemory) {
    g.OutOfMemory = false;
    ctx.menu.FreeMenuItems();
    return Selection::OutOfMemory;
  }
  // Without a cursor nothing was picked, and `chosen` keeps its old value.
  if (!ctx.menu.HasCursor()) return Selection::Again;
  chosen = ctx.menu.CursorText();
  ctx.menu.FreeMenuItems();
  return Selection::Chosen;
}

// The files matching the pattern in FileDirectory + FileName; on a choice
// FileName becomes the chosen name.
Selection SelectFile(Context& ctx, GlobalState& g) {
  // The pattern is joined into a temporary first, so FileName can be both its source and the place
  // of the result.
  return SelectFileFrom(ctx, g, g.FileDirectory + g.FileName, g.FileName);
}

}  // namespace

MessageCode LoadFile(Context& ctx) { return LoadFileInto(ctx, ctx.g, ctx.store); }

FileChoice ChooseFile(Context& ctx, const std::string& pattern, std::string& chosen) {
  switch (SelectFileFrom(ctx, ctx.g, pattern, chosen)) {
    case Selection::Chosen:
      // Puts back what precedes the name part: if that part of C:\DATA\*.HS? is its last 5
      // characters, the first 8 of 13 stay, and picking RUN.HSI gives C:\DATA\RUN.HSI.
      chosen = pattern.substr(0, pattern.size() - NamePart(pattern).size()) + chosen;
      return FileChoice::Chosen;
    case Selection::OutOfMemory:
      return FileChoice::OutOfMemory;
    case Selection::Again:
      break;
  }
  return FileChoice::None;
}

// Settles on a file, opens it and hands it to the reader with its kind. `continued` is written
// only just before the reading starts, so an early return leaves it as the caller set it.
MessageCode LoadFileInto(Context& ctx, GlobalState& g, Store& store, bool* continued) {
  ctx.menu.FreeMenuItems();

  bool continuing = false;
  if (g.ContinueAvailable) {
    g.ResetSeen = false;
    ctx.menu.AddMenuItem("Continue");
    ctx.menu.AddMenuItem("New file");
    PopupMenu(ctx, 2, "Select input: ", Geometry::FileMenuX, Geometry::FileMenuY);
    // Leaving the menu without a choice counts as "New file".
    continuing = ctx.menu.HasCursor() && ctx.menu.CursorText() == "Continue";
    ctx.menu.FreeMenuItems();
  }

  if (!continuing) {
    // A name from the command line is proposed once; the next new file starts from the pattern
    // again.
    if (!g.FileNamedOnCommandLine) g.FileName = std::string(ProposedPattern);
    g.FileNamedOnCommandLine = false;

    // Repeats until a plain name is typed or one is picked from the list. After Again the input
    // line offers the same pattern, as FileName has not changed.
    for (;;) {
      g.FileName = LineInput(ctx, g.FileDirectory + g.FileName, FileNamePrompt, FileNameInputLength,
                             Geometry::FileNameInputX, Geometry::FileNameInputY);
      // An empty entry gives up the load before ContinueAvailable and LineCounter are touched.
      if (g.FileName.empty()) {
        g.FileName = std::string(AbandonedPattern);
        g.FileDirectory.clear();
        return Msg::Aborted;
      }
      UpperCase(g.FileName);
      SplitFileName(g);
      bool pattern = (g.FileDirectory + g.FileName).find('?') != std::string::npos ||
                     g.FileName.find('*') != std::string::npos;
      if (!pattern) break;
      Selection selection = SelectFile(ctx, g);
      if (selection == Selection::OutOfMemory) return Msg::NoMemory;
      if (selection == Selection::Chosen) break;
    }
  }

  std::unique_ptr<TextInput> file = ctx.files.OpenText(g.FileDirectory + g.FileName);
  if (!file) return Msg::CannotOpen;
  // A continued read opens the file from its start again and needs LineCounter to know how many
  // lines to pass over, so only a new file resets it.
  if (!continuing) {
    g.ContinueAvailable = false;
    g.LineCounter = 0;
  }
  FileKind kind = FileKind::Hsi;
  if (!FileKindOf(g.FileName, kind)) return Msg::InvalidFileName;
  if (continued != nullptr) *continued = continuing;
  return ReadHsFileOnScreen(ctx, g, store, *file, kind, continuing);
}

}  // namespace tamrix
