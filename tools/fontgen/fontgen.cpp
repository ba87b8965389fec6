// Build-time generator: reads a gzip'd PSF console font with 8 x 8 glyphs and
// a Unicode table, and writes a C++ source with the 256 glyphs of the PC
// character set (code page 437) in code order.
//
//   tamrix_fontgen <font.psf.gz> <out.cpp>
//
// The font's own glyph order is not the PC order, so each code goes through
// its Unicode character and the font's Unicode table to find its glyph.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/conversions.h"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// Unicode character of every code page 437 code. Code 0 has no character
// (drawn blank); 1-31 and 127 are the graphic symbols of the PC set.
constexpr std::array<char32_t, 256> Cp437Unicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Font {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyphOf;  // first glyph that shows a character
};

std::optional<std::vector<std::uint8_t>> ReadGzip(const std::string& path, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 4096> chunk{};
  for (;;) {
    const int got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      int code = 0;
      error = path + ": " + gzerror(file, &code);
      gzclose(file);
      return std::nullopt;
    }
    if (got == 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    // A console font is a few kilobytes; anything this large is not one.
    if (data.size() > (1u << 24)) {
      error = path + ": too large for a console font";
      gzclose(file);
      return std::nullopt;
    }
  }
  gzclose(file);
  return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

bool ReadGlyphs(const std::vector<std::uint8_t>& d, std::size_t offset, std::size_t count,
                Font& font, std::string& error) {
  if (offset > d.size() || count > (d.size() - offset) / 8) {
    error = "glyph data is truncated";
    return false;
  }
  font.glyphs.resize(count);
  for (std::size_t g = 0; g < count; ++g) {
    for (std::size_t row = 0; row < 8; ++row) font.glyphs[g][row] = d[offset + 8 * g + row];
  }
  return true;
}

// PSF1: 4-byte header; the Unicode table has, per glyph, 16-bit characters,
// 0xFFFE before multi-character sequences and 0xFFFF at the end.
bool ParsePsf1(const std::vector<std::uint8_t>& d, Font& font, std::string& error) {
  if (d.size() < 4) {
    error = "PSF1 header is truncated";
    return false;
  }
  const unsigned mode = d[2];
  const unsigned charSize = d[3];
  if (charSize != 8) {
    error = "glyphs are " + std::to_string(charSize) + " bytes, not 8 x 8";
    return false;
  }
  const std::size_t count = (mode & 0x01) != 0 ? 512 : 256;
  if (!ReadGlyphs(d, 4, count, font, error)) return false;
  if ((mode & 0x06) == 0) {
    error = "the font has no Unicode table";
    return false;
  }
  std::size_t at = 4 + 8 * count;
  for (std::size_t g = 0; g < count; ++g) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > d.size()) {
        error = "Unicode table is truncated";
        return false;
      }
      const char32_t u = static_cast<char32_t>(d[at] | d[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) {
        inSequence = true;
        continue;
      }
      if (!inSequence) font.glyphOf.emplace(u, g);
    }
  }
  return true;
}

// One UTF-8 character of a PSF2 Unicode table; nullopt on a broken sequence.
std::optional<char32_t> DecodeUtf8(const std::vector<std::uint8_t>& d, std::size_t end,
                                   std::size_t& at) {
  const std::uint8_t lead = d[at++];
  int extra = 0;
  char32_t u = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    u = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    u = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    u = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= end || (d[at] & 0xC0) != 0x80) return std::nullopt;
    u = (u << 6) | (d[at++] & 0x3F);
  }
  return u;
}

// PSF2: 32-byte header; the Unicode table has, per glyph, UTF-8 characters,
// 0xFE before multi-character sequences and 0xFF at the end.
bool ParsePsf2(const std::vector<std::uint8_t>& d, Font& font, std::string& error) {
  if (d.size() < 32) {
    error = "PSF2 header is truncated";
    return false;
  }
  const std::uint32_t headerSize = Le32(d, 8);
  const std::uint32_t flags = Le32(d, 12);
  const std::uint32_t count = Le32(d, 16);
  const std::uint32_t charSize = Le32(d, 20);
  const std::uint32_t height = Le32(d, 24);
  const std::uint32_t width = Le32(d, 28);
  if (width != 8 || height != 8 || charSize != 8) {
    error = "glyphs are " + std::to_string(width) + " x " + std::to_string(height) + ", not 8 x 8";
    return false;
  }
  if (count == 0 || count > 65536) {
    error = "implausible glyph count " + std::to_string(count);
    return false;
  }
  if (!ReadGlyphs(d, headerSize, count, font, error)) return false;
  if ((flags & 0x01) == 0) {
    error = "the font has no Unicode table";
    return false;
  }
  std::size_t at = headerSize + 8 * static_cast<std::size_t>(count);
  for (std::size_t g = 0; g < count; ++g) {
    bool inSequence = false;
    for (;;) {
      if (at >= d.size()) {
        error = "Unicode table is truncated";
        return false;
      }
      if (d[at] == 0xFF) {
        ++at;
        break;
      }
      if (d[at] == 0xFE) {
        ++at;
        inSequence = true;
        continue;
      }
      const auto u = DecodeUtf8(d, d.size(), at);
      if (!u) {
        error = "Unicode table holds broken UTF-8";
        return false;
      }
      if (!inSequence) font.glyphOf.emplace(*u, g);
    }
  }
  return true;
}

std::optional<Font> LoadFont(const std::string& path, std::string& error) {
  auto data = ReadGzip(path, error);
  if (!data) return std::nullopt;
  Font font;
  const auto& d = *data;
  bool ok = false;
  if (d.size() >= 2 && d[0] == 0x36 && d[1] == 0x04) {
    ok = ParsePsf1(d, font, error);
  } else if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    ok = ParsePsf2(d, font, error);
  } else {
    error = "not a PSF font";
  }
  if (!ok) {
    error = path + ": " + error;
    return std::nullopt;
  }
  return font;
}

std::string Hex2(unsigned v) {
  return {'0', 'x', tamrix::HexDigits[(v >> 4) & 15], tamrix::HexDigits[v & 15]};
}

std::string GenerateSource(const Font& font, const std::string& fontPath) {
  std::ostringstream out;
  std::string missing;
  out << "// Generated by tamrix_fontgen from " << fontPath << "; do not edit.\n"
      << "#include \"platform/font.h\"\n\n"
      << "namespace tamrix {\n\n"
      << "const std::array<Glyph, 256>& Cp437Glyphs() {\n"
      << "  static constexpr std::array<Glyph, 256> glyphs = {{\n";
  for (unsigned code = 0; code < 256; ++code) {
    Glyph glyph{};
    if (code != 0) {
      const auto found = font.glyphOf.find(Cp437Unicode[code]);
      if (found != font.glyphOf.end()) {
        glyph = font.glyphs[found->second];
      } else {
        missing += " " + std::to_string(code);
      }
    }
    out << "      {{";
    for (std::size_t row = 0; row < 8; ++row) out << (row ? ", " : "") << Hex2(glyph[row]);
    out << "}},  // " << code << "\n";
  }
  out << "  }};\n"
      << "  return glyphs;\n"
      << "}\n\n"
      << "}  // namespace tamrix\n";
  if (!missing.empty())
    out << "// Codes without a glyph in the font (drawn blank):" << missing << "\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tamrix_fontgen <font.psf.gz> <out.cpp>\n");
    return 2;
  }
  std::string error;
  const auto font = LoadFont(argv[1], error);
  if (!font) {
    std::fprintf(stderr, "tamrix_fontgen: %s\n", error.c_str());
    return 1;
  }
  const std::string source = GenerateSource(*font, argv[1]);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << source;
  out.close();
  if (!out) {
    std::fprintf(stderr, "tamrix_fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
