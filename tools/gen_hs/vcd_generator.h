// Writes large VCD files that look like a logic analyzer's capture of an
// 8051 board: ports 0 and 1 as 8-bit vectors, ports 2 and 3 as single pins
// (P2_0 .. P3.7), a clock that is not read, at 10 ns, over 0 to 99 s.
// Plain standard C++, for the benchmarks and the gen_hs tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "hs_generator.h"

namespace tamrix::gen {

// The definitions of a VCD whose scopes nest `depth` deep, one 1-bit wire at
// each level and the 8-bit P1 (code "!") in the innermost, up to and with
// $enddefinitions: the crafted header that a reader keeping every scope's
// whole path reads in quadratic time and memory.
inline std::string DeepScopesVcdHeader(int depth) {
  std::string vcd = "$timescale 1 us $end\n";
  for (int i = 0; i < depth; ++i) {
    const std::string n = std::to_string(i);
    vcd += "$scope module m" + n + " $end\n$var wire 1 a" + n + " w" + n + " $end\n";
  }
  vcd += "$var wire 8 ! P1 $end\n";
  for (int i = 0; i < depth; ++i) vcd += "$upscope $end\n";
  return vcd + "$enddefinitions $end\n";
}

struct VcdGeneratorOptions {
  std::int64_t changes = 1000000;  // value changes in all
  std::uint64_t seed = 8051;
};

inline GeneratorResult GenerateVcdFile(const std::string& path,
                                       const VcdGeneratorOptions& options) {
  GeneratorResult result;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return result;
  std::string chunk =
      "$date generated $end\n$version gen_hs $end\n$timescale 10 ns $end\n"
      "$scope module board $end\n"
      "$var wire 8 ! P0 [7:0] $end\n$var wire 8 \" P1 [7:0] $end\n"
      "$var wire 1 c clk $end\n";
  // The pins: codes "0".."?" for P2_0..P2_7 and P3.0..P3.7.
  for (int pin = 0; pin < 16; ++pin) {
    chunk += "$var wire 1 ";
    chunk += static_cast<char>('0' + pin);
    chunk += pin < 8 ? " P2_" : " P3.";
    chunk += static_cast<char>('0' + pin % 8);
    chunk += " $end\n";
  }
  chunk += "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\nb0 !\nb0 \"\n0c\n";
  for (int pin = 0; pin < 16; ++pin) {
    chunk += '1';
    chunk += static_cast<char>('0' + pin);
    chunk += '\n';
  }
  chunk += "$end\n";
  result.lines = 0;
  std::uint64_t state = options.seed ? options.seed : 1;
  std::uint8_t pins[16] = {};
  for (auto& pin : pins) pin = 1;
  const std::int64_t n = options.changes;
  // 99 s in 10 ns units; one to three changes at each time stamp.
  const std::int64_t span = 9900000000LL;
  std::int64_t written = 0;
  bool ok = true;
  char digits[32];
  while (written < n && ok) {
    const std::int64_t time = n > 1 ? span / n * written : 0;
    chunk += '#';
    chunk.append(digits, static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%lld",
                                                                static_cast<long long>(time))));
    chunk += '\n';
    const std::uint64_t r = detail::NextRandom(state);
    const int count = 1 + static_cast<int>(r % 3);
    for (int k = 0; k < count && written < n; ++k, ++written) {
      const std::uint64_t s = detail::NextRandom(state);
      const int which = static_cast<int>(s % 20);
      if (which < 2) {
        chunk += 'b';
        const auto value = static_cast<unsigned>(s >> 8) & 0xFF;
        for (int b = 7; b >= 0; --b) chunk += (value >> b) & 1 ? '1' : '0';
        chunk += which == 0 ? " !\n" : " \"\n";
      } else if (which < 4) {
        chunk += (s >> 8) & 1 ? '1' : '0';
        chunk += "c\n";
      } else {
        const int pin = which - 4;
        pins[pin] ^= 1;
        chunk += pins[pin] ? '1' : '0';
        chunk += static_cast<char>('0' + pin);
        chunk += '\n';
      }
    }
    if (chunk.size() > (1 << 20)) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      result.bytes += static_cast<std::int64_t>(chunk.size());
      chunk.clear();
    }
  }
  if (ok) ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  result.bytes += static_cast<std::int64_t>(chunk.size());
  if (std::fclose(file) != 0) ok = false;
  result.lines = written;
  result.ok = ok;
  return result;
}

}  // namespace tamrix::gen
