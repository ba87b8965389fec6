/*
 * Formats numbers and port data as text and puts them into the panel's fields, whose places come
 * from the screen geometry. Single fields go through Write, which blanks and then draws. A port
 * column is blanked as a whole by WriteColumn before its five texts are drawn, so a missing port
 * leaves an empty column.
 */
#include "display/status_fields.h"

#include <cstdint>
#include <string>

#include "core/conversions.h"
#include "core/screen_geometry.h"
#include "display/screen_frame.h"

namespace tamrix {

namespace {

using Geometry::AbsField;
using Geometry::ClockField;
using Geometry::Field;
using Geometry::FirstColumn;
using Geometry::MemoryField;
using Geometry::PageField;
using Geometry::PortColumn;
using Geometry::PositionField;
using Geometry::RelField;
using Geometry::SecondColumn;

void Blank(Context& ctx, const Field& field) {
  ctx.screen.SetFillStyle(FillKind::Solid, Colour::Black);
  ctx.screen.Bar(field.x, field.blankTop, field.blankRight, field.blankBottom);
}

void Write(Context& ctx, const Field& field, std::string_view text, int colour) {
  Blank(ctx, field);
  WriteText(ctx, field.x, field.y, text, colour);
}

std::string Grouped(std::int64_t number) {
  std::string text = std::to_string(number);
  GroupDigits(text);
  return text;
}

// Gives highBit + 1 digits, highest bit first: value 5 with highBit 3 becomes 0101. Bits above
// highBit are not shown.
std::string BinDigits(std::uint8_t value, int highBit) {
  std::string text;
  for (int bit = highBit; bit >= 0; --bit) text += ((value >> bit) & 1) != 0 ? '1' : '0';
  return text;
}

std::string WithoutLeadingBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

void BlankColumn(Context& ctx, const PortColumn& column) {
  for (const Field* field : {&column.portNo, &column.name, &column.dec, &column.hex, &column.bin})
    Blank(ctx, *field);
}

void WriteColumn(Context& ctx, const PortColumn& column, const PortRecord* port,
                 std::uint8_t value) {
  BlankColumn(ctx, column);
  // Tested after the blanking, so the data of a port that is gone does not stay on display.
  if (port == nullptr) return;
  const int colour = ctx.g.Colours.ValueColour;
  WriteText(ctx, column.portNo.x, column.portNo.y, port->Name, colour);
  WriteText(ctx, column.name.x, column.name.y, WithoutLeadingBlanks(port->UserName), colour);
  // The byte is promoted to int here and so comes out as a decimal number, not as a character.
  WriteText(ctx, column.dec.x, column.dec.y, std::to_string(value), colour);
  WriteText(ctx, column.hex.x, column.hex.y, ByteToHex(value), colour);
  WriteText(ctx, column.bin.x, column.bin.y, BinDigits(value, port->HighBit), colour);
}

}  // namespace

void UpdateClockField(Context& ctx) {
  Write(ctx, ClockField, Grouped(ctx.g.Clock()), ctx.g.Colours.AlertColour);
}

void UpdateMemoryField(Context& ctx) {
  const std::uint64_t largest = ctx.heap.LargestFreeBlock();
  // The subtraction is unsigned: without the test, a block smaller than MemoryReserve would wrap
  // to a huge number instead of showing 0.
  const std::uint64_t free = largest > MemoryReserve ? largest - MemoryReserve : 0;
  Write(ctx, MemoryField, std::to_string(free), ctx.g.Colours.ValueColour);
}

void UpdateCursorFields(Context& ctx) {
  const GlobalState& g = ctx.g;
  Write(ctx, PageField, std::to_string(g.PageNumber), g.Colours.ValueColour);
  Write(ctx, AbsField, Grouped(g.CursorTime) + " us", g.Colours.MarkColour);
  // Both times are made signed first, so a cursor before the origin gives a negative result: 100
  // and 250 give -150.
  const std::int64_t relative =
      static_cast<std::int64_t>(g.CursorTime) - static_cast<std::int64_t>(g.RelativeOrigin);
  Write(ctx, RelField, Grouped(relative) + " us", g.Colours.MessageColour);
  Write(ctx, PositionField, std::to_string(g.CursorStep), Colour::White);
}

void UpdatePortFields(Context& ctx, std::uint8_t firstValue, std::uint8_t secondValue) {
  WriteColumn(ctx, FirstColumn, ctx.store.CurrentPort(), firstValue);
  // The following port is asked for only when there is a current one. Without a second port its
  // column is just blanked and secondValue goes unused.
  WriteColumn(ctx, SecondColumn, ctx.store.CurrentPort() ? ctx.store.PortAfterCurrent() : nullptr,
              secondValue);
}

// The clock and memory fields keep their contents.
void ClearValueFields(Context& ctx) {
  for (const Field* field : {&PageField, &AbsField, &RelField, &PositionField}) Blank(ctx, *field);
  BlankColumn(ctx, FirstColumn);
  BlankColumn(ctx, SecondColumn);
}

}  // namespace tamrix
