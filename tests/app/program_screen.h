// Reading the program's screenshots in process tests.
#pragma once

#include <map>
#include <string>

#include "platform/png_image.h"
#include "support/run_program.h"

namespace tamrix::testing {

// How many pixels of each palette index lie in the rectangle (inclusive).
std::map<int, int> CountIndices(const PngPicture& picture, int x1, int y1, int x2, int y2);

// The palette index most pixels of the rectangle have.
int DominantIndex(const PngPicture& picture, int x1, int y1, int x2, int y2);

}  // namespace tamrix::testing
