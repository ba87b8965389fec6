/*
 * Shows the surface in an SDL window and turns SDL events into the byte stream that the Keyboard
 * interface promises. Events pass through HandleEvent into the queue `bytes_`, with mouse details
 * kept in step in `mice_`, and the read methods take them out again. Close requests travel apart
 * from the keys, as a flag and a process signal, so discarding type-ahead does not lose them.
 * OpenWindow has to succeed before StartGraphics, which makes the hidden window visible; Close
 * undoes both, however far they got.
 */
#include "platform/sdl_console.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/close_request.h"
#include "platform/sdl_library.h"
#include "platform/surface.h"

namespace tamrix {
namespace {

constexpr int InitialWindowWidth = 1280;
constexpr int InitialWindowHeight = 700;
constexpr std::uint64_t FrameInterval = FrameIntervalMs;
constexpr Uint32 WaitSlice = 50;  // how often a wait looks at the signal flag
// Longest sleep, in milliseconds, between two looks at the events during Delay.
constexpr int DelaySlice = 10;

// Unicode characters of code page 437 bytes 128..255.
constexpr std::array<std::uint16_t, 128> Cp437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The next code point of a UTF-8 text, advancing `p`; 0xFFFD for a broken
// sequence.
std::uint32_t NextCodePoint(const unsigned char*& p) {
  // The caller must not stand on the terminating zero, as the lead byte is consumed
  // unconditionally. The bytes C3 A9 give 3 << 6 | 0x29, which is 0xE9.
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra = 0;
  std::uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07u;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The offending byte is left unread, so a terminating zero in the middle of a sequence still
    // ends the caller's loop.
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    value = (value << 6) | (*p++ & 0x3Fu);
  }
  return value;
}

// The extended code of a navigation or function key, 0 for other keys.
int ExtendedCode(SDL_Keycode sym, bool ctrl) {
  switch (sym) {
    case SDLK_LEFT:
      return ctrl ? ExtendedKey::CtrlLeft : ExtendedKey::Left;
    case SDLK_RIGHT:
      return ctrl ? ExtendedKey::CtrlRight : ExtendedKey::Right;
    case SDLK_HOME:
      return ctrl ? ExtendedKey::CtrlHome : ExtendedKey::Home;
    case SDLK_END:
      return ctrl ? ExtendedKey::CtrlEnd : ExtendedKey::End;
    case SDLK_PAGEUP:
      return ctrl ? ExtendedKey::CtrlPgUp : ExtendedKey::PgUp;
    case SDLK_PAGEDOWN:
      return ctrl ? ExtendedKey::CtrlPgDn : ExtendedKey::PgDn;
    case SDLK_UP:
      return ExtendedKey::Up;
    case SDLK_DOWN:
      return ExtendedKey::Down;
    case SDLK_INSERT:
      return ExtendedKey::Ins;
    case SDLK_DELETE:
      return ExtendedKey::Del;
    default:
      break;
  }
  // F10 gives 59 + 9 = 68. Ctrl makes no difference for function keys, nor for Up, Down, Ins and
  // Del above.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return ExtendedKey::F1 + static_cast<int>(sym - SDLK_F1);
  return 0;
}

// With NumLock off the keypad keys are the navigation keys.
SDL_Keycode KeypadNavigation(SDL_Scancode scancode) {
  // Works on the scancode, which names the physical key. Keypad 5 has no navigation meaning here
  // and falls to SDLK_UNKNOWN, which makes the caller keep the original key.
  switch (scancode) {
    case SDL_SCANCODE_KP_1:
      return SDLK_END;
    case SDL_SCANCODE_KP_2:
      return SDLK_DOWN;
    case SDL_SCANCODE_KP_3:
      return SDLK_PAGEDOWN;
    case SDL_SCANCODE_KP_4:
      return SDLK_LEFT;
    case SDL_SCANCODE_KP_6:
      return SDLK_RIGHT;
    case SDL_SCANCODE_KP_7:
      return SDLK_HOME;
    case SDL_SCANCODE_KP_8:
      return SDLK_UP;
    case SDL_SCANCODE_KP_9:
      return SDLK_PAGEUP;
    case SDL_SCANCODE_KP_0:
      return SDLK_INSERT;
    case SDL_SCANCODE_KP_PERIOD:
      return SDLK_DELETE;
    default:
      return SDLK_UNKNOWN;
  }
}

}  // namespace

// ASCII maps to itself; the rest is searched in the table, where 0xE9 stands at index 2 and gives
// 130. Control characters, 127 and the 0xFFFD of a broken sequence give -1.
int Cp437FromUnicode(std::uint32_t codePoint) {
  if (codePoint >= 32 && codePoint <= 126) return static_cast<int>(codePoint);
  for (std::size_t i = 0; i < Cp437Upper.size(); ++i) {
    if (Cp437Upper[i] == codePoint) return static_cast<int>(128 + i);
  }
  return -1;
}

SdlConsole::SdlConsole(const Surface& surface) : surface_(surface) {
  const char* ready = std::getenv(ReadyFdVariable);
  if (ready == nullptr) return;
  const char* end = ready + std::strlen(ready);
  int fd = -1;
  const auto [rest, error] = std::from_chars(ready, end, fd);
  // The whole value must be a non-negative number: "7" is taken, while "7x", "-1" and an empty
  // text leave the member at its initial value.
  if (error == std::errc() && rest == end && fd >= 0) readyFd_ = fd;
}

SdlConsole::~SdlConsole() { Close(); }

bool SdlConsole::OpenWindow(std::string& error) {
  // A library that cannot be loaded is no display either.
  sdl_ = ProcessSdl(error);
  if (sdl_ == nullptr) return false;
  if (sdl_->Init(SDL_INIT_VIDEO) != 0) {
    error = sdl_->GetError();
    return false;
  }
  // Set before the checks below, so that their calls to Close also shut SDL down.
  sdlStarted_ = true;
  // Without any display SDL falls back to drivers that show nothing; a
  // window nobody can see would wait for keys for ever.
  const char* driverName = sdl_->GetCurrentVideoDriver();
  const std::string_view driver = driverName != nullptr ? driverName : "";
  if (driver == "offscreen" || driver == "dummy" || driver.empty()) {
    error = "no video display available (SDL video driver \"" + std::string(driver) + "\")";
    Close();
    return false;
  }
  // Created hidden; StartGraphics shows it once the renderer and texture exist.
  window_ = sdl_->CreateWindow("Tamrix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               InitialWindowWidth, InitialWindowHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = sdl_->GetError();
    Close();
    return false;
  }
  return true;
}

// A failure part-way keeps what was already created; Close, at the latest from the destructor,
// releases it.
bool SdlConsole::StartGraphics(std::string& error) {
  if (window_ == nullptr) {
    error = "the window is not open";
    return false;
  }
  // Selects nearest-pixel scaling. SDL applies the hint when a texture is created, so it has to be
  // set before CreateTexture below.
  sdl_->SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  renderer_ = sdl_->CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    error = sdl_->GetError();
    return false;
  }
  // Whole multiples of the screen only, centred on black borders, and
  // never smaller than the screen itself.
  if (sdl_->RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight) != 0 ||
      sdl_->RenderSetIntegerScale(renderer_, SDL_TRUE) != 0) {
    error = sdl_->GetError();
    return false;
  }
  sdl_->SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
  texture_ = sdl_->CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
  if (texture_ == nullptr) {
    error = sdl_->GetError();
    return false;
  }
  sdl_->ShowWindow(window_);
  // Printable characters arrive as SDL_TEXTINPUT events, which QueueText turns into bytes;
  // QueueKeyDown does not queue them.
  sdl_->StartTextInput();
  Present(surface_);
  return true;
}

void SdlConsole::SetIcon(const Image& icon, const std::array<std::uint8_t, 16>& palette) {
  if (window_ == nullptr || icon.width <= 0 || icon.height <= 0 ||
      icon.pixels.size() != static_cast<std::size_t>(icon.width) * icon.height) {
    return;
  }
  std::vector<Uint32> argb;
  argb.reserve(icon.pixels.size());
  for (const std::uint8_t index : icon.pixels) {
    // The top byte makes the pixel opaque, and the mask keeps the index inside the 16 palette
    // entries.
    argb.push_back(0xFF000000u | EgaColour(palette[index & 0x0Fu]));
  }
  // SDL copies the pixels into the window's own icon; the surface only
  // borrows them for the call.
  SDL_Surface* picture = sdl_->CreateRGBSurfaceWithFormatFrom(
      argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (picture == nullptr) return;  // a window without an icon still works
  sdl_->SetWindowIcon(window_, picture);
  sdl_->FreeSurface(picture);
}

// The texture belongs to the renderer and the renderer to the window, so they go in that order,
// before Quit. Clearing the pointers and the flag makes a second call harmless, as when the
// destructor follows a failed OpenWindow.
void SdlConsole::Close() {
  if (sdl_ == nullptr) return;
  if (texture_ != nullptr) sdl_->DestroyTexture(texture_);
  if (renderer_ != nullptr) sdl_->DestroyRenderer(renderer_);
  if (window_ != nullptr) sdl_->DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) sdl_->Quit();
  sdlStarted_ = false;
}

void SdlConsole::Present(const Surface& surface) {
  if (sdl_ == nullptr) return;
  // Noted even when there is nothing to draw on yet, so that FrameDue keeps its pace without a
  // renderer.
  lastPresent_ = sdl_->GetTicks64();
  if (renderer_ == nullptr || texture_ == nullptr) return;
  // The palette is looked up afresh for each frame, so a changed register shows without any pixel
  // being rewritten.
  std::array<Uint32, 16> colours{};
  for (int i = 0; i < 16; ++i) {
    colours[static_cast<std::size_t>(i)] = 0xFF000000u | EgaColour(surface.GetPalette(i));
  }
  void* target = nullptr;
  int pitch = 0;
  if (sdl_->LockTexture(texture_, nullptr, &target, &pitch) != 0) return;
  const std::uint8_t* source = surface.Pixels();
  for (int y = 0; y < ScreenHeight; ++y) {
    // The row start is computed from the pitch in bytes, because a locked texture may have rows
    // longer than the visible pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(target) + y * pitch);
    for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[*source++ & 0x0Fu];
  }
  sdl_->UnlockTexture(texture_);
  // Clearing in black paints the borders that whole-multiple scaling leaves around the picture.
  sdl_->SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  sdl_->RenderClear(renderer_);
  sdl_->RenderCopy(renderer_, texture_, nullptr, nullptr);
  sdl_->RenderPresent(renderer_);
}

bool SdlConsole::FrameDue() {
  return sdl_ != nullptr && sdl_->GetTicks64() - lastPresent_ >= FrameInterval;
}

void SdlConsole::SetTitle(std::string_view fileName) {
  if (window_ == nullptr) return;
  std::string title = "Tamrix";
  if (!fileName.empty()) title += " - " + std::string(fileName);
  sdl_->SetWindowTitle(window_, title.c_str());
}

// Keeps handling events while it waits, so the window is repainted and keys are queued rather than
// lost. A close request is noted but does not shorten the wait.
void SdlConsole::Delay(int milliseconds) {
  if (sdl_ == nullptr) return;
  const std::uint64_t end = sdl_->GetTicks64() + static_cast<std::uint64_t>(milliseconds);
  for (;;) {
    PumpEvents(false);
    const std::uint64_t now = sdl_->GetTicks64();
    if (now >= end) break;
    const std::uint64_t left = end - now;
    // The last slice is cut to what remains: with no time lost elsewhere, 25 ms are slept as 10,
    // 10 and 5.
    sdl_->Delay(static_cast<Uint32>(left < DelaySlice ? left : DelaySlice));
  }
}

// The pair matches how ReadWholeKey reads: 0 from ReadKey, then the code from ReadNext.
void SdlConsole::QueueExtended(int code) {
  bytes_.push_back(0);
  bytes_.push_back(code);
}

// Puts one KeyMouse mark in `bytes_` for one action in `mice_`. TakeByte relies on this pairing,
// so the two queues must be filled and cleared together.
void SdlConsole::QueueMouse(const MouseAction& action) {
  bytes_.push_back(KeyMouse);
  mice_.push_back(action);
}

// The caller must have checked that `bytes_` is not empty. Taking a KeyMouse mark also moves its
// action to `lastMouse_`.
int SdlConsole::TakeByte() {
  const int byte = bytes_.front();
  bytes_.pop_front();
  if (byte == KeyMouse) {
    lastMouse_ = mice_.front();
    mice_.pop_front();
  }
  return byte;
}

void SdlConsole::QueueText(const char* utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    const int byte = Cp437FromUnicode(NextCodePoint(p));
    // Characters that code page 437 lacks are dropped silently.
    if (byte >= 0) bytes_.push_back(byte);
  }
}

// SDL counts turns away from the user as positive, and a flipped direction reverses the sign. A
// value of -3 queues three separate notches with `up` false; 0 queues none.
void SdlConsole::QueueWheel(const SDL_Event& event) {
  int notches = event.wheel.y;
  if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  MouseAction notch;
  notch.kind = MouseAction::Kind::Wheel;
  notch.up = notches > 0;
  notch.ctrl = (sdl_->GetModState() & KMOD_CTRL) != 0;
  for (int n = 0; n < (notches < 0 ? -notches : notches); ++n) QueueMouse(notch);
}

void SdlConsole::ToggleFullScreen() {
  const bool full = (sdl_->GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  sdl_->SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Present(surface_);
}

// Queues the keys that produce no text; a key left unqueued here may still arrive as a character
// through SDL_TEXTINPUT.
void SdlConsole::QueueKeyDown(const SDL_Event& event) {
  const SDL_Keysym& key = event.key.keysym;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  SDL_Keycode sym = key.sym;
  // Needed because SDL reports the keypad's own key codes whatever the NumLock state.
  if ((key.mod & KMOD_NUM) == 0) {
    const SDL_Keycode navigation = KeypadNavigation(key.scancode);
    if (navigation != SDLK_UNKNOWN) sym = navigation;
  }
  // F11 and Alt+Enter belong to the window, not to the program.
  if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
    ToggleFullScreen();
    return;
  }
  switch (sym) {
    case SDLK_BACKSPACE:
      bytes_.push_back(KeyBackspace);
      return;
    case SDLK_TAB:
      if (shift) {
        QueueExtended(ExtendedKey::ShiftTab);
      } else {
        bytes_.push_back(KeyTab);
      }
      return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      bytes_.push_back(KeyEnter);
      return;
    case SDLK_ESCAPE:
      bytes_.push_back(KeyEsc);
      return;
    case SDLK_y:
      // Ctrl+Y yields no text event, so its code is queued here. A plain y is left to the text
      // event, or it would be typed twice.
      if (ctrl && !alt) bytes_.push_back(KeyCtrlY);
      return;
    default:
      break;
  }
  if (alt) return;
  const int code = ExtendedCode(sym, ctrl);
  if (code != 0) QueueExtended(code);
}

// With `discardKeys` set, keys, text and mouse input are dropped, while close requests and
// repaints are still served.
void SdlConsole::HandleEvent(const SDL_Event& event, bool discardKeys) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeRequested_ = true;
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Present(surface_);
      }
      break;
    case SDL_KEYDOWN:
      if (!discardKeys) QueueKeyDown(event);
      break;
    case SDL_TEXTINPUT:
      if (!discardKeys) QueueText(event.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The renderer's logical size turns window pixels into screen pixels.
      if (!discardKeys && event.button.button == SDL_BUTTON_LEFT) {
        MouseAction click;
        click.x = event.button.x;
        click.y = event.button.y;
        QueueMouse(click);
      }
      break;
    case SDL_MOUSEWHEEL:
      if (!discardKeys) QueueWheel(event);
      break;
    default:
      break;
  }
}

void SdlConsole::PumpEvents(bool discardKeys) {
  if (sdl_ == nullptr) return;
  SDL_Event event;
  while (sdl_->PollEvent(&event) != 0) HandleEvent(event, discardKeys);
}

bool SdlConsole::TakeCloseRequest() {
  // Called on its own line so that it runs even when the flag is set; inside the || it could be
  // skipped, and one wish to close would be reported twice.
  const bool signalled = TakeCloseSignal();
  if (closeRequested_ || signalled) {
    closeRequested_ = false;
    return true;
  }
  return false;
}

// A close request goes ahead of bytes already queued. The timed wait returns to the top at least
// every 50 ms when nothing happens, so a signal is noticed without an SDL event.
int SdlConsole::WaitForByte() {
  for (;;) {
    // Without SDL no key can ever come.
    if (TakeCloseRequest() || sdl_ == nullptr) return KeyCloseRequest;
    if (!bytes_.empty()) return TakeByte();
    SDL_Event event;
    if (sdl_->WaitEventTimeout(&event, WaitSlice) != 0) {
      HandleEvent(event, false);
      // Closing the last window makes SDL send both a window close and a quit event; emptying the
      // queue before the flag is looked at folds them into one request.
      PumpEvents(false);
    }
  }
}

void SdlConsole::SignalWaiting() {
  if (readyFd_ < 0) return;
  static constexpr char Line[] = "waiting\n";
  const char* p = Line;
  // Leaves out the terminating zero, so 8 bytes are sent. The loop copes with partial writes and
  // with calls interrupted by a signal.
  std::size_t left = sizeof Line - 1;
  while (left > 0) {
    const ssize_t n = write(readyFd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      readyFd_ = -1;  // nobody listens any more
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

int SdlConsole::ReadKey() {
  // Moves what SDL still holds out of its queue and drops the input in it; clearing `bytes_` alone
  // would leave those keys to be read next. A close request found here stays set and is returned
  // by WaitForByte.
  PumpEvents(true);
  bytes_.clear();
  mice_.clear();
  Present(surface_);
  // Comes after the discarding, so a key sent in answer to this line is not thrown away with the
  // type-ahead.
  SignalWaiting();
  return WaitForByte();
}

// Bytes already queued are returned at once, ahead of a close request, so the second half of an
// extended key follows its 0.
int SdlConsole::ReadNext() {
  if (!bytes_.empty()) return TakeByte();
  Present(surface_);
  SignalWaiting();
  return WaitForByte();
}

int SdlConsole::PollKey() {
  PumpEvents(false);
  // Looks at the request without taking it, so the next read that waits reports it again.
  if (closeRequested_ || CloseSignalPending()) return KeyCloseRequest;
  if (bytes_.empty()) return KeyNone;
  return TakeByte();
}

}  // namespace tamrix
