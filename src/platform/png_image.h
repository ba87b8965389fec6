// Screenshots: the surface as a 640 x 350, 4-bit palette PNG whose palette
// entries are the colours the 16 palette registers show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {

class Surface;
struct Image;

// The screen as the bytes of a PNG file; false (with `error`) on failure.
bool EncodePng(const Surface& surface, std::string& bytes, std::string& error);

// Writes the screen; false (with `error`) on failure.
bool WritePng(const Surface& surface, const std::string& path, std::string& error);

// Writes a saved image of the screen with the colours of `palette` (the
// palette register values), in the same form and as safely as the screen.
bool WriteImagePng(const Image& image, const std::array<std::uint8_t, 16>& palette,
                   const std::string& path, std::string& error);

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;   // row-major palette indices
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
};

// Reads a palette PNG back (for tests and comparisons).
bool ReadPng(const std::string& path, PngPicture& picture, std::string& error);

}  // namespace tamrix
