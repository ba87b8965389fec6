// Where the surface is shown: a real window, or nothing (headless).
#pragma once

#include <string_view>

namespace tamrix {

class Surface;

// The display's pace: a new frame is due this many milliseconds after the
// last one was shown.
inline constexpr int FrameIntervalMs = 16;

class Display {
 public:
  virtual ~Display() = default;
  // Shows the surface now.
  virtual void Present(const Surface& surface) = 0;
  // True when a new frame is due at the display's pace; long loops (the
  // reader's progress number) draw and present only then.
  virtual bool FrameDue() = 0;
  // The window title: "Tamrix", and the file name once one is loaded.
  virtual void SetTitle(std::string_view fileName) = 0;
  // A wait in milliseconds (skipped headless).
  virtual void Delay(int milliseconds) = 0;
};

}  // namespace tamrix
