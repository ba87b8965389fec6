// P: the screen of a loaded file printed into a disk file (buffered, 28,969
// bytes a print) and into a device that takes everything at once
// (/dev/null, one write per printed line), so the command's own cost
// shows apart from the file system.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "../tools/gen_hs/bench_files.h"
#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "platform/key_script.h"
#include "view/print_image.h"

namespace tamrix {
namespace {

constexpr std::uintmax_t PrintBytes = 28969;

// A context whose LPT2 is /dev/null, with a small store drawn on the screen
// and a key script that confirms the proposed output name.
struct PrintProgram {
  PrintProgram()
      : files(MakeHostFileSystem({{"LPT2", "/dev/null"}})),
        ctx(Platform{screen, keyboard, display, *files, heap}) {
    InitGlobals(ctx, CommandLine{});
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
    for (const char* port : {"00", "03"}) ctx.store.AddPort(port);
    for (std::int32_t t = 1; t < 12000; t += 37) {
      ctx.store.FindPort(t % 2 ? "00" : "03");
      ctx.store.InsertEvent(t % 2 ? "00" : "03", t, static_cast<std::uint8_t>(t * 7), "\x18");
    }
    ctx.g.MaxTime = 12000;
    ctx.store.FirstPort();
    ctx.store.FirstEvent();
    RefreshDiagram(ctx, true);
  }

  MessageCode Print(const std::string& device) {
    ctx.g.PrintDevice = device;
    keyboard.Set({"{Enter}"});
    return PrintImage(ctx);
  }

  // Keys set anew for every print.
  class Keys : public Keyboard {
   public:
    void Set(std::string_view text) {
      std::string error;
      inner_ = std::make_unique<ScriptKeyboard>(ParseKeyScript(text, error).value_or(KeyScript{}));
    }
    int ReadKey() override { return inner_->ReadKey(); }
    int ReadNext() override { return inner_->ReadNext(); }
    int PollKey() override { return inner_->PollKey(); }

   private:
    std::unique_ptr<ScriptKeyboard> inner_ = std::make_unique<ScriptKeyboard>(KeyScript{});
  };

  Surface screen;
  Keys keyboard;
  HeadlessDisplay display;
  std::unique_ptr<FileSystem> files;
  Heap heap;
  Context ctx;
};

void BM_PrintIntoFile(benchmark::State& state) {
  PrintProgram p;
  const std::string path = (bench::Files().Dir() / "IMAGE.PRN").string();
  MessageCode code = Msg::Ok;
  for (auto _ : state) code = p.Print(path);
  std::error_code error;
  if (code != Msg::Ok || std::filesystem::file_size(path, error) != PrintBytes) {
    state.SkipWithError("the print did not write the whole image");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PrintBytes));
}
BENCHMARK(BM_PrintIntoFile)->Unit(benchmark::kMicrosecond);

void BM_PrintToDevice(benchmark::State& state) {
  PrintProgram p;
  MessageCode code = Msg::Ok;
  for (auto _ : state) code = p.Print("LPT2");
  if (code != Msg::Ok) state.SkipWithError("the print failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(PrintBytes));
}
BENCHMARK(BM_PrintToDevice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamrix
