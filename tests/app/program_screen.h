// Reading the program's screenshots in process tests.
#pragma once

#include <map>
#include <string>

#include "platform/png_image.h"

namespace tamrix::testing {

// The screenshot at `path`; fails the test when it cannot be read.
PngPicture LoadScreenshot(const std::string& path);

// How many pixels of each palette index lie in the rectangle (inclusive).
std::map<int, int> CountIndices(const PngPicture& picture, int x1, int y1, int x2, int y2);

// The palette index most pixels of the rectangle have.
int DominantIndex(const PngPicture& picture, int x1, int y1, int x2, int y2);

}  // namespace tamrix::testing
