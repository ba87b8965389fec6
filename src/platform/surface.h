// The 640 x 350 graphics surface: palette indices, 16 EGA palette registers
// and the drawing operations the screen code is written against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tamrix {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 350;

enum class WriteMode { Copy, Xor };
enum class FillKind { Empty = 0, Solid = 1 };

inline constexpr std::uint16_t SolidPattern = 0xFFFF;
inline constexpr std::uint16_t DottedPattern = 0x5555;

// The default EGA palette register values.
inline constexpr std::array<std::uint8_t, 16> DefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                56, 57, 58, 59, 60, 61, 62, 63};

// A saved rectangle of the screen (GetImage / PutImage).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row-major palette indices
};

class Surface {
 public:
  Surface();

  // Whole screen to colour 0; current position to (0, 0).
  void ClearDevice();

  std::uint8_t GetPalette(int index) const;
  void SetPalette(int index, std::uint8_t egaValue);
  const std::array<std::uint8_t, 16>& Palette() const { return palette_; }
  void SetAllPalette(const std::array<std::uint8_t, 16>& values) { palette_ = values; }

  void SetColor(int colour);
  int GetColor() const { return colour_; }
  void SetFillStyle(FillKind kind, int colour);
  // pattern: SolidPattern or a 16-bit user pattern; thickness 1 or 3.
  void SetLineStyle(std::uint16_t pattern, int thickness);
  void SetWriteMode(WriteMode mode);

  // Filled rectangle with inclusive corners, no outline.
  void Bar(int x1, int y1, int x2, int y2);
  // Filled rectangle with its outline in the current colour and line style.
  void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);

  // Lines draw both end points; XOR mode applies to them.
  void Line(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void MoveRel(int dx, int dy);
  void LineTo(int x, int y);
  void LineRel(int dx, int dy);
  int GetX() const { return x_; }
  int GetY() const { return y_; }

  // Transparent 8 x 8 text of code page 437 bytes, placed by its top-left corner.
  void OutTextXY(int x, int y, std::string_view text);

  // Bytes a saved image of the rectangle takes (what the heap must hold).
  static std::size_t ImageSize(int x1, int y1, int x2, int y2);
  Image GetImage(int x1, int y1, int x2, int y2) const;
  void PutImage(int x, int y, const Image& image);

  // Palette index of a pixel; 0 outside the screen.
  int GetPixel(int x, int y) const;
  void PutPixel(int x, int y, int colour);

  const std::uint8_t* Pixels() const { return pixels_.data(); }

 private:
  void Plot(int x, int y, int colour, WriteMode mode);
  void ThinLine(int x1, int y1, int x2, int y2);

  std::vector<std::uint8_t> pixels_;
  std::array<std::uint8_t, 16> palette_ = DefaultPalette;
  int colour_ = 15;
  FillKind fillKind_ = FillKind::Solid;
  int fillColour_ = 15;
  std::uint16_t pattern_ = SolidPattern;
  int thickness_ = 1;
  WriteMode writeMode_ = WriteMode::Copy;
  int x_ = 0;
  int y_ = 0;
};

// The RGB colour (0xRRGGBB) that an EGA palette value 0..63 shows.
std::uint32_t EgaColour(std::uint8_t value);

}  // namespace tamrix
