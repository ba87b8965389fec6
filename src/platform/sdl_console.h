// The program's window: an SDL2 window that shows the 640 x 350 surface and
// delivers the keys as the PC console does (0 then the code of an extended
// key). The only place of the program that calls SDL, through the library
// that sdl_library.h loads.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keyboard.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace tamrix {

class Surface;
struct Image;
struct SdlFunctions;

class SdlConsole : public Keyboard, public Display {
 public:
  explicit SdlConsole(const Surface& surface);
  ~SdlConsole() override;
  SdlConsole(const SdlConsole&) = delete;
  SdlConsole& operator=(const SdlConsole&) = delete;

  // Loads SDL, then opens the (still hidden) window; false with the reason
  // when SDL cannot be loaded or there is no display to open it on.
  bool OpenWindow(std::string& error);
  // Creates the renderer and the picture texture and shows the window;
  // false with SDL's reason on failure.
  bool StartGraphics(std::string& error);
  // The window's icon: a saved image shown with the colours of the palette
  // register values; nothing happens without a window.
  void SetIcon(const Image& icon, const std::array<std::uint8_t, 16>& palette);
  // Closes the window and leaves SDL.
  void Close();

  int ReadKey() override;
  int ReadNext() override;
  int PollKey() override;
  MouseAction TakeMouse() override { return lastMouse_; }

  void Present(const Surface& surface) override;
  bool FrameDue() override;
  void SetTitle(std::string_view fileName) override;
  void Delay(int milliseconds) override;

 private:
  // Handles every queued event; key events are queued as console bytes
  // unless `discardKeys` is set.
  void PumpEvents(bool discardKeys);
  void HandleEvent(const SDL_Event& event, bool discardKeys);
  void QueueKeyDown(const SDL_Event& event);
  void QueueText(const char* utf8);
  void QueueExtended(int code);
  void ToggleFullScreen();
  void QueueWheel(const SDL_Event& event);
  void QueueMouse(const MouseAction& action);
  // The byte taken from the queue; a mouse action's own part is taken with
  // its marker.
  int TakeByte();
  // Waits until a byte is queued or a close is requested; the byte, or
  // KeyCloseRequest.
  int WaitForByte();
  bool TakeCloseRequest();
  // Tells a watching test that the window shows the current screen and the
  // program now waits for a key (see ReadyFdVariable).
  void SignalWaiting();

  const Surface& surface_;
  const SdlFunctions* sdl_ = nullptr;  // set once SDL is loaded
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool sdlStarted_ = false;
  bool closeRequested_ = false;
  std::deque<int> bytes_;
  std::deque<MouseAction> mice_;  // one for each KeyMouse in bytes_
  MouseAction lastMouse_;
  std::uint64_t lastPresent_ = 0;
  int readyFd_ = -1;
};

// The environment variable that names a file descriptor on which the
// window writes the line "waiting" each time it has presented the screen
// and is about to wait for a key. Only tests that type into the window set
// it, so that they send each key only when the program reads it.
inline constexpr const char* ReadyFdVariable = "TAMRIX_READY_FD";

// The code page 437 byte of a Unicode character, or -1 when it has none.
int Cp437FromUnicode(std::uint32_t codePoint);

}  // namespace tamrix
