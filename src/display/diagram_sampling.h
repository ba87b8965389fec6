// Sampling of one diagram page from the store into LevelGrid, RemarkGrid and
// InterruptSteps.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace tamrix {

// What a displayed port shows before its first event (every port normally
// has one at time 0): the value a port has when it is created.
inline constexpr std::uint8_t ValueBeforeFirstEvent = 255;

// Samples the page that starts at pageStart with the current clock. Each
// step is looked up in the store's indexes instead of walking the events in
// between, so the cost is O(log N) per step however many events and marks
// the page holds. Leaves CurrentEvent on the first event after the last
// sampled step (while the scan had not reached the end of the list) and the
// interrupt cursor on the first mark when there is port data, else on the
// first mark not earlier than pageStart (or the last mark).
void SamplePage(Context& ctx, std::int64_t pageStart, bool hasData);

}  // namespace tamrix
