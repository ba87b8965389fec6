// The common shapes of an event line (and of an HSO interrupt line) read
// straight from the raw text, without normalising it first. A line is taken
// only when its meaning is plain from the raw text and it breaks no rule;
// everything else is left to the normalised way, which also reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/store/store.h"

namespace tamrix {

// A line taken here is read into the store's bulk record: an event (port
// number, value, pin or AppendedEvent::WholePort), or an interrupt mark
// (port AppendedEvent::MarkOnly). Its remark, upper case as the normalised
// line holds it, is copied to `remark`, which has room for RemarkLength
// characters; the record's `remark` offset is 0, into that text.
//
// True when `raw` is such a line and its time is neither above the largest
// file time nor below `previousTime`. False leaves nothing decided: the line
// must go the normalised way.
bool ReadFastLine(std::string_view raw, bool hso, std::int32_t previousTime,
                  std::uint8_t maxPortNumber, AppendedEvent& line, char* remark);

// The two ways ReadFastLine tries, in this order. The first takes only the
// shape a simulator writes most, the time column, a tab, the port field, a
// tab and the value ("00,001 234.5<TAB>P01.3<TAB>1"), which has no remark,
// and reads it at once; where it takes a line, the second reads the same
// from it.
bool ReadPlainHsoLine(std::string_view raw, std::int32_t previousTime, std::uint8_t maxPortNumber,
                      AppendedEvent& line);
bool ReadFastLineAnyShape(std::string_view raw, bool hso, std::int32_t previousTime,
                          std::uint8_t maxPortNumber, AppendedEvent& line, char* remark);

}  // namespace tamrix
