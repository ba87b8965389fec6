/*
 * Tallies the palette indices inside a rectangle of a screenshot, and picks the most frequent one
 * from that tally.
 */
#include "program_screen.h"

#include <gtest/gtest.h>

namespace tamrix::testing {

std::map<int, int> CountIndices(const PngPicture& picture, int x1, int y1, int x2, int y2) {
  std::map<int, int> counts;
  // A rectangle past the right or bottom edge gives an empty map, from which DominantIndex returns
  // -1.
  if (picture.width <= x2 || picture.height <= y2) return counts;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      ++counts[picture.indices[static_cast<std::size_t>(y * picture.width + x)]];
    }
  }
  return counts;
}

int DominantIndex(const PngPicture& picture, int x1, int y1, int x2, int y2) {
  int best = -1;
  int bestCount = 0;
  for (const auto& [index, count] : CountIndices(picture, x1, y1, x2, y2)) {
    // The map runs in ascending order and the comparison is strict, so a tie goes to the lowest
    // index.
    if (count > bestCount) {
      best = index;
      bestCount = count;
    }
  }
  return best;
}

}  // namespace tamrix::testing
