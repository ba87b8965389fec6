#include "display/status_fields.h"

#include <cstdint>
#include <string>

#include "core/conversions.h"
#include "display/screen_frame.h"

namespace tamrix {

namespace {

struct Field {
  int x;  // text position; also the left edge of the blanked rectangle
  int y;
  int blankTop;
  int blankRight;
  int blankBottom;
};

constexpr Field ClockField{264, 276, 276, 360, 283};
constexpr Field PageField{496, 276, 275, 576, 283};
// Blanked as wide as the Page field: the free-memory figure of this
// platform has nine digits, one more than the field's original width.
constexpr Field MemoryField{496, 288, 288, 576, 295};
constexpr Field AbsField{40, 288, 287, 152, 295};
constexpr Field RelField{40, 300, 299, 152, 307};
constexpr Field PositionField{88, 312, 311, 112, 319};

struct PortColumn {
  Field portNo;
  Field name;
  Field dec;
  Field hex;
  Field bin;
};

constexpr PortColumn FirstColumn{{248, 288, 287, 280, 295},
                                 {208, 300, 299, 256, 307},
                                 {208, 312, 311, 232, 319},
                                 {208, 324, 323, 232, 331},
                                 {208, 336, 335, 272, 343}};
constexpr PortColumn SecondColumn{{376, 288, 287, 408, 295},
                                  {336, 300, 299, 384, 307},
                                  {336, 312, 311, 360, 319},
                                  {336, 324, 323, 360, 331},
                                  {336, 336, 335, 400, 343}};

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
  if (port == nullptr) return;
  const int colour = ctx.g.Colours.ValueColour;
  WriteText(ctx, column.portNo.x, column.portNo.y, port->Name, colour);
  WriteText(ctx, column.name.x, column.name.y, WithoutLeadingBlanks(port->UserName), colour);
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
  const std::uint64_t free = largest > MemoryReserve ? largest - MemoryReserve : 0;
  Write(ctx, MemoryField, std::to_string(free), ctx.g.Colours.ValueColour);
}

void UpdateCursorFields(Context& ctx) {
  const GlobalState& g = ctx.g;
  Write(ctx, PageField, std::to_string(g.PageNumber), g.Colours.ValueColour);
  Write(ctx, AbsField, Grouped(g.CursorTime) + " us", g.Colours.MarkColour);
  const std::int64_t relative =
      static_cast<std::int64_t>(g.CursorTime) - static_cast<std::int64_t>(g.RelativeOrigin);
  Write(ctx, RelField, Grouped(relative) + " us", g.Colours.MessageColour);
  Write(ctx, PositionField, std::to_string(g.CursorStep), Colour::White);
}

void UpdatePortFields(Context& ctx, std::uint8_t firstValue, std::uint8_t secondValue) {
  WriteColumn(ctx, FirstColumn, ctx.store.CurrentPort(), firstValue);
  WriteColumn(ctx, SecondColumn, ctx.store.CurrentPort() ? ctx.store.PortAfterCurrent() : nullptr,
              secondValue);
}

void ClearValueFields(Context& ctx) {
  for (const Field* field : {&PageField, &AbsField, &RelField, &PositionField}) Blank(ctx, *field);
  BlankColumn(ctx, FirstColumn);
  BlankColumn(ctx, SecondColumn);
}

}  // namespace tamrix
