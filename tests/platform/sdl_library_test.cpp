#include "platform/sdl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace {

TEST(SdlLibraryTest, OpensSdlWithEveryFunctionResolved) {
  std::string error;
  const auto library = SdlLibrary::Open(SdlLibraryName, error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(error, "");
  const SdlFunctions& sdl = library->Functions();
#define TAMRIX_EXPECT_RESOLVED(name) EXPECT_NE(sdl.name, nullptr) << "SDL_" #name;
  TAMRIX_SDL_FUNCTIONS(TAMRIX_EXPECT_RESOLVED)
#undef TAMRIX_EXPECT_RESOLVED
  // The entries are the library's functions: SDL answers through them.
  EXPECT_EQ(sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"), SDL_TRUE);
  EXPECT_NE(sdl.GetError(), nullptr);
  sdl.Quit();  // which also drops the hint
}

TEST(SdlLibraryTest, FailuresNameTheFileAndTheLoadersReason) {
  struct Case {
    const char* file;
    const char* reason;  // part of what the dynamic loader reports
  };
  const Case cases[] = {
      {"libtamrix-absent.so.0", "cannot open shared object file"},
      // A library that loads but has none of the functions: the first one
      // looked up is reported.
      {"libc.so.6", "undefined symbol: SDL_CreateRenderer"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(SdlLibrary::Open(c.file, error), nullptr) << c.file;
    EXPECT_EQ(error.rfind(std::string("cannot load ") + c.file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(SdlLibraryTest, TheProcessLoadsSdlOnce) {
  std::string error;
  const SdlFunctions* first = ProcessSdl(error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(ProcessSdl(error), first);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace tamrix
