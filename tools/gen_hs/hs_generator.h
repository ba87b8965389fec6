// Writes large HSI and HSO files that look like the port activity of an
// 8051 program: four ports, times spread evenly over 0 to 99,000,000 us,
// port and pin lines, a remark on one line in twenty and, in HSO files,
// interrupt lines. Plain standard C++, so that the benchmarks, the tests
// and the gen_hs tool share it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/conversions.h"

namespace tamrix::gen {

struct GeneratorOptions {
  std::int64_t eventLines = 100000;
  bool hso = true;
  std::uint64_t seed = 8051;
  std::int32_t lastTime = 99000000;
  int interruptEvery = 37;  // HSO only: an interrupt line after every n-th event line
  int remarkEvery = 20;
};

struct GeneratorResult {
  bool ok = false;
  std::int64_t lines = 0;  // all lines written
  std::int64_t bytes = 0;
};

namespace detail {

inline std::uint64_t NextRandom(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

inline void AppendTime(std::string& out, std::int32_t time, bool hso) {
  char buffer[48];
  if (hso) {
    int t = time;
    std::snprintf(buffer, sizeof buffer, "%02d,%03d %03d.0", t / 1000000, t / 1000 % 1000,
                  t % 1000);
  } else {
    std::snprintf(buffer, sizeof buffer, "%d", time);
  }
  out += buffer;
}

}  // namespace detail

// One event line of the plain shape a simulator writes: the time (the HSO
// time column, or the decimal HSI time), the port field (P0n, or P0n.b for
// pin `bit` >= 0) and the value (two hex digits, or the pin's level), each
// field after `gap`, and when given a remark after `gap` and ";". The one
// line builder of the generator, the test-file tool and the tests.
inline void AppendEventLine(std::string& out, bool hso, std::int32_t time, int port, int bit,
                            int value, std::string_view remark = {}, std::string_view gap = "\t") {
  detail::AppendTime(out, time, hso);
  out += gap;
  out += "P0";
  out += std::to_string(port);
  if (bit >= 0) {
    out += '.';
    out += std::to_string(bit);
    out += gap;
    out += std::to_string(value);
  } else {
    out += gap;
    out += HexDigits[(value >> 4) & 15];
    out += HexDigits[value & 15];
  }
  if (!remark.empty()) {
    out += gap;
    out += ';';
    out += remark;
  }
}

// An HSO interrupt line.
inline void AppendInterruptLine(std::string& out, std::int32_t time, std::string_view gap = "\t") {
  detail::AppendTime(out, time, true);
  out += gap;
  out += "Interrupt";
}

inline GeneratorResult GenerateHsFile(const std::string& path, const GeneratorOptions& options) {
  GeneratorResult result;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return result;
  static const char* const remarks[] = {"KEY SCAN", "ROW 1",    "LED ON",  "LED OFF",
                                        "TX START", "DEBOUNCE", "TIMER 0", "IDLE"};
  std::uint64_t state = options.seed ? options.seed : 1;
  std::uint8_t values[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  std::string chunk;
  chunk.reserve(1 << 20);
  bool ok = true;
  const std::int64_t n = options.eventLines;
  for (std::int64_t i = 0; i < n && ok; ++i) {
    std::int32_t time =
        n > 1 ? static_cast<std::int32_t>(static_cast<std::int64_t>(options.lastTime) * i / (n - 1))
              : 0;
    std::uint64_t r = detail::NextRandom(state);
    int port = static_cast<int>(r & 3);
    const bool pinLine = (r >> 2) % 3 == 0;
    const int bit = static_cast<int>((r >> 8) & 7);
    if (pinLine) {
      // A pin line: one bit of the port flips.
      values[port] = static_cast<std::uint8_t>(values[port] ^ (1u << bit));
    } else {
      values[port] = static_cast<std::uint8_t>(r >> 16);
    }
    const bool remarked = options.remarkEvery > 0 && i % options.remarkEvery == 0;
    AppendEventLine(chunk, options.hso, time, port, pinLine ? bit : -1,
                    pinLine ? (values[port] >> bit) & 1 : values[port],
                    remarked ? remarks[(r >> 24) & 7] : "");
    chunk += "\r\n";
    ++result.lines;
    if (options.hso && options.interruptEvery > 0 && i % options.interruptEvery == 0) {
      AppendInterruptLine(chunk, time);
      chunk += "\r\n";
      ++result.lines;
    }
    if (chunk.size() > (1 << 20) - 512) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      result.bytes += static_cast<std::int64_t>(chunk.size());
      chunk.clear();
    }
  }
  chunk += ";@P01\tKEYPAD\r\n;@P02\tLEDS\r\n;@P01.0\tROW0\r\n";
  result.lines += 3;
  if (ok) ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  result.bytes += static_cast<std::int64_t>(chunk.size());
  if (std::fclose(file) != 0) ok = false;
  result.ok = ok;
  return result;
}

}  // namespace tamrix::gen
