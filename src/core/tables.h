// The constant tables of the program: colour schemes, screen geometry,
// clock periods, message texts, printer control bytes and the heap reserve.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/screen_geometry.h"

namespace tamrix {

using MessageCode = int;  // 0..255

namespace Msg {
inline constexpr MessageCode Ok = 0;
inline constexpr MessageCode FileSaved = 1;
inline constexpr MessageCode Aborted = 27;
inline constexpr MessageCode CannotOpen = 128;
inline constexpr MessageCode ReadWriteError = 129;
inline constexpr MessageCode InvalidTime = 130;
inline constexpr MessageCode PortMissing = 131;
inline constexpr MessageCode InvalidPort = 132;
inline constexpr MessageCode ValueMissing = 133;
inline constexpr MessageCode InvalidValue = 134;
inline constexpr MessageCode NoMemoryPort = 135;
inline constexpr MessageCode NoMemoryData = 136;
inline constexpr MessageCode NoData = 137;
inline constexpr MessageCode NoPorts = 138;
inline constexpr MessageCode NilPointer = 139;
inline constexpr MessageCode InvalidPortNo = 140;
inline constexpr MessageCode InvalidPortValue = 141;
inline constexpr MessageCode NotFound = 142;
inline constexpr MessageCode TimeOrder = 143;
inline constexpr MessageCode Undefined = 144;
inline constexpr MessageCode TimeTooLarge = 145;
inline constexpr MessageCode InvalidMaxTime = 146;
inline constexpr MessageCode NoMemory = 147;
inline constexpr MessageCode InvalidFileName = 148;
inline constexpr MessageCode InvalidUserName = 149;
inline constexpr MessageCode PrinterCannotOpen = 150;
inline constexpr MessageCode PrintIoError = 151;
inline constexpr MessageCode PrintTerminated = 152;
inline constexpr MessageCode Printing = 153;
inline constexpr MessageCode InvalidGoTime = 160;      // G: not a time, or out of range
inline constexpr MessageCode NoFindToRepeat = 161;     // N or B before any Find
inline constexpr MessageCode SimulationStopped = 162;  // R: Esc or a close request during the run
inline constexpr MessageCode SimulationFailed = 163;   // R: the reason follows on the line
inline constexpr MessageCode NoSimulator = 164;        // R where no program can be started
}  // namespace Msg

// The sixteen colours of the screen by their EGA names (palette indices).
namespace Colour {
inline constexpr int Black = 0;
inline constexpr int Blue = 1;
inline constexpr int Green = 2;
inline constexpr int Cyan = 3;
inline constexpr int Red = 4;
inline constexpr int Magenta = 5;
inline constexpr int Brown = 6;
inline constexpr int LightGray = 7;
inline constexpr int DarkGray = 8;
inline constexpr int LightBlue = 9;
inline constexpr int LightGreen = 10;
inline constexpr int LightCyan = 11;
inline constexpr int LightRed = 12;
inline constexpr int LightMagenta = 13;
inline constexpr int Yellow = 14;
inline constexpr int White = 15;
}  // namespace Colour

// The ten colour roles; Monochrome chooses the column.
struct ColourScheme {
  int DiagramColour;
  int BarColour;
  int AccentColour;
  int GridColour;
  int BarTextColour;
  int ValueColour;
  int MessageColour;
  int AlertColour;
  int RemarkColour;
  int MarkColour;
};

inline constexpr ColourScheme ColourSchemeColour{
    Colour::Blue,       Colour::Cyan,      Colour::Red,      Colour::LightGray,    Colour::DarkGray,
    Colour::LightGreen, Colour::LightCyan, Colour::LightRed, Colour::LightMagenta, Colour::Yellow};
inline constexpr ColourScheme ColourSchemeMonochrome{
    Colour::Black, Colour::Cyan,  Colour::White, Colour::LightGray, Colour::DarkGray,
    Colour::White, Colour::White, Colour::White, Colour::White,     Colour::White};

inline constexpr int StepsPerPage = 250;

// The fixed screen geometry of the global state, in pixels (see
// core/screen_geometry.h).
struct ScreenLayout {
  int ScreenLeft = Geometry::ScreenLeft;
  int ScreenTop = Geometry::ScreenTop;
  int ScreenRight = Geometry::ScreenRight;
  int ScreenBottom = Geometry::ScreenBottom;
  int LineHeight = Geometry::LineHeight;
  int DiagramLeft = Geometry::DiagramLeft;
  int RowOrigin = Geometry::RowOrigin;
  int RowPitch = Geometry::RowPitch;
  int DiagramRight = Geometry::DiagramRight;
  int RowCount = Geometry::RowCount;
  int DiagramTop = Geometry::DiagramTop;
  int DiagramBottom = Geometry::DiagramBottom;
  int HighLevelHeight = Geometry::HighLevelHeight;
  int StepsPerPage = tamrix::StepsPerPage;
  int TraceLeft = Geometry::TraceLeft;
  int PanelTop = Geometry::PanelTop;
  int MessageLineY = Geometry::MessageY;
};
inline constexpr int ClockCount = 21;

// Clock periods in microseconds, indexed 1..21 (entry 0 unused).
inline constexpr std::array<std::int32_t, ClockCount + 1> ClockTable = {
    0,    1,    2,     5,     10,    20,     50,     100,    200,     500,     1000,
    2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000, 2000000, 5000000};

struct PrinterCodes {
  std::uint8_t PrnEscape = 27;
  std::uint8_t PrnBitImage = 75;
  std::uint8_t PrnCarriageReturn = 13;
  std::uint8_t PrnLineFeed = 10;
  std::uint8_t PrnFormFeed = 12;
  std::uint8_t PrnLineSpacing = 65;
  std::uint8_t PrnReset = 64;
  std::uint8_t PrnApplySpacing = 50;
  std::uint8_t PrnSpacingValue = 8;
  std::uint8_t PrnMarginFill = 32;
  std::uint8_t PrnCancel = 24;
};

// Heap bytes the store never takes.
inline constexpr std::uint64_t MemoryReserve = 10000;

// Simulated sizes of the heap records.
inline constexpr std::uint64_t PortRecordSize = 67;
inline constexpr std::uint64_t EventRecordSize = 35;
inline constexpr std::uint64_t InterruptMarkSize = 12;
inline constexpr std::uint64_t MenuItemSize = 33;

// The texts of the message line, by MessageCode.
using MessageTable = std::array<std::string, 256>;
void FillMessageTable(MessageTable& table);

// The one-character remark (character 24) of an event without remark.
inline constexpr char NoRemarkChar = '\x18';
inline constexpr std::string_view NoRemarkMark = "\x18";

// The remark of the event that M puts at the max time to mark the end of
// the data.
inline constexpr std::string_view EndOfDataRemark = "END OF DATA";

}  // namespace tamrix
