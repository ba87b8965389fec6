/*
 * Walks the events of two stores together, from one event time to the next, until the compared
 * ports' values disagree. FindDifference gets the nearest event of each store from NextEventTime
 * and has DiffersAt compare the values there. A port's value changes only at its events, so the
 * times between them need no test.
 */
#include "view/difference_search.h"

#include <array>

#include "display/diagram_sampling.h"

namespace tamrix {
namespace {

constexpr std::int64_t LatestTime = 99'000'000;

// FindPortEvent takes two names: with one port compared, the first is passed twice instead of an
// empty name.
std::string_view SecondOrFirst(ComparedPorts ports) {
  return ports.second.empty() ? ports.first : ports.second;
}

// The first event of a compared port later than `time` (forward) or the
// last one earlier (backward); its time, or nothing.
std::optional<std::int64_t> NextEventTime(const Store& store, ComparedPorts ports,
                                          std::int64_t time, bool forward) {
  if (forward) {
    if (time >= LatestTime) return std::nullopt;
    const EventPos from =
        store.SeekTime(static_cast<std::int32_t>(std::max<std::int64_t>(time + 1, 0)));
    if (from >= store.EventCount()) return std::nullopt;
    const EventPos found = store.FindPortEvent(from, true, ports.first, SecondOrFirst(ports));
    if (found == NoEvent) return std::nullopt;
    return store.EventTime(found);
  }
  // StepToDifference can start a backward search below 0: shown 5 and clock 10 give -4.
  if (time <= 0) return std::nullopt;
  const EventPos before = store.SeekTime(static_cast<std::int32_t>(std::min(time, LatestTime + 1)));
  if (before == 0) return std::nullopt;
  const EventPos found = store.FindPortEvent(before - 1, false, ports.first, SecondOrFirst(ports));
  if (found == NoEvent) return std::nullopt;
  return store.EventTime(found);
}

std::uint8_t ValueAt(const Store& store, std::string_view port, std::int64_t time) {
  // Seeking time + 1 puts the events at `time` itself before the position, so the last of several
  // at one time decides.
  const EventPos after = store.SeekTime(static_cast<std::int32_t>(time + 1));
  return store.ValueBefore(after, port).value_or(ValueBeforeFirstEvent);
}

bool DiffersAt(const Store& current, const Store& reference, ComparedPorts ports,
               std::int64_t time) {
  if (ValueAt(current, ports.first, time) != ValueAt(reference, ports.first, time)) return true;
  return !ports.second.empty() &&
         ValueAt(current, ports.second, time) != ValueAt(reference, ports.second, time);
}

}  // namespace

std::optional<std::int32_t> FindDifference(const Store& current, const Store& reference,
                                           ComparedPorts ports, std::int64_t from, bool forward) {
  std::int64_t time = from;
  for (;;) {
    const std::optional<std::int64_t> inCurrent = NextEventTime(current, ports, time, forward);
    const std::optional<std::int64_t> inReference = NextEventTime(reference, ports, time, forward);
    if (!inCurrent && !inReference) return std::nullopt;
    if (!inCurrent || !inReference) {
      time = inCurrent ? *inCurrent : *inReference;
    } else {
      // The nearer event goes first, or its difference would be skipped: forward from 10 with
      // events at 20 and 15, time becomes 15, and 20 waits for a later round.
      time = forward ? std::min(*inCurrent, *inReference) : std::max(*inCurrent, *inReference);
    }
    if (DiffersAt(current, reference, ports, time)) return static_cast<std::int32_t>(time);
  }
}

}  // namespace tamrix
