// The sampled tables of the page on display and the memory of the last full
// drawing of the diagram.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/tables.h"

namespace tamrix {

// Each displayed port's value at each step of the page.
using PortValueTable = std::array<std::array<std::uint8_t, 2>, StepsPerPage>;

struct DiagramTables {
  // LevelGrid[i][r]: trace row r is high at step i.
  std::array<std::array<std::uint8_t, 16>, StepsPerPage> LevelGrid{};
  // RemarkGrid[i][0], [i][1]: remark of the last event of the first and the
  // second displayed port that took effect at step i; empty when none.
  std::array<std::array<std::string, 2>, StepsPerPage> RemarkGrid{};
  std::array<bool, StepsPerPage> InterruptSteps{};
  // In the edit mode, what the last sampling found, untouched by the edits
  // of the working copy: each displayed port's value and remark at each
  // step. A commit writes back only the steps where the working copy
  // differs from it.
  PortValueTable SampledValues{};
  std::array<std::array<std::string, 2>, StepsPerPage> SampledRemarks{};

  // While a reference run is shown: its values of the two displayed ports
  // at each step, sampled with the page. A trace row differs where its
  // level is not that bit of the reference.
  bool ReferenceSampled = false;
  PortValueTable ReferenceValues{};

  std::int32_t LastDrawnPage = 0;
  std::uint8_t LastDrawnClock = 0;
  std::string LastDrawnPort;
};

// The value of the port whose bits are rows base..base + 7 at a step.
inline std::uint8_t GridValue(const DiagramTables& tables, int step, int base) {
  unsigned value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    value |=
        static_cast<unsigned>(
            tables.LevelGrid[static_cast<std::size_t>(step)][static_cast<std::size_t>(base + bit)] &
            1)
        << bit;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace tamrix

namespace tamrix {

// Whether trace row r at a step differs from the reference run.
inline bool RowDiffers(const DiagramTables& tables, int step, int row) {
  if (!tables.ReferenceSampled) return false;
  const auto s = static_cast<std::size_t>(step);
  const unsigned reference = tables.ReferenceValues[s][static_cast<std::size_t>(row / 8)];
  return ((reference >> (row % 8)) & 1U) != tables.LevelGrid[s][static_cast<std::size_t>(row)];
}

}  // namespace tamrix
