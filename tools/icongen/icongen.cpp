// Build-time generator: writes the program's icon, the picture the window
// shows, as the PNG that is installed with the desktop entry.
//
//   tamrix_icongen <out.png>
#include <cstdio>
#include <string>

#include "display/window_icon.h"
#include "platform/png_image.h"
#include "platform/surface.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tamrix_icongen OUT.png\n");
    return 2;
  }
  std::string error;
  if (!tamrix::WriteImagePng(tamrix::WindowIcon(), tamrix::DefaultPalette, argv[1], error)) {
    std::fprintf(stderr, "tamrix_icongen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
