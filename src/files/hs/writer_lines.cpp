/*
 * Formats events and interrupt marks as text in the caller's buffer, and maps port names to slot
 * numbers. Each Put function writes at `out` and returns the new end, where the next piece
 * continues. The caller supplies enough room and the value last written for the port.
 */
#include "files/hs/writer_lines.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "core/conversions.h"
#include "files/common/written_events.h"

namespace tamrix {
namespace {

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* PutHsoTime(char* out, std::int32_t time) {
  if (PutHsoColumn(out, time)) return out + HsoTimeColumn;
  std::string column;
  AppendHsoTime(column, time);
  return Put(out, column);
}

}  // namespace

char* PutEventLine(char* out, FileKind kind, const EventView& event, std::uint8_t last) {
  if (kind == FileKind::Hso) {
    out = PutHsoTime(out, event.Time);
  } else {
    out = std::to_chars(out, out + 16, event.Time).ptr;
  }
  *out++ = '\t';
  *out++ = 'P';
  out = Put(out, event.Port.substr(0, 8));
  // From 0x05 to 0x07 the difference is 0x02, so pin 1 is written with value 1. An unchanged
  // value, or several changed bits, gives the whole port as two hex digits.
  const auto diff = static_cast<std::uint8_t>(last ^ event.Value);
  if (std::popcount(diff) == 1) {
    const int bit = std::countr_zero(diff);
    *out++ = '.';
    *out++ = static_cast<char>('0' + bit);
    *out++ = '\t';
    *out++ = (event.Value >> bit) & 1 ? '1' : '0';
  } else {
    *out++ = '\t';
    *out++ = HexDigits[event.Value >> 4];
    *out++ = HexDigits[event.Value & 15];
  }
  const std::string_view remark = event.Remark.substr(0, 32);
  if (HasRemarkText(remark)) {
    *out++ = '\t';
    *out++ = ';';
    out = PutRemarkText(out, remark);
  }
  return out;
}

char* PutMarkLine(char* out, std::int32_t time) {
  out = PutHsoTime(out, time);
  *out++ = '\t';
  return Put(out, InterruptText);
}

// Copies names and masks, so a port added to the store later falls into the shared slot.
PortSlots::PortSlots(Store& store) {
  for (int i = 0; i < store.PortCount(); ++i) {
    names_.push_back(store.PortAt(i).Name);
    masks_.push_back(store.PortAt(i).Mask);
  }
}

std::size_t PortSlots::SlotOf(std::string_view port, std::uint8_t& mask) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == port) {
      mask = masks_[i];
      return i;
    }
  }
  // An event of a port that is not in the list: written as it stands.
  mask = 0xFF;
  // One past the last listed port, the extra slot that Count includes.
  return names_.size();
}

}  // namespace tamrix
