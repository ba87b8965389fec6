#include "view/find_command.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "view/bitmask_input.h"
#include "view/port_menu.h"
#include "widgets/line_input.h"
#include "widgets/popup_menu.h"

namespace tamrix {
namespace {

constexpr std::string_view AnyValuePattern = "xxxxxxxx";
constexpr int ValueInputLength = 3;

// What the search looks for: value v fits when (v AND zero) = 0 and
// (v OR fill) = 255.
struct SearchMasks {
  std::uint8_t zero;
  std::uint8_t fill;
};

SearchMasks ExactValue(std::uint8_t value) {
  const auto other = static_cast<std::uint8_t>(~value);
  return {other, other};
}

// The two masks of a pattern, one digit per cell, read as binary numbers.
SearchMasks PatternMasks(const std::string& pattern) {
  std::string zero;
  std::string fill;
  for (char c : pattern) {
    zero += c == '0' ? '1' : '0';
    fill += c == '1' ? '0' : '1';
  }
  return {static_cast<std::uint8_t>(BinToNumber(zero).value),
          static_cast<std::uint8_t>(BinToNumber(fill).value)};
}

enum class Form { Decimal, Hex, Pattern };

// The form menu; nothing after Esc.
std::optional<Form> ChooseForm(Context& ctx, const PortRecord& port) {
  ctx.menu.AddMenuItem("Decimal value");
  ctx.menu.AddMenuItem("Hex value");
  ctx.menu.AddMenuItem("BitMask value");
  PopupMenu(ctx, 3, "Select value to find on port " + port.Name + ":", Geometry::QuestionX,
            Geometry::QuestionY);
  if (!ctx.menu.HasCursor()) return std::nullopt;
  const int chosen = ctx.menu.Cursor();
  ctx.menu.FreeMenuItems();
  return chosen == 0 ? Form::Decimal : chosen == 1 ? Form::Hex : Form::Pattern;
}

std::optional<std::uint8_t> AskDecimal(Context& ctx) {
  const std::string text = LineInput(ctx, "", "Enter Port Value (0..255):", ValueInputLength,
                                     Geometry::PortValueInputX, Geometry::PortValueInputY);
  const DecimalResult read = DecimalToNumber(text);
  if (read.errorPosition != 0 || read.value < 0 || read.value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(read.value);
}

std::optional<std::uint8_t> AskHex(Context& ctx) {
  const std::string text = LineInput(ctx, "", "Enter Port Value (00 .. FF):", ValueInputLength,
                                     Geometry::PortValueInputX, Geometry::PortValueInputY);
  const WordResult read = HexToNumber(text);
  if (read.errorPosition != 0 || read.value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(read.value);
}

// The first event after the cursor time (the last event when none is later)
// and from it on the first event of the port that fits; the event cursor and
// CursorTime go to it. False when there is none.
bool Search(Context& ctx, const PortRecord& port, SearchMasks masks) {
  Store& store = ctx.store;
  const EventPos last = store.EventCount() - 1;
  const EventPos start = std::min(store.SeekTime(ctx.g.CursorTime + 1), last);
  // The walk of the list ends on its last event, which is tested once more
  // by the same rule; the scan from `start` has already covered it.
  const EventPos found = store.FindPortValue(start, port.Name, masks.zero, masks.fill);
  if (found == NoEvent) {
    store.SetCurrentEvent(last);  // where the walk ended
    return false;
  }
  store.SetCurrentEvent(found);
  ctx.g.CursorTime = store.EventTime(found);
  return true;
}

}  // namespace

MessageCode FindCommand(Context& ctx) {
  Store& store = ctx.store;
  if (store.EventCount() == 0 || store.CurrentEvent() == NoEvent) return Msg::NoData;
  if (store.CurrentPort() == nullptr) return Msg::NoPorts;

  PortRecord* port = nullptr;
  std::optional<Form> form;
  while (!form) {
    port = ChoosePort(ctx).port;
    if (port == nullptr) return Msg::Ok;
    form = ChooseForm(ctx, *port);
  }
  // The port shown in the lower half stays there when it is found.
  const bool lowerPort = store.PortAfterCurrent() == port;

  std::optional<SearchMasks> masks;
  if (*form == Form::Pattern) {
    const std::string pattern =
        BitmaskInput(ctx, port->HighBit, Geometry::NameInputX, Geometry::NameInputY);
    // A close request: the command ends and nothing moves.
    if (pattern.empty()) return Msg::Ok;
    if (pattern != AnyValuePattern) masks = PatternMasks(pattern);
  } else {
    const std::optional<std::uint8_t> value =
        *form == Form::Decimal ? AskDecimal(ctx) : AskHex(ctx);
    if (!value) return Msg::InvalidPortValue;
    masks = ExactValue(*value);
  }
  // N and B repeat this search; "xxxxxxxx" there finds any event of the port.
  const SearchMasks repeated = masks.value_or(SearchMasks{0x00, 0xFF});
  ctx.g.LastFind = {true, port->Name, repeated.zero, repeated.fill};
  // "xxxxxxxx" fits any value: found where the cursor is.
  if (masks && !Search(ctx, *port, *masks)) return Msg::NotFound;
  if (!lowerPort) store.FindPort(port->Name);
  return Msg::Ok;
}

}  // namespace tamrix
