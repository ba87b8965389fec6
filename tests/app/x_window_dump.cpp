/*
 * Loads the whole dump into memory, decodes its 25 header numbers and turns the pixel rows into
 * packed 0xRRGGBB values. The checks run from length to format to pixel extent, each relying on
 * the one before. The picture is written only after they have all passed, so a failed read leaves
 * it as it was. A file that cannot be opened yields no bytes and is reported as too short.
 */
#include "x_window_dump.h"

#include <array>
#include <fstream>
#include <iterator>

namespace tamrix::testing {
namespace {

// The header's fields, each a 32-bit big-endian number, by position.
enum Field : std::size_t {
  HeaderSize = 0,
  Version = 1,
  Format = 2,
  Width = 4,
  Height = 5,
  ByteOrder = 7,
  BitsPerPixel = 11,
  BytesPerLine = 12,
  RedMask = 14,
  GreenMask = 15,
  BlueMask = 16,
  ColourCount = 19,
  FieldCount = 25,
};
constexpr std::uint32_t DumpVersion = 7;
constexpr std::uint32_t ZPixmap = 2;
constexpr std::size_t ColourEntrySize = 12;

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and would
  // set the bits of the bytes before it.
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

bool ReadWindowDump(const std::string& path, RgbPicture& picture, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < FieldCount * 4) {
    error = path + ": too short for a window dump";
    return false;
  }
  std::array<std::uint32_t, FieldCount> header{};
  for (std::size_t i = 0; i < FieldCount; ++i) header[i] = BigEndian(bytes, 4 * i);
  if (header[Version] != DumpVersion || header[Format] != ZPixmap || header[BitsPerPixel] != 32 ||
      header[RedMask] != 0xFF0000u || header[GreenMask] != 0xFF00u || header[BlueMask] != 0xFFu) {
    error = path + ": not a 32-bit true-colour window dump";
    return false;
  }
  const std::size_t width = header[Width];
  const std::size_t height = header[Height];
  const std::size_t pitch = header[BytesPerLine];
  // The pixels start after the header and the colour table, which is skipped even though
  // true-colour pixels do not use it.
  const std::size_t start = header[HeaderSize] + header[ColourCount] * ColourEntrySize;
  if (pitch < width * 4 || bytes.size() < start + pitch * height) {
    error = path + ": the window dump is cut short";
    return false;
  }
  const bool leastFirst = header[ByteOrder] == 0;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.assign(width * height, 0);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = start + y * pitch + x * 4;
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        // Takes the most significant byte first in either order: 33 22 11 00 stored least first
        // becomes 0x00112233.
        const auto byte = static_cast<unsigned char>(bytes[at + (leastFirst ? 3 - i : i)]);
        value = value << 8 | byte;
      }
      picture.pixels[y * width + x] = value & 0xFFFFFFu;
    }
  }
  return true;
}

}  // namespace tamrix::testing
