#include "view/simulate_command.h"

#include <memory>
#include <new>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "core/simulate/result_progress.h"
#include "core/startup.h"
#include "core/tables.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_reader.h"
#include "files/hs/hs_writer.h"
#include "files/load_listener.h"
#include "files/load_save.h"
#include "simulate/run_simulation.h"
#include "view/compare_command.h"
#include "view/stop_request.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr std::string_view ResultExtension = ".HSO";
constexpr std::string_view UnnamedResult = "NONAME.HSO";
constexpr std::string_view PreviousLabel = "last result";
// The images sdcc writes.
constexpr std::string_view FirmwarePattern = "*.IHX";

// The progress of the run on the message line at the display's pace; Esc
// or a close request stops it.
class ScreenMonitor final : public SimulationMonitor {
 public:
  ScreenMonitor(Context& ctx, std::int32_t end) : ctx_(ctx), end_(end) {}

  bool Running(std::int32_t simulatedUs) override {
    if (first_ || ctx_.display.FrameDue()) {
      first_ = false;
      WriteMessageLine(
          ctx_, "Simulating " + ReachedOfEnd(simulatedUs, end_) + ",    press Esc to terminate",
          ctx_.g.Colours.MessageColour);
      ctx_.display.Present(ctx_.screen);
    }
    return !StopRequested(ctx_.keyboard);
  }

 private:
  Context& ctx_;
  std::int32_t end_;
  bool first_ = true;
};

// NAME.HSO beside the stimulus NAME.HSI (or NAME.HSO itself).
std::string ResultNameOf(const GlobalState& g) {
  const std::string& name = g.FileName;
  if (name.empty() || HasWildcard(name)) {
    return g.FileDirectory + std::string(UnnamedResult);
  }
  const std::size_t dot = name.find('.');
  return g.FileDirectory + name.substr(0, dot) + std::string(ResultExtension);
}

// The result file as it stands before the run overwrites it; none when it
// cannot be read or does not fit in the heap.
std::unique_ptr<ReferenceRun> ReadPreviousResult(Context& ctx, const std::string& name) {
  std::unique_ptr<TextInput> file = ctx.files.OpenText(name);
  if (!file) return nullptr;
  auto previous = std::make_unique<ReferenceRun>(ctx.heap, ctx.g);
  previous->g.ContinueAvailable = false;
  previous->g.LineCounter = 0;
  // Broken lines are skipped in silence: a previous result that cannot be
  // read whole is still a run to compare with.
  SilentReadListener listener;
  try {
    if (ReadHsFile(previous->g, previous->store, *file, FileKind::Hso, false, listener) !=
        Msg::Ok) {
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  previous->Label = std::string(PreviousLabel);
  return previous;
}

// The failure's reason after "Simulation failed: ", as much as the line holds.
PassOutcome ShowFailure(Context& ctx, const std::string& reason) {
  std::string text = ctx.g.Messages[Msg::SimulationFailed] + reason;
  if (text.size() > MessageLength) text.resize(MessageLength);
  WriteMessageLine(ctx, text, ctx.g.Colours.MessageColour);
  return {Msg::SimulationFailed, false};
}

MessageCode WriteResult(Context& ctx, Store& result, const std::string& name) {
  std::unique_ptr<TextOutput> file = ctx.files.CreateText(name);
  if (!file) return Msg::CannotOpen;
  result.CompactEvents();
  if (!WriteHsFile(result, *file, FileKind::Hso) || !file->Commit()) return Msg::ReadWriteError;
  return Msg::Ok;
}

// Opens the written result as Load opens an HSO file.
MessageCode OpenResult(Context& ctx, const std::string& name) {
  GlobalState& g = ctx.g;
  std::unique_ptr<TextInput> file = ctx.files.OpenText(name);
  if (!file) return Msg::CannotOpen;
  g.FileName = name;
  SplitFileName(g);
  g.ContinueAvailable = false;
  g.LineCounter = 0;
  MessageCode code = Msg::Ok;
  bool cutShort = false;
  try {
    code = ReadHsFileOnScreen(ctx, *file, FileKind::Hso, false);
  } catch (const std::bad_alloc&) {
    cutShort = true;
  }
  if (code != Msg::Ok) {
    ctx.store.FreeAll();
    return code;
  }
  return cutShort ? Msg::NoMemoryData : Msg::Ok;
}

}  // namespace

PassOutcome SimulateFlow(Context& ctx) {
  GlobalState& g = ctx.g;
  if (ctx.store.CurrentPort() == nullptr || ctx.store.CurrentEvent() == NoEvent) {
    return {Msg::NoData};
  }
  if (ctx.processes == nullptr) return {Msg::NoSimulator};
  // A name, or a pattern whose files are listed to choose from.
  std::string firmware = ctx.firmwareName.empty() ? std::string(FirmwarePattern) : ctx.firmwareName;
  for (;;) {
    firmware = LineInput(ctx, firmware, FirmwarePrompt, FileNameInputLength,
                         Geometry::FileNameInputX, Geometry::FileNameInputY);
    NormaliseLine(firmware);
    if (firmware.empty()) return {Msg::Aborted};
    if (!HasWildcard(firmware)) break;
    std::string chosen;
    const FileChoice choice = ChooseFile(ctx, firmware, chosen);
    if (choice == FileChoice::OutOfMemory) return {Msg::NoMemory};
    if (choice == FileChoice::Chosen) {
      firmware = chosen;
      break;
    }
  }
  ctx.firmwareName = firmware;
  if (g.MaxTime < 1) return {Msg::InvalidMaxTime};

  // The result replaces the data on the screen: unsaved data is asked
  // about as before a Load.
  if (g.Modified && AskYesNo(ctx, ModifiedQuestion) == "Yes") {
    const MessageCode saved = SaveFile(ctx);
    WriteMessageLine(ctx, g.Messages[static_cast<std::uint8_t>(saved)], g.Colours.MessageColour);
    if (saved != Msg::FileSaved) return {saved, false};
  }
  const std::string resultName = ResultNameOf(g);
  const bool existed = ctx.files.FileExists(resultName);
  if (existed && !AskOverwrite(ctx)) return {Msg::Aborted};

  // The result goes into a store of its own until it is written: the data
  // on the screen stays as it is until then.
  GlobalState resultState;
  FillMessageTable(resultState.Messages);
  Store result(ctx.heap, resultState.OutOfMemory);
  ScreenMonitor monitor(ctx, g.MaxTime);
  const SimulationReport report =
      RunSimulation(*ctx.processes, ctx.files, ctx.simulator, ctx.simulatorProbe,
                    {firmware, g.MaxTime}, ctx.store, resultState, result, monitor);
  ClearMessageLine(ctx);
  if (report.outcome == SimulationOutcome::Stopped) return {Msg::SimulationStopped};
  if (report.outcome == SimulationOutcome::Failed) return ShowFailure(ctx, report.message);

  std::unique_ptr<ReferenceRun> previous = existed ? ReadPreviousResult(ctx, resultName) : nullptr;
  if (const MessageCode written = WriteResult(ctx, result, resultName); written != Msg::Ok) {
    return {written};
  }
  result.FreeAll();
  MessageCode code = OpenResult(ctx, resultName);
  if (code != Msg::Ok && code != Msg::NoMemoryData) return {code};
  if (previous != nullptr) ctx.reference = std::move(previous);
  const MessageCode refreshed = RefreshDiagram(ctx, true);
  if (code == Msg::Ok) code = refreshed;
  // The menu bar names the reference when there is one.
  RedrawViewMenu(ctx);
  ShowFileNameIn(ctx, g.FileName, ColourSchemeColour.BarColour, ColourSchemeColour.AccentColour);
  return {code};
}

}  // namespace tamrix
