// The program context of the tests: over the headless platform, configured
// per test, with the one keyboard of the tests. It needs the core and the
// platform alone; test_rig.h adds the screen and the view loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/startup.h"
#include "core/tables.h"
#include "platform/file_system.h"
#include "platform/headless.h"
#include "platform/heap.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "support/screen_pixels.h"

namespace tamrix::testing {

inline KeyScript ScriptOrThrow(std::string_view keys) {
  std::string error;
  auto script = ParseKeyScript(keys, error);
  if (!script) throw std::invalid_argument("bad key script: " + error);
  return *script;
}

// A script of one extended key of any code, also of codes no key name has.
inline KeyScript ExtendedKeyScript(int code) {
  ScriptItem item;
  item.extended = true;
  item.code = code;
  return KeyScript{{item}};
}

// The keys of a key script as the headless program reads them, and what
// tests need besides: a copy of the screen at every waiting read and at the
// first poll after one (when `keepShots` is set; a poll is where a print
// reads the screen), a look at the program before every waiting read
// (`onRead`), the number of those reads, a key typed for ever once the
// script is exhausted (`fallback`), and new keys between runs.
class SnapshotKeyboard : public Keyboard {
 public:
  SnapshotKeyboard(KeyScript script, const Surface& screen)
      : inner_(std::make_unique<ScriptKeyboard>(std::move(script))), screen_(screen) {}

  int ReadKey() override {
    if (onRead) onRead();
    ++reads;
    if (keepShots) shots.push_back(ScreenPixels(screen_));
    polled_ = false;
    return OrFallback([&] { return inner_->ReadKey(); });
  }
  int ReadNext() override {
    return OrFallback([&] { return inner_->ReadNext(); });
  }
  int PollKey() override {
    if (keepShots && !polled_) pollShots.push_back(ScreenPixels(screen_));
    polled_ = true;
    return inner_->PollKey();
  }
  bool ClosePending() override { return inner_->ClosePending(); }

  void SetKeys(std::string_view keys) { SetScript(ScriptOrThrow(keys)); }
  void SetScript(KeyScript script) { inner_ = std::make_unique<ScriptKeyboard>(std::move(script)); }
  // The next waiting read answers that the user asked to close the program.
  void RequestClose() { inner_->RequestClose(); }
  bool Exhausted() const { return inner_->Exhausted(); }

  bool keepShots = false;
  std::vector<Pixels> shots;      // the screen at each waiting read
  std::vector<Pixels> pollShots;  // at the first poll after a waiting read
  std::function<void()> onRead;
  int reads = 0;
  int fallback = KeyNone;  // KeyNone: an exhausted script ends the run

 private:
  template <typename Read>
  int OrFallback(Read read) {
    try {
      return read();
    } catch (const ScriptExhausted&) {
      if (fallback == KeyNone) throw;
      return fallback;
    }
  }

  std::unique_ptr<ScriptKeyboard> inner_;
  const Surface& screen_;
  bool polled_ = false;
};

// Passes everything to another file system; tests override what they
// want to see differently.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<TextInput> OpenText(std::string_view name) override {
    return inner_.OpenText(name);
  }
  std::unique_ptr<TextOutput> CreateText(std::string_view name) override {
    return inner_.CreateText(name);
  }
  std::unique_ptr<ByteOutput> CreateBytes(std::string_view name) override {
    return inner_.CreateBytes(name);
  }
  bool FileExists(std::string_view name) override { return inner_.FileExists(name); }
  int FindFiles(std::string_view pattern, std::vector<std::string>& names) override {
    return inner_.FindFiles(pattern, names);
  }
  std::optional<std::string> DeviceOf(std::string_view name) override {
    return inner_.DeviceOf(name);
  }
  bool PrinterReady() override { return inner_.PrinterReady(); }

 protected:
  FileSystem& inner_;
};

// Passes everything to another file system, but the outputs it makes fail
// as told (a full disk, a device that goes away), and the printer reports
// the status it is given.
class FailingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<TextOutput> CreateText(std::string_view name) override {
    if (failCreate) return nullptr;
    auto output = inner_.CreateText(name);
    if (!output) return nullptr;
    return std::make_unique<Failing>(std::move(output), failAtLine, failCommit);
  }
  std::unique_ptr<ByteOutput> CreateBytes(std::string_view name) override {
    bytesOpened.emplace_back(name);
    auto output = inner_.CreateBytes(name);
    if (!output) return nullptr;
    return std::make_unique<FailingBytes>(*this, std::move(output));
  }
  bool PrinterReady() override {
    ++statusQueries;
    return printerReady && inner_.PrinterReady();
  }

  bool failCreate = false;
  int failAtLine = 0;  // 0: no line fails
  bool failCommit = false;
  // Byte outputs: the names asked for, the writes made so far (counted over
  // all outputs), the write that fails (1 = the first; 0: none), a failing
  // close, and a look before every write with its number.
  std::vector<std::string> bytesOpened;
  int bytesWritten = 0;
  int failAtWrite = 0;
  bool failClose = false;
  std::function<void(int)> beforeWrite;
  bool printerReady = true;
  int statusQueries = 0;

 private:
  class Failing : public TextOutput {
   public:
    Failing(std::unique_ptr<TextOutput> inner, int failAtLine, bool failCommit)
        : inner_(std::move(inner)), failAtLine_(failAtLine), failCommit_(failCommit) {}
    bool WriteLine(std::string_view line) override {
      if (failAtLine_ > 0 && ++written_ == failAtLine_) return false;
      return inner_->WriteLine(line);
    }
    bool Commit() override { return !failCommit_ && inner_->Commit(); }

   private:
    std::unique_ptr<TextOutput> inner_;
    int failAtLine_;
    bool failCommit_;
    int written_ = 0;
  };
  class FailingBytes : public ByteOutput {
   public:
    FailingBytes(FailingFileSystem& files, std::unique_ptr<ByteOutput> inner)
        : files_(files), inner_(std::move(inner)) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
      const int number = ++files_.bytesWritten;
      if (files_.beforeWrite) files_.beforeWrite(number);
      return number != files_.failAtWrite && inner_->Write(data, size);
    }
    bool Close() override { return inner_->Close() && !files_.failClose; }

   private:
    FailingFileSystem& files_;
    std::unique_ptr<ByteOutput> inner_;
  };
};

// Adds an event of `port` (created when new) at its place in time order.
inline void Append(Store& store, std::string_view port, std::int32_t time, std::uint8_t value,
                   std::string_view remark = "\x18") {
  store.AddPort(port);
  store.InsertEvent(port, time, value, remark);
}

struct RigOptions {
  std::uint64_t heapSize = DefaultHeapSize;
  DeviceMap devices = DefaultDevices();
  bool failingFiles = false;  // the context's files go through `failing`
  bool keepShots = false;     // the keyboard keeps the screen at each read
  int fallbackKey = KeyNone;  // typed for ever once the keys run out
  // Every global at its initial value and the screen drawn as at start-up
  // (frame and empty diagram); otherwise a blank screen and default values.
  bool startScreen = false;
  Display* display = nullptr;  // another display than the headless one
};

class ContextRig {
 public:
  explicit ContextRig(std::string_view keys = "", RigOptions options = {})
      : keyboard(ScriptOrThrow(keys), screen),
        files(MakeHostFileSystem(std::move(options.devices))),
        failing(*files),
        heap(options.heapSize),
        ctx(Platform{screen, keyboard, options.display ? *options.display : display,
                     options.failingFiles ? static_cast<FileSystem&>(failing) : *files, heap}),
        g(ctx.g) {
    keyboard.keepShots = options.keepShots;
    keyboard.fallback = options.fallbackKey;
    FillMessageTable(g.Messages);
  }
  ContextRig(const ContextRig&) = delete;
  ContextRig& operator=(const ContextRig&) = delete;

  void Port(std::string_view name) { ctx.store.AddPort(name); }

  // An event of an existing port; MaxTime follows the latest event.
  void Event(std::string_view port, std::int32_t time, std::uint8_t value,
             std::string_view remark = NoRemarkMark) {
    ctx.store.FindPort(port);
    ctx.store.InsertEvent(port, time, value, remark);
    if (time > g.MaxTime) g.MaxTime = time;
  }

  Pixels Screen() const { return ScreenPixels(screen); }

  Surface screen;
  SnapshotKeyboard keyboard;
  HeadlessDisplay display;            // unless the options name another
  std::unique_ptr<FileSystem> files;  // the host's
  FailingFileSystem failing;
  Heap heap;
  Context ctx;
  GlobalState& g;
};

}  // namespace tamrix::testing
