#include "app/program.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "app/compare/compare_command.h"
#include "app/convert/convert.h"
#include "app/font_check.h"
#include "app/options.h"
#include "app/simulate/simulate_command.h"
#include "core/context.h"
#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "display/window_icon.h"
#include "files/load_save.h"
#include "platform/child_process.h"
#include "platform/close_request.h"
#include "platform/file_system.h"
#include "platform/font.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/host_memory.h"
#include "platform/host_small_file.h"
#include "platform/key_script.h"
#include "platform/png_image.h"
#include "platform/sdl_console.h"
#include "platform/surface.h"
#include "platform/terminal.h"
#include "view/view_loop.h"

namespace tamrix {
namespace {

constexpr std::string_view NoAdapterText = "   Please use with color EGA or VGA.";
constexpr std::string_view FontErrorText = "Graphics error BGI: ";
constexpr std::string_view GraphicsErrorText = "Graphics Error: ";
constexpr int GraphicsInitFailed = -1;
// Far more than any script a person or a test writes.
constexpr std::size_t KeyScriptFileLimit = 16 * 1024 * 1024;

int UsageError(std::ostream& err, const std::string& message) {
  err << "tamrix: " << message << "\n" << UsageLine << "\n";
  return ExitUsage;
}

// The key script of --keys or --keys-file; nothing (with `error`) when the
// file cannot be read or the script is malformed.
std::optional<KeyScript> LoadKeyScript(const Options& options, std::string& error) {
  std::string text;
  if (options.keys) {
    text = *options.keys;
  } else if (options.keysFile) {
    std::string reason;
    if (!ReadSmallFile(*options.keysFile, KeyScriptFileLimit, text, reason)) {
      error = "cannot read the key script file " + *options.keysFile + ": " + reason;
      return std::nullopt;
    }
    text = KeyScriptFromFileText(text);
  }
  std::string parseError;
  auto script = ParseKeyScript(text, parseError);
  if (!script) error = "key script: " + parseError;
  return script;
}

void WriteScreenshot(const Surface& screen, const std::string& path, std::ostream& err) {
  std::string error;
  if (!WritePng(screen, path, error)) {
    err << "tamrix: screenshot " << path << " not written: " << error << "\n";
  }
}

// The simulator's options, for --simulate and for R in the window.
SimulatorSettings SimulatorSettingsOf(const Options& options) {
  SimulatorSettings settings;
  if (options.simulator) settings.program = *options.simulator;
  if (options.xtalHz) settings.xtalHz = *options.xtalHz;
  if (options.watchdogSeconds) settings.watchdogSeconds = *options.watchdogSeconds;
  return settings;
}

// Everything from the initial values to the end of the view loop.
void RunSession(Context& ctx, const CommandLine& commandLine) {
  InitGlobals(ctx, commandLine);
  DrawScreenFrame(ctx);
  DrawDiagramBackground(ctx);
  if (!commandLine.fileName.empty()) {
    ctx.g.FileNamedOnCommandLine = true;
    ctx.g.FileName = commandLine.fileName.substr(0, FileNameLength);
    SplitFileName(ctx.g);
    // The reader reports its own errors. But a load that the heap cut
    // short keeps what it read and says nothing of its own: without its
    // code the data would look complete. So does one that the machine's
    // memory cut short.
    MessageCode loaded = Msg::NoMemoryData;
    try {
      loaded = LoadFile(ctx);
    } catch (const std::bad_alloc&) {
    }
    static_cast<void>(RefreshDiagram(ctx, true));
    if (loaded == Msg::NoMemoryPort || loaded == Msg::NoMemoryData) {
      ShowMessage(ctx, ctx.g.Messages[loaded]);
    }
    ShowFileName(ctx, ctx.g.FileName);
  }
  ViewLoop(ctx);
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  if (!ParseOptions(args, options, error)) return UsageError(err, error);
  if (options.help) {
    out << UsageText();
    return 0;
  }
  if (options.version) {
    out << VersionText << "\n";
    return 0;
  }
  // Without --heap the heap is a share of what the machine and the
  // process's limits allow, so that a large file loads where it fits.
  const std::uint64_t heapBytes =
      options.heapBytes ? *options.heapBytes : HeapShare(ProcessMemoryLimits());
  if (options.compare) {
    CompareRequest request{options.compareA, options.compareB,    options.run,   options.runB,
                           options.maps,     options.toleranceUs, options.ports, options.maxDiffs};
    Heap heap(heapBytes);
    DeviceMap devices = DefaultDevices();
    for (const auto& [name, path] : options.devices) devices[name] = path;
    std::unique_ptr<FileSystem> files = MakeHostFileSystem(devices);
    return RunComparison(request, *files, heap, out, err);
  }
  if (options.simulate) {
    SimulateRequest request{options.simulateFirmware,
                            options.simulateInput,
                            options.simulateOutput,
                            options.run,
                            options.maps,
                            options.endUs,
                            SimulatorSettingsOf(options),
                            StandardErrorIsTerminal()};
    Heap heap(heapBytes);
    DeviceMap devices = DefaultDevices();
    for (const auto& [name, path] : options.devices) devices[name] = path;
    std::unique_ptr<FileSystem> files = MakeHostFileSystem(devices);
    std::unique_ptr<ProcessHost> processes = MakeHostProcessHost();
    // Ctrl-C or a TERM ends the simulator and leaves nothing behind.
    InstallCloseSignalHandlers();
    return RunSimulateCommand(request, *files, *processes, heap, err, &CloseSignalPending);
  }
  if (options.convert) {
    ConvertRequest request{options.convertInput, options.convertOutput, options.run,
                           options.maps,         !options.noRemarks,    options.vcdScalars};
    Heap heap(heapBytes);
    DeviceMap devices = DefaultDevices();
    for (const auto& [name, path] : options.devices) devices[name] = path;
    std::unique_ptr<FileSystem> files = MakeHostFileSystem(devices);
    return RunConversion(request, *files, heap, err);
  }
  std::optional<KeyScript> script;
  if (options.headless) {
    script = LoadKeyScript(options, error);
    if (!script) return UsageError(err, error);
  }
  const CommandLine commandLine = ParseProgramArguments(options.arguments);

  Surface screen;
  Heap heap(heapBytes);
  DeviceMap devices = DefaultDevices();
  for (const auto& [name, path] : options.devices) devices[name] = path;
  std::unique_ptr<FileSystem> files = MakeHostFileSystem(devices);

  std::unique_ptr<ScriptKeyboard> scriptKeyboard;
  std::unique_ptr<HeadlessDisplay> headlessDisplay;
  std::unique_ptr<SdlConsole> console;
  Keyboard* keyboard = nullptr;
  Display* display = nullptr;

  if (options.headless) {
    scriptKeyboard = std::make_unique<ScriptKeyboard>(
        std::move(*script), [&](const std::string& path) { WriteScreenshot(screen, path, err); });
    headlessDisplay = std::make_unique<HeadlessDisplay>();
    keyboard = scriptKeyboard.get();
    display = headlessDisplay.get();
  } else {
    console = std::make_unique<SdlConsole>(screen);
    if (!console->OpenWindow(error)) {
      out << NoAdapterText << "\n";
      err << "tamrix: no window: " << error << "\n";
      // A run that showed nothing must not look like a success to a script.
      return ExitNoDisplay;
    }
    console->SetIcon(WindowIcon(), DefaultPalette);
    keyboard = console.get();
    display = console.get();
  }

  if (!GlyphTableUsable(Cp437Glyphs(), error)) {
    out << FontErrorText << error << "\n";
    return 1;
  }

  if (console && !console->StartGraphics(error)) {
    console->Close();
    out << GraphicsErrorText << GraphicsInitFailed << "\n";
    err << "tamrix: " << error << "\n";
    return 0;
  }

  // The screen is up: from here a signal is a close request, not an end.
  InstallCloseSignalHandlers();
  // The context is not torn down when the run ends: the process ends right
  // after, and the system takes back the memory of tens of millions of
  // events at once, where freeing them piece by piece would only take time.
  static Context* finished = nullptr;
  finished = new Context(Platform{screen, *keyboard, *display, *files, heap});
  Context& ctx = *finished;
  std::unique_ptr<ProcessHost> processes = MakeHostProcessHost();
  ctx.processes = processes.get();
  ctx.simulator = SimulatorSettingsOf(options);
  int exitCode = 0;
  try {
    RunSession(ctx, commandLine);
  } catch (const ScriptExhausted&) {
    // The script ran out: the run ends here, nothing is asked or saved.
  } catch (const std::exception& failure) {
    err << "tamrix: internal error: " << failure.what() << "\n";
    exitCode = ExitInternalError;
  }
  if (!options.screenshot.empty()) WriteScreenshot(screen, options.screenshot, err);
  RestorePalette(ctx);
  if (console) console->Close();
  return exitCode;
}

}  // namespace tamrix
