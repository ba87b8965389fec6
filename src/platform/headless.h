// The headless platform: keys from a key script, no window.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/display.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"

namespace tamrix {

// Keys come from the script. A read that waits takes the next unmarked key
// (dropping keys marked as typed ahead first); a poll returns only keys
// typed ahead. When the script is exhausted a waiting read throws
// ScriptExhausted. "{Shot PATH}" items call `shot` with the path when a read
// or a poll reaches them.
class ScriptKeyboard : public Keyboard {
 public:
  explicit ScriptKeyboard(KeyScript script, std::function<void(const std::string&)> shot = nullptr);
  int ReadKey() override;
  int ReadNext() override;
  int PollKey() override;
  // Takes neither keys nor shots: a script's shot after the key that starts
  // long work shows the screen once the work is done, however long it took.
  bool ClosePending() override;
  MouseAction TakeMouse() override { return mouse_; }
  // Asks for a close, as a closed window or a signal would.
  void RequestClose() { closeRequested_ = true; }
  bool Exhausted() const;

 private:
  void RunShots();
  // The byte that stands for an item: its code, 0 before an extended code,
  // or KeyMouse.
  int Deliver(const ScriptItem& item);
  KeyScript script_;
  std::size_t next_ = 0;
  int pendingExtended_ = -1;
  bool closeRequested_ = false;
  MouseAction mouse_;
  std::function<void(const std::string&)> shot_;
};

// Shows nothing, but keeps the display's pace by the clock, so that long
// work looks at close requests as often as it does in a window.
class HeadlessDisplay : public Display {
 public:
  void Present(const Surface&) override { lastFrame_ = std::chrono::steady_clock::now(); }
  bool FrameDue() override {
    return std::chrono::steady_clock::now() - lastFrame_ >=
           std::chrono::milliseconds(FrameIntervalMs);
  }
  void SetTitle(std::string_view fileName) override { title_ = fileName; }
  void Delay(int) override {}
  const std::string& Title() const { return title_; }

 private:
  std::string title_;
  std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
};

}  // namespace tamrix
