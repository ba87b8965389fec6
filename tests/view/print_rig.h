// For the print tests: a file system whose printer status, byte outputs and
// write failures the test controls; a keyboard that keeps the screen at the
// first poll after each waiting read (the moment the picture is read for
// printing); a program context over both with a small store on the screen;
// and the printed byte stream decoded back into dots.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/startup.h"
#include "display/diagram.h"
#include "display/screen_frame.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/surface.h"
#include "support/test_context.h"
#include "view/print_strip.h"
#include "view/view_loop.h"
#include "widgets/screen_rig.h"

namespace tamrix::testing {

// The host file system, but the printer reports `ready`, and the byte
// outputs fail at the write numbered `failWrite` (1 = the first) or on
// closing when told.
class PrinterFiles : public FileSystem {
 public:
  explicit PrinterFiles(DeviceMap devices = DefaultDevices())
      : inner_(MakeHostFileSystem(std::move(devices))) {}

  std::unique_ptr<TextInput> OpenText(std::string_view name) override {
    return inner_->OpenText(name);
  }
  std::unique_ptr<TextOutput> CreateText(std::string_view name) override {
    return inner_->CreateText(name);
  }
  std::unique_ptr<ByteOutput> CreateBytes(std::string_view name) override {
    opened.emplace_back(name);
    auto out = inner_->CreateBytes(name);
    if (!out) return nullptr;
    return std::make_unique<Output>(*this, std::move(out));
  }
  bool FileExists(std::string_view name) override { return inner_->FileExists(name); }
  int FindFiles(std::string_view pattern, std::vector<std::string>& names) override {
    return inner_->FindFiles(pattern, names);
  }
  bool IsDevice(std::string_view name) override { return inner_->IsDevice(name); }
  bool PrinterReady() override {
    ++statusQueries;
    return ready;
  }

  bool ready = true;
  int statusQueries = 0;
  std::vector<std::string> opened;  // the names CreateBytes was asked for
  int failWrite = 0;
  bool failClose = false;
  int writes = 0;
  std::function<void(int)> beforeWrite;  // with the write's number

 private:
  class Output : public ByteOutput {
   public:
    Output(PrinterFiles& files, std::unique_ptr<ByteOutput> inner)
        : files_(files), inner_(std::move(inner)) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
      const int number = ++files_.writes;
      if (files_.beforeWrite) files_.beforeWrite(number);
      if (number == files_.failWrite) return false;
      return inner_->Write(data, size);
    }
    bool Close() override { return inner_->Close() && !files_.failClose; }

   private:
    PrinterFiles& files_;
    std::unique_ptr<ByteOutput> inner_;
  };

  std::unique_ptr<FileSystem> inner_;
};

// Script keys; the screen is kept at every waiting read and, in
// `pollShots`, at the first poll after one.
class PrintKeyboard : public SnapshotKeyboard {
 public:
  PrintKeyboard(std::string_view keys, const Surface& screen)
      : SnapshotKeyboard(keys, screen), screen_(screen) {}
  int ReadKey() override {
    polled_ = false;
    return SnapshotKeyboard::ReadKey();
  }
  int PollKey() override {
    if (!polled_) pollShots.push_back(ScreenPixels(screen_));
    polled_ = true;
    return SnapshotKeyboard::PollKey();
  }

  std::vector<Pixels> pollShots;

 private:
  const Surface& screen_;
  bool polled_ = false;
};

// A display that counts the frames shown; `due` says whether one is due.
class CountingDisplay : public Display {
 public:
  void Present(const Surface&) override { ++presents; }
  bool FrameDue() override { return due; }
  void SetTitle(std::string_view) override {}
  void Delay(int) override {}
  bool due = false;
  int presents = 0;
};

// Ports 00 and 01 with a few changes, drawn as after a load, the cursor at
// 500 us.
struct PrintRig {
  explicit PrintRig(std::string_view keys, DeviceMap devices = DefaultDevices())
      : keyboard(keys, screen),
        files(std::move(devices)),
        ctx(Platform{screen, keyboard, display, files, heap}) {
    InitGlobals(ctx, CommandLine{});
    DrawScreenFrame(ctx);
    DrawDiagramBackground(ctx);
    for (const char* port : {"00", "01"}) ctx.store.AddPort(port);
    const std::uint8_t values[] = {0x0F, 0xA5, 0x3C, 0xFF, 0x00, 0x81};
    for (int i = 0; i < 6; ++i) {
      const char* port = i % 2 ? "01" : "00";
      ctx.store.FindPort(port);
      ctx.store.InsertEvent(port, 1000 * (i + 1), values[i], i == 2 ? "MID" : NoRemarkMark);
    }
    ctx.g.MaxTime = 6000;
    // A step without events: the message line shows codes, not a remark.
    ctx.g.CursorTime = 500;
    ctx.store.FirstPort();
    ctx.store.FirstEvent();
    RefreshDiagram(ctx, true);
  }

  // The loop over the keys; true when it ended by itself.
  bool Run() {
    try {
      ViewLoop(ctx);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  Surface screen;
  PrintKeyboard keyboard;
  CountingDisplay display;
  PrinterFiles files;
  Heap heap;
  Context ctx;
};

// The print stream taken apart: the dots of the screen it shows (1 where a
// dot is printed), how many whole lines it has, and what is wrong with it.
struct DecodedPrint {
  Pixels dots = Pixels(static_cast<std::size_t>(ScreenWidth * ScreenHeight), 0);
  int lines = 0;
  bool formFeed = false;
  std::string error;  // empty: the stream is what a printer expects so far
};

inline DecodedPrint DecodePrint(const std::string& bytes) {
  DecodedPrint d;
  const std::string setUp = {'\x18', '\x1B', '@', '\x1B', 'A', '\x08', '\x1B', '2'};
  if (bytes.compare(0, setUp.size(), setUp) != 0) {
    d.error = "no set-up";
    return d;
  }
  std::size_t at = setUp.size();
  const std::string header = std::string(6, ' ') + "\x1BK" + '\x5E' + '\x01';
  for (int line = PrintLines; line >= 1 && at < bytes.size(); --line) {
    if (bytes.compare(at, header.size(), header) != 0) {
      d.error = "no header on line " + std::to_string(line);
      return d;
    }
    at += header.size();
    if (bytes.size() < at + PrintColumns) {
      d.error = "short line " + std::to_string(line);
      return d;
    }
    for (int y = 0; y < PrintColumns; ++y) {
      const auto byte = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(y)]);
      for (int k = 0; k < 8; ++k) {
        d.dots[static_cast<std::size_t>(y * ScreenWidth + 8 * line - 8 + k)] = (byte >> k) & 1;
      }
    }
    at += PrintColumns;
    if (at == bytes.size()) return d;  // stopped after the columns
    if (bytes.compare(at, 2, "\r\n") != 0) {
      d.error = "no CR LF after line " + std::to_string(line);
      return d;
    }
    at += 2;
    ++d.lines;
  }
  if (at < bytes.size()) {
    d.formFeed = bytes.substr(at) == "\x0C";
    if (!d.formFeed) d.error = "trailing bytes";
  }
  return d;
}

// What the printer should make of a screen: a dot for every pixel whose
// colour prints.
inline Pixels PrintedDots(const Pixels& screen) {
  Pixels dots(screen.size());
  for (std::size_t i = 0; i < screen.size(); ++i) dots[i] = PrintDotTable[screen[i] & 0x0F];
  return dots;
}

inline constexpr std::string_view PrintingText = "Printing ...,    press Esc to terminate";
inline constexpr std::size_t WholePrint = 28969;

}  // namespace tamrix::testing
