// The headless platform: keys from a key script, no window.
#pragma once

#include <functional>
#include <string>

#include "platform/display.h"
#include "platform/key_script.h"
#include "platform/keyboard.h"

namespace tamrix {

// Keys come from the script. A read that waits takes the next unmarked key
// (dropping keys marked as typed ahead first); a poll returns only keys
// typed ahead. When the script is exhausted a waiting read throws
// ScriptExhausted. "{Shot PATH}" items call `shot` with the path.
class ScriptKeyboard : public Keyboard {
 public:
  explicit ScriptKeyboard(KeyScript script, std::function<void(const std::string&)> shot = nullptr);
  int ReadKey() override;
  int ReadNext() override;
  int PollKey() override;
  // Asks for a close, as a closed window or a signal would.
  void RequestClose() { closeRequested_ = true; }
  bool Exhausted() const;

 private:
  void RunShots();
  KeyScript script_;
  std::size_t next_ = 0;
  int pendingExtended_ = -1;
  bool closeRequested_ = false;
  std::function<void(const std::string&)> shot_;
};

class HeadlessDisplay : public Display {
 public:
  void Present(const Surface&) override {}
  bool FrameDue() override { return false; }
  void SetTitle(std::string_view fileName) override { title_ = fileName; }
  void Delay(int) override {}
  const std::string& Title() const { return title_; }

 private:
  std::string title_;
};

}  // namespace tamrix
