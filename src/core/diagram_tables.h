// The sampled tables of the page on display and the memory of the last full
// drawing of the diagram.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/tables.h"

namespace tamrix {

struct DiagramTables {
  // LevelGrid[i][r]: trace row r is high at step i.
  std::array<std::array<std::uint8_t, 16>, StepsPerPage> LevelGrid{};
  // RemarkGrid[i][0], [i][1]: remark of the last event of the first and the
  // second displayed port that took effect at step i; empty when none.
  std::array<std::array<std::string, 2>, StepsPerPage> RemarkGrid{};
  std::array<bool, StepsPerPage> InterruptSteps{};

  std::int32_t LastDrawnPage = 0;
  std::uint8_t LastDrawnClock = 0;
  std::string LastDrawnPort;
};

}  // namespace tamrix
