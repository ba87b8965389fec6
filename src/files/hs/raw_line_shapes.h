// The common shapes of an event line (and of an HSO interrupt line) read
// straight from the raw text, without normalising it first. A line is taken
// only when its meaning is plain from the raw text and it breaks no rule;
// everything else is left to the normalised way, which also reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamrix {

struct FastLine {
  std::int32_t time = 0;
  bool interrupt = false;  // an HSO interrupt line: only `time` counts
  std::array<char, 2> portName{};
  std::uint8_t value = 0;
  bool bitMode = false;
  int bit = 0;
  std::array<char, 16> remark{};  // upper case, as the normalised line holds it
  std::size_t remarkLength = 0;

  std::string_view Port() const { return {portName.data(), portName.size()}; }
  std::string_view Remark() const { return {remark.data(), remarkLength}; }
};

// True when `raw` is such a line and its time is neither above the largest
// file time nor below `previousTime`; `line` then holds what it means. False
// leaves nothing decided: the line must go the normalised way.
bool ReadFastLine(std::string_view raw, bool hso, std::int32_t previousTime,
                  std::uint8_t maxPortNumber, FastLine& line);

// The two ways ReadFastLine tries, in this order. The first takes only the
// shape a simulator writes most, the time column, a tab, the port field, a
// tab and the value ("00,001 234.5<TAB>P01.3<TAB>1"), and reads it at once;
// where it takes a line, the second reads the same from it.
bool ReadPlainHsoLine(std::string_view raw, std::int32_t previousTime, std::uint8_t maxPortNumber,
                      FastLine& line);
// What a line of the plain shape says, as the reader's workers take it.
struct PlainHsoLine {
  static constexpr std::uint8_t WholePort = 0xFF;
  std::int32_t time = 0;
  std::uint8_t port = 0;  // the port number
  std::uint8_t value = 0;
  std::uint8_t bit = WholePort;  // the pin, or WholePort
};
bool ReadPlainHsoLine(std::string_view raw, std::int32_t previousTime, std::uint8_t maxPortNumber,
                      PlainHsoLine& line);
bool ReadFastLineAnyShape(std::string_view raw, bool hso, std::int32_t previousTime,
                          std::uint8_t maxPortNumber, FastLine& line);

}  // namespace tamrix
