#include "core/startup.h"

#include <string_view>

namespace tamrix {

namespace {

bool IsMonochromeSwitch(std::string_view argument) { return argument == "/m" || argument == "/M"; }

// "/" separates directories on this system as "\" does on the old one.
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

CommandLine ParseProgramArguments(const std::vector<std::string>& arguments) {
  const std::string first = arguments.size() > 0 ? arguments[0] : std::string();
  const std::string second = arguments.size() > 1 ? arguments[1] : std::string();
  CommandLine result;
  result.monochrome = IsMonochromeSwitch(first) || IsMonochromeSwitch(second);
  if (!first.empty() && !IsMonochromeSwitch(first)) {
    result.fileName = first.substr(0, FileNameLength);
  }
  return result;
}

void InitGlobals(Context& ctx, const CommandLine& commandLine) {
  GlobalState& g = ctx.g;
  g.Monochrome = commandLine.monochrome;
  g.Colours = g.Monochrome ? ColourSchemeMonochrome : ColourSchemeColour;

  g.RedrawFromSamples = false;
  g.FileNamedOnCommandLine = false;
  g.ResetSeen = false;
  g.ContinueAvailable = false;
  g.EditMode = false;
  g.GridChanged = false;
  g.Modified = false;
  g.OutOfMemory = false;

  g.FileName = "*.hs?";
  g.FileDirectory.clear();
  ctx.store.ResetCursors();
  ctx.menu.FreeMenuItems();
  g.EditRow = 16;
  g.MaxTime = 0;
  g.CursorStep = 0;
  g.LastCursorStep = 0;
  g.RelativeOrigin = 0;
  g.CursorTime = 0;
  g.PageNumber = 0;
  g.ClockIndex = 6;

  // Menu bar light grey with black text, in both schemes.
  ctx.screen.SetPalette(3, 7);
  ctx.screen.SetPalette(8, 0);

  FillMessageTable(g.Messages);
  g.LastMessage.clear();
  g.PrintDevice.clear();
  g.PreviousTime = 0;
  g.Printer = PrinterCodes{};
  g.MaxPortNumber = 3;
  g.Layout = ScreenLayout{};
}

void SplitFileName(GlobalState& g) {
  const std::string& s = g.FileName;
  const std::size_t length = s.size();
  if (length == 0) {
    g.FileDirectory.clear();
    return;
  }
  // 1-based position i of the last separator. DOS names were at most 12
  // characters, so a look-back of 12 always found it there; Linux names are
  // longer, and cutting them would mangle the name and its extension.
  const auto at = [&](std::size_t i) { return s[i - 1]; };
  std::size_t i = length;
  while (!IsSeparator(at(i)) && i > 1) --i;
  if (IsSeparator(at(i))) ++i;
  std::string name = s.substr(i - 1);
  g.FileDirectory = s.substr(0, i - 1);
  g.FileName = std::move(name);
}

void RestorePalette(Context& ctx) {
  ctx.screen.SetPalette(3, 3);
  ctx.screen.SetPalette(8, 56);
}

}  // namespace tamrix
