// Equality of the store's short texts (port names of two characters,
// remarks of at most 16), compared in place: the texts are too short for a
// library call to pay.
#pragma once

#include <cstddef>
#include <string_view>

namespace tamrix {

inline bool SameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace tamrix
