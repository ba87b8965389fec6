// For the print tests: the printed byte stream decoded back into the dots
// it prints, and the dots a screen should give.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/surface.h"
#include "support/screen_pixels.h"
#include "view/print_strip.h"

namespace tamrix::testing {

// The print stream taken apart: the dots of the screen it shows (1 where a
// dot is printed), how many whole lines it has, and what is wrong with it.
struct DecodedPrint {
  Pixels dots = Pixels(static_cast<std::size_t>(ScreenWidth * ScreenHeight), 0);
  int lines = 0;
  bool formFeed = false;
  std::string error;  // empty: the stream is what a printer expects so far
};

inline DecodedPrint DecodePrint(const std::string& bytes) {
  DecodedPrint d;
  const std::string setUp = {'\x18', '\x1B', '@', '\x1B', 'A', '\x08', '\x1B', '2'};
  if (bytes.compare(0, setUp.size(), setUp) != 0) {
    d.error = "no set-up";
    return d;
  }
  std::size_t at = setUp.size();
  const std::string header = std::string(6, ' ') + "\x1BK" + '\x5E' + '\x01';
  for (int line = PrintLines; line >= 1 && at < bytes.size(); --line) {
    if (bytes.compare(at, header.size(), header) != 0) {
      d.error = "no header on line " + std::to_string(line);
      return d;
    }
    at += header.size();
    if (bytes.size() < at + PrintColumns) {
      d.error = "short line " + std::to_string(line);
      return d;
    }
    for (int y = 0; y < PrintColumns; ++y) {
      const auto byte = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(y)]);
      for (int k = 0; k < 8; ++k) {
        d.dots[static_cast<std::size_t>(y * ScreenWidth + 8 * line - 8 + k)] = (byte >> k) & 1;
      }
    }
    at += PrintColumns;
    if (at == bytes.size()) return d;  // stopped after the columns
    if (bytes.compare(at, 2, "\r\n") != 0) {
      d.error = "no CR LF after line " + std::to_string(line);
      return d;
    }
    at += 2;
    ++d.lines;
  }
  if (at < bytes.size()) {
    d.formFeed = bytes.substr(at) == "\x0C";
    if (!d.formFeed) d.error = "trailing bytes";
  }
  return d;
}

// What the printer should make of a screen: a dot for every pixel whose
// colour prints.
inline Pixels PrintedDots(const Pixels& screen) {
  Pixels dots(screen.size());
  for (std::size_t i = 0; i < screen.size(); ++i) dots[i] = PrintDotTable[screen[i] & 0x0F];
  return dots;
}

inline constexpr std::string_view PrintingText = "Printing ...,    press Esc to terminate";
inline constexpr std::size_t WholePrint = 28969;

}  // namespace tamrix::testing
