// The keyboard as the program reads it: character codes of the PC keyboard,
// 0 announcing an extended key whose code the next read delivers.
#pragma once

#include <optional>
#include <stdexcept>

namespace tamrix {

// Returned by a read instead of a key when the user asked to close the
// program (window closed, SIGINT, SIGTERM). Command loops take it as Q,
// dialogs as Esc, so that unsaved data is still asked about.
inline constexpr int KeyCloseRequest = -2;
// PollKey: nothing waits.
inline constexpr int KeyNone = -1;
// Returned by a read instead of a key when the mouse was used; TakeMouse
// tells what it did.
inline constexpr int KeyMouse = -3;

// One use of the mouse, in screen pixels: a click of the left button, or
// one notch of the wheel (up: turned away from the user), with or without
// Ctrl held.
struct MouseAction {
  enum class Kind { Click, Wheel };
  Kind kind = Kind::Click;
  int x = 0;
  int y = 0;
  bool up = false;    // Wheel
  bool ctrl = false;  // Wheel
};

// Character codes of keys the commands and dialogs read.
inline constexpr int KeyBackspace = 8;
inline constexpr int KeyTab = 9;
inline constexpr int KeyEnter = 13;
inline constexpr int KeyCtrlY = 25;
inline constexpr int KeyEsc = 27;

// Extended key codes of the PC keyboard.
namespace ExtendedKey {
inline constexpr int ShiftTab = 15;
inline constexpr int F1 = 59;  // F1..F10 are 59..68
inline constexpr int Home = 71;
inline constexpr int Up = 72;
inline constexpr int PgUp = 73;
inline constexpr int Left = 75;
inline constexpr int Right = 77;
inline constexpr int End = 79;
inline constexpr int Down = 80;
inline constexpr int PgDn = 81;
inline constexpr int Ins = 82;
inline constexpr int Del = 83;
inline constexpr int CtrlLeft = 115;
inline constexpr int CtrlRight = 116;
inline constexpr int CtrlEnd = 117;
inline constexpr int CtrlPgDn = 118;
inline constexpr int CtrlHome = 119;
inline constexpr int CtrlPgUp = 132;
}  // namespace ExtendedKey

// Thrown by a headless keyboard when a read that waits finds the key script
// exhausted: the run ends at once, nothing is asked and nothing saved.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Discards the keys typed ahead, waits for one key and returns its
  // character code 0..255 (0: an extended key follows), or KeyCloseRequest.
  virtual int ReadKey() = 0;
  // The next byte without discarding anything: the code of an extended key.
  virtual int ReadNext() = 0;
  // A waiting key without waiting, or KeyNone.
  virtual int PollKey() = 0;
  // Whether the user asked to close the program, for long work that heeds
  // nothing else (a load). May take a key typed ahead, which the next
  // waiting read would discard anyway.
  virtual bool ClosePending() { return PollKey() == KeyCloseRequest; }
  // The mouse action that the last read returned as KeyMouse.
  virtual MouseAction TakeMouse() { return {}; }
};

// One whole key: an ordinary character, or an extended code.
struct Key {
  bool extended = false;
  int code = 0;
  bool close = false;                // the user asked to close the program
  std::optional<MouseAction> mouse;  // a mouse action instead of a key
};

// Reads one key after discarding type-ahead, with the extended code of an
// extended key. Only the command loops take mouse actions; for every other
// reader (the dialogs) they pass unseen.
inline Key ReadWholeKey(Keyboard& keyboard, bool takeMouse = false) {
  Key key;
  int c = keyboard.ReadKey();
  while (c == KeyMouse) {
    const MouseAction action = keyboard.TakeMouse();
    if (takeMouse) {
      key.mouse = action;
      return key;
    }
    c = keyboard.ReadNext();
  }
  if (c == KeyCloseRequest) {
    key.close = true;
    return key;
  }
  if (c == 0) {
    key.extended = true;
    c = keyboard.ReadNext();
    if (c == KeyCloseRequest) {
      key.close = true;
      return key;
    }
  }
  key.code = c;
  return key;
}

}  // namespace tamrix
