/*
 * Finds the times at which two runs differ. Each store is reduced to a list of value changes per
 * port; the two lists of a port are merged into segments in which both values are constant, small
 * shifts between the runs are forgiven pin by pin, and neighbouring segments that still differ are
 * joined into stretches. Ports are compared in parallel, each result going to its own slot, and
 * the slots are gathered after the threads have been joined.
 */
#include "core/compare/compare_runs.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <thread>

#include "platform/worker_threads.h"

namespace tamrix {

namespace {

constexpr std::uint8_t NeverWritten = 0xFF;

// The values of both runs from `start` on, and the pins each run changed
// there.
struct Segment {
  std::int32_t start = 0;
  std::uint8_t a = NeverWritten;
  std::uint8_t b = NeverWritten;
  std::uint8_t changedA = 0;
  std::uint8_t changedB = 0;
};

// Merges the two lists by time, so each must be in rising order. Changes at 10 in one run and at
// 10 and 15 in the other give segments starting at 0, 10 and 15.
std::vector<Segment> Segments(const std::vector<PortChange>& a, const std::vector<PortChange>& b,
                              std::int32_t endTime) {
  std::vector<Segment> segments;
  segments.reserve(a.size() + b.size() + 1);
  segments.push_back({});
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    // INT32_MAX stands for a list that is used up, so the loop ends when both are.
    const std::int32_t ta = i < a.size() ? a[i].time : INT32_MAX;
    const std::int32_t tb = j < b.size() ? b[j].time : INT32_MAX;
    const std::int32_t t = std::min(ta, tb);
    if (t == INT32_MAX || t > endTime) break;
    // The copy carries on the value of a run that does not change here; the change masks belong to
    // this time alone and are cleared.
    Segment next = segments.back();
    next.start = t;
    next.changedA = next.changedB = 0;
    if (ta == t) {
      // Taken before next.a is overwritten: going from FF to FE gives the mask 01.
      next.changedA = static_cast<std::uint8_t>(next.a ^ a[i].value);
      next.a = a[i++].value;
    }
    if (tb == t) {
      next.changedB = static_cast<std::uint8_t>(next.b ^ b[j].value);
      next.b = b[j++].value;
    }
    if (segments.size() == 1 && t == 0) {
      segments.back() = next;  // changes at time 0 start the data
    } else {
      segments.push_back(next);
    }
  }
  return segments;
}

// The pins whose difference is forgiven in each segment: a difference that
// one run's change opens and the other run's same change closes within the
// tolerance.
std::vector<std::uint8_t> Forgiven(const std::vector<Segment>& segments, std::int32_t tolerance) {
  // A set bit hides that pin's difference in the segment.
  std::vector<std::uint8_t> forgiven(segments.size(), 0);
  if (tolerance <= 0) return forgiven;
  for (int bit = 0; bit < 8; ++bit) {
    const auto pin = [bit](std::uint8_t v) { return (v >> bit) & 1; };
    std::size_t open = SIZE_MAX;  // the segment where the difference opened
    for (std::size_t k = 0; k < segments.size(); ++k) {
      const Segment& s = segments[k];
      const bool differs = pin(s.a ^ s.b) != 0;
      if (differs && open == SIZE_MAX) {
        open = k;
      } else if (!differs && open != SIZE_MAX) {
        const Segment& first = segments[open];
        const bool openedByA = pin(first.changedA) && !pin(first.changedB);
        const bool openedByB = pin(first.changedB) && !pin(first.changedA);
        const bool closedByA = pin(s.changedA) && !pin(s.changedB);
        const bool closedByB = pin(s.changedB) && !pin(s.changedA);
        // Run A drops a pin at 100 and run B at 103: A opens the difference, B closes it, and a
        // tolerance of 3 or more forgives it. If A itself raises the pin again at 103, that is a
        // pulse which B lacks, and it stays a difference.
        const bool shifted = (openedByA && closedByB) || (openedByB && closedByA);
        // A difference present from segment 0 is not forgiven, since no earlier state shows that
        // the runs agreed.
        if (shifted && open > 0 && s.start - first.start <= tolerance) {
          // Changes of other pins may have split the time in between, so several segments can need
          // the bit.
          for (std::size_t m = open; m < k; ++m) {
            forgiven[m] = static_cast<std::uint8_t>(forgiven[m] | (1u << bit));
          }
        }
        open = SIZE_MAX;
      }
    }
  }
  return forgiven;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<PortChange>>> PortTimelines(const Store& store) {
  // By the port's number in the store's table of names.
  std::vector<std::vector<PortChange>> byNumber;
  Store::EventReader reader(store);
  std::vector<EventFields> buffer(1 << 14);
  for (EventPos pos = 0; pos < store.EventCount();) {
    const std::size_t n = reader.Fields(pos, buffer);
    // Without progress in pos the loop would not end.
    if (n == 0) break;
    pos += static_cast<EventPos>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const EventFields& e = buffer[i];
      if (e.port >= byNumber.size()) byNumber.resize(e.port + std::size_t{1});
      std::vector<PortChange>& changes = byNumber[e.port];
      if (!changes.empty() && changes.back().time == e.time) {
        changes.back().value = e.value;  // the last event at a time wins
        // A later event at the same time can bring back the earlier value. With FE at 10, then 55
        // and FE at 20, the entry for 20 is dropped, as nothing changed there.
        const std::uint8_t before =
            changes.size() > 1 ? changes[changes.size() - 2].value : NeverWritten;
        if (changes.back().value == before) changes.pop_back();
      } else if ((changes.empty() ? NeverWritten : changes.back().value) != e.value) {
        changes.push_back({e.time, e.value});
      }
    }
  }
  std::vector<std::pair<std::string, std::vector<PortChange>>> ports;
  for (std::size_t k = 0; k < byNumber.size(); ++k) {
    // Also leaves out a port whose events never moved it from FF.
    if (byNumber[k].empty()) continue;
    ports.emplace_back(std::string(reader.PortName(static_cast<std::uint16_t>(k))),
                       std::move(byNumber[k]));
  }
  return ports;
}

std::vector<DiffStretch> ComparePort(const std::string& port, const std::vector<PortChange>& a,
                                     const std::vector<PortChange>& b,
                                     const CompareOptions& options) {
  const std::vector<Segment> segments = Segments(a, b, options.endTime);
  const std::vector<std::uint8_t> forgiven = Forgiven(segments, options.toleranceUs);
  std::vector<DiffStretch> stretches;
  // Stretches exclude their end but the data include endTime, so an endTime of 100 closes the last
  // segment at 101.
  const std::int64_t dataEnd = static_cast<std::int64_t>(options.endTime) + 1;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const Segment& s = segments[k];
    const bool differs = ((s.a ^ s.b) & ~forgiven[k]) != 0;
    const std::int32_t end =
        static_cast<std::int32_t>(k + 1 < segments.size() ? segments[k + 1].start : dataEnd);
    if (!differs || end <= s.start) continue;
    // Only the end moves; the values stay those at the start of the stretch.
    if (!stretches.empty() && stretches.back().end == s.start) {
      stretches.back().end = end;  // one stretch while the port differs
    } else {
      stretches.push_back({s.start, end, port, s.a, s.b});
    }
  }
  return stretches;
}

CompareResult CompareStores(const Store& a, const Store& b, const CompareOptions& options) {
  using Timelines = std::vector<std::pair<std::string, std::vector<PortChange>>>;
  // The two reads of the stores are the work: one thread each.
  Timelines ta;
  Timelines tb;
  {
    // The threads are joined at the end of this block, so tb is complete before it is read below.
    std::vector<std::jthread> threads;
    const std::size_t started =
        StartThreads(threads, 1, [&](std::size_t) { tb = PortTimelines(b); });
    ta = PortTimelines(a);
    if (started == 0) tb = PortTimelines(b);
  }
  std::vector<std::string> names = options.ports;
  if (names.empty()) {
    for (const auto& [name, changes] : ta) names.push_back(name);
    for (const auto& [name, changes] : tb) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
  }
  // Stands in for a port that a run lacks. It lives outside the lambda because a reference to it
  // is returned.
  const std::vector<PortChange> none;
  const auto of = [&](const Timelines& t,
                      const std::string& name) -> const std::vector<PortChange>& {
    for (const auto& [n, changes] : t) {
      if (n == name) return changes;
    }
    return none;
  };
  // Port by port, each on a thread of its own as far as there are threads.
  std::vector<std::vector<DiffStretch>> perPort(names.size());
  // Needs no lock: each call writes only its own slot of perPort, whose size is fixed, and the
  // timelines are only read.
  const auto compare = [&](std::size_t k) {
    perPort[k] = ComparePort(names[k], of(ta, names[k]), of(tb, names[k]), options);
  };
  {
    std::vector<std::jthread> threads;
    const std::size_t started =
        names.size() > 1
            ? StartThreads(threads, names.size() - 1, [&](std::size_t k) { compare(k + 1); })
            : 0;
    if (!names.empty()) compare(0);
    // Takes the ports that got no thread. With four ports and two threads started, the threads do
    // 1 and 2, and this thread 0 and 3.
    for (std::size_t k = started + 1; k < names.size(); ++k) compare(k);
  }
  CompareResult result;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (perPort[k].empty()) continue;
    result.portsThatDiffer.push_back(names[k]);
    result.stretches.insert(result.stretches.end(), perPort[k].begin(), perPort[k].end());
  }
  // Being stable, the sort keeps stretches with the same start in the order of names.
  std::stable_sort(result.stretches.begin(), result.stretches.end(),
                   [](const DiffStretch& x, const DiffStretch& y) { return x.start < y.start; });
  return result;
}

}  // namespace tamrix
