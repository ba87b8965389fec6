// Where the current data and a reference run differ on the displayed ports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/store/store.h"

namespace tamrix {

// The ports compared: the two displayed ones (second empty: none).
struct ComparedPorts {
  std::string_view first;
  std::string_view second;
};

// A difference is the time of an event of a compared port, in either store,
// after whose events at that time some compared port has another value in
// the two stores (a port a store lacks reads as never driven). Forward: the
// first such time later than `from`; backward: the last one earlier. Looks
// only at the compared ports' events between `from` and the answer, at
// O(log N) each.
std::optional<std::int32_t> FindDifference(const Store& current, const Store& reference,
                                           ComparedPorts ports, std::int64_t from, bool forward);

}  // namespace tamrix
