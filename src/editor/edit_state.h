// The state of one run of the edit mode, and the commands of the edit loop.
// Each command changes the working copy (LevelGrid and RemarkGrid) or the
// store and returns the MessageCode the loop shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/context.h"

namespace tamrix {

// Lives only while the edit mode runs: every E starts afresh.
struct EditState {
  std::string SavedPortName;  // made current again on leaving
  std::array<std::uint8_t, 16> SavedPalette{};
  bool Local = true;       // the user's choice of ChangeMode
  bool Continual = false;  // the effective ChangeMode (always at step 249)
  bool MaxTimeChanged = false;
};

inline constexpr std::string_view UpdateQuestion = "Update data ?";

}  // namespace tamrix
