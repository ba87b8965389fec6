// The SDL2 library, loaded when the window is first opened rather than
// linked: a headless run never maps SDL nor the display, sound and system
// libraries it pulls in.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace tamrix {

// The SDL functions the window calls, without their SDL_ prefix.
// clang-format off
#define TAMRIX_SDL_FUNCTIONS(X) \
  X(CreateRenderer) \
  X(CreateRGBSurfaceWithFormatFrom) \
  X(CreateTexture) \
  X(CreateWindow) \
  X(Delay) \
  X(DestroyRenderer) \
  X(DestroyTexture) \
  X(DestroyWindow) \
  X(FreeSurface) \
  X(GetCurrentVideoDriver) \
  X(GetError) \
  X(GetModState) \
  X(GetWindowFlags) \
  X(GetTicks64) \
  X(Init) \
  X(LockTexture) \
  X(PollEvent) \
  X(Quit) \
  X(RenderClear) \
  X(RenderCopy) \
  X(RenderPresent) \
  X(RenderSetIntegerScale) \
  X(RenderSetLogicalSize) \
  X(SetHint) \
  X(SetRenderDrawColor) \
  X(SetWindowFullscreen) \
  X(SetWindowIcon) \
  X(SetWindowMinimumSize) \
  X(SetWindowTitle) \
  X(ShowWindow) \
  X(StartTextInput) \
  X(UnlockTexture) \
  X(WaitEventTimeout)
// clang-format on

// One entry per function, each of the type of its SDL declaration.
struct SdlFunctions {
#define TAMRIX_SDL_ENTRY(name) decltype(&SDL_##name) name = nullptr;
  TAMRIX_SDL_FUNCTIONS(TAMRIX_SDL_ENTRY)
#undef TAMRIX_SDL_ENTRY
};

// The file the dynamic loader looks up for SDL2.
inline constexpr const char* SdlLibraryName = "libSDL2-2.0.so.0";

// An opened SDL library with every function of SdlFunctions resolved; the
// library is closed again with the object.
class SdlLibrary {
 public:
  // Opens `file` (a name the dynamic loader looks up, or a path) and
  // resolves the functions; nullptr with a message naming the file and the
  // loader's reason when the file cannot be loaded or lacks a function.
  static std::unique_ptr<SdlLibrary> Open(const char* file, std::string& error);
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  const SdlFunctions& Functions() const { return functions_; }

 private:
  SdlLibrary(void* handle, const SdlFunctions& functions)
      : handle_(handle), functions_(functions) {}

  void* handle_;
  SdlFunctions functions_;
};

// The process's SDL: opened on the first call and kept until the process
// ends; every later call gives the same table, or the same error.
const SdlFunctions* ProcessSdl(std::string& error);

}  // namespace tamrix
