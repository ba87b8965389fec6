// The comparison of two runs: the times at which a port's value differs
// between two stores, as stretches of time, with an optional tolerance for
// a change that the other run makes a little earlier or later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/store/store.h"

namespace tamrix {

struct CompareOptions {
  // A change of a pin in one run that the other run makes within this many
  // microseconds, earlier or later, is no difference.
  std::int32_t toleranceUs = 0;
  // The ports compared (names such as "01"); empty: every port of either.
  std::vector<std::string> ports;
  // The data run from 0 up to and including this time in both.
  std::int32_t endTime = 0;
};

// A stretch of time, from start up to end (not included), in which a port
// differs; the values are those at its start. A port that one run does not
// have reads as FF there, the value of a port never written.
struct DiffStretch {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::string port;
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  bool operator==(const DiffStretch&) const = default;
};

struct CompareResult {
  std::vector<DiffStretch> stretches;  // in time order, then by port
  std::vector<std::string> portsThatDiffer;
};

// One value of a port from a time on.
struct PortChange {
  std::int32_t time = 0;
  std::uint8_t value = 0;
};

// The values each port takes, as the store compacts them: from time 0 on
// (FF before the port's first event), one change per time (the last event
// at a time wins), none that repeats the value. By port name.
std::vector<std::pair<std::string, std::vector<PortChange>>> PortTimelines(const Store& store);

// The stretches in which one port's two timelines differ.
std::vector<DiffStretch> ComparePort(const std::string& port, const std::vector<PortChange>& a,
                                     const std::vector<PortChange>& b,
                                     const CompareOptions& options);

// Both stores, port by port (in parallel where there are several).
CompareResult CompareStores(const Store& a, const Store& b, const CompareOptions& options);

}  // namespace tamrix
