#include "platform/headless.h"

#include <utility>

#include "platform/close_request.h"

namespace tamrix {

ScriptKeyboard::ScriptKeyboard(KeyScript script, std::function<void(const std::string&)> shot)
    : script_(std::move(script)), shot_(std::move(shot)) {}

void ScriptKeyboard::RunShots() {
  while (next_ < script_.items.size() && script_.items[next_].kind == ScriptItem::Kind::Shot) {
    if (shot_) shot_(script_.items[next_].path);
    ++next_;
  }
}

int ScriptKeyboard::Deliver(const ScriptItem& item) {
  if (item.kind == ScriptItem::Kind::Mouse) {
    mouse_ = item.mouse;
    return KeyMouse;
  }
  if (item.extended) {
    pendingExtended_ = item.code;
    return 0;
  }
  return item.code;
}

int ScriptKeyboard::ReadKey() {
  // The second byte of an extended key nobody read is type-ahead too.
  pendingExtended_ = -1;
  // Both the flag and the signal are taken, so that one request of each
  // kind is not answered twice.
  const bool signalled = TakeCloseSignal();
  if (closeRequested_ || signalled) {
    closeRequested_ = false;
    return KeyCloseRequest;
  }
  for (;;) {
    RunShots();
    if (next_ >= script_.items.size()) throw ScriptExhausted();
    if (!script_.items[next_].ahead) break;
    ++next_;
  }
  return Deliver(script_.items[next_++]);
}

int ScriptKeyboard::ReadNext() {
  if (pendingExtended_ >= 0) {
    const int code = pendingExtended_;
    pendingExtended_ = -1;
    return code;
  }
  const bool signalled = TakeCloseSignal();
  if (closeRequested_ || signalled) {
    closeRequested_ = false;
    return KeyCloseRequest;
  }
  RunShots();
  if (next_ >= script_.items.size()) throw ScriptExhausted();
  return Deliver(script_.items[next_++]);
}

bool ScriptKeyboard::ClosePending() { return closeRequested_ || CloseSignalPending(); }

int ScriptKeyboard::PollKey() {
  // A close request is reported but left for the next waiting read, so that
  // a loop that polls (printing) stops and the program still closes.
  if (closeRequested_ || CloseSignalPending()) return KeyCloseRequest;
  if (pendingExtended_ >= 0) {
    const int code = pendingExtended_;
    pendingExtended_ = -1;
    return code;
  }
  // A loop that polls (printing) shows the screen it works on: the shots
  // that stand next are taken then.
  RunShots();
  if (next_ < script_.items.size() && script_.items[next_].kind != ScriptItem::Kind::Shot &&
      script_.items[next_].ahead) {
    return Deliver(script_.items[next_++]);
  }
  return KeyNone;
}

bool ScriptKeyboard::Exhausted() const {
  if (pendingExtended_ >= 0) return false;
  for (std::size_t i = next_; i < script_.items.size(); ++i) {
    if (script_.items[i].kind != ScriptItem::Kind::Shot) return false;
  }
  return true;
}

}  // namespace tamrix
