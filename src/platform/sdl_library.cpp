/*
 * Loads SDL2 at run time and fills a table of function pointers by looking up each name of
 * TAMRIX_SDL_FUNCTIONS. SdlLibrary::Open gives a full table or nothing: the first symbol that
 * fails closes the handle and returns nullptr with the reason. ProcessSdl runs it once through a
 * static, so the outcome of the first call, success or failure, holds for the rest of the process.
 */
#include "platform/sdl_library.h"

#include <dlfcn.h>

#include <string>

namespace tamrix {
namespace {

std::string LoaderReason() {
  // dlerror clears its message when read, so it is called once and the result kept.
  const char* reason = dlerror();
  return reason != nullptr ? reason : "unknown reason";
}

template <typename Function>
bool Resolve(void* handle, const char* symbol, Function& entry, std::string& error) {
  dlerror();  // a null symbol is only an error when the loader says so
  void* address = dlsym(handle, symbol);
  if (address == nullptr) {
    const char* reason = dlerror();
    error = std::string(symbol) + " is missing (" + (reason ? reason : "null address") + ")";
    return false;
  }
  entry = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

std::unique_ptr<SdlLibrary> SdlLibrary::Open(const char* file, std::string& error) {
  // RTLD_NOW makes references that the loader cannot resolve fail here, where there is an error to
  // return, rather than in a later call.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = "cannot load " + std::string(file) + ": " + LoaderReason();
    return nullptr;
  }
  SdlFunctions functions;
  std::string missing;
#define TAMRIX_SDL_RESOLVE(name)                                          \
  if (!Resolve(handle, "SDL_" #name, functions.name, missing)) {          \
    dlclose(handle);                                                      \
    error = "cannot load " + std::string(file) + ": function " + missing; \
    return nullptr;                                                       \
  }
  TAMRIX_SDL_FUNCTIONS(TAMRIX_SDL_RESOLVE)
#undef TAMRIX_SDL_RESOLVE
  return std::unique_ptr<SdlLibrary>(new SdlLibrary(handle, functions));
}

SdlLibrary::~SdlLibrary() { dlclose(handle_); }

const SdlFunctions* ProcessSdl(std::string& error) {
  struct Loaded {
    std::unique_ptr<SdlLibrary> library;
    std::string error;
  };
  // Never destroyed: SDL and the display libraries it brought in stay
  // mapped while exit handlers of those libraries may still run.
  static const Loaded* const loaded = [] {
    auto* result = new Loaded;
    result->library = SdlLibrary::Open(SdlLibraryName, result->error);
    return result;
  }();
  if (loaded->library == nullptr) {
    error = loaded->error;
    return nullptr;
  }
  return &loaded->library->Functions();
}

}  // namespace tamrix
