// The one record of global variables, with every initial value.
#pragma once

#include <cstdint>
#include <string>

#include "core/tables.h"

namespace tamrix {

// The last Find, which N and B repeat: its port and the masks that a value
// fits when (value AND ZeroMask) = 0 and (value OR FillMask) = 255.
struct LastFindState {
  bool Made = false;
  std::string Port;
  std::uint8_t ZeroMask = 0;
  std::uint8_t FillMask = 0;
};

struct GlobalState {
  bool Monochrome = false;
  ColourScheme Colours = ColourSchemeColour;  // the ten colour roles

  bool RedrawFromSamples = false;
  bool FileNamedOnCommandLine = false;
  std::uint16_t SavedTextMode = 3;
  bool ResetSeen = false;
  bool ContinueAvailable = false;
  bool EditMode = false;
  bool GridChanged = false;
  bool Modified = false;
  bool OutOfMemory = false;
  // A close request (window, SIGINT, SIGTERM) was taken as Esc by a dialog
  // or as Q by the edit loop, and not yet acted on.
  bool CloseRequested = false;

  std::string FileName = "*.hs?";  // at most 255
  std::string FileDirectory;       // at most 255
  std::uint8_t EditRow = 16;
  std::int32_t MaxTime = 0;
  std::uint16_t CursorStep = 0;
  std::uint8_t LastCursorStep = 0;
  std::int32_t RelativeOrigin = 0;
  std::int32_t CursorTime = 0;
  std::int32_t PageNumber = 0;
  std::uint8_t ClockIndex = 6;
  std::string LastMessage;  // at most 68
  bool RemarkShown = false;
  // Lines read by the current load; 32 bits so that large simulation
  // outputs load.
  std::int32_t LineCounter = 0;
  bool DataSeen = false;
  std::int32_t PreviousTime = 0;
  std::string PrintDevice;  // at most 255
  std::uint8_t MaxPortNumber = 3;
  LastFindState LastFind;

  MessageTable Messages;
  PrinterCodes Printer;
  ScreenLayout Layout;

  // The clock period selected by ClockIndex, in microseconds.
  std::int32_t Clock() const { return ClockTable[ClockIndex]; }
};

// Fixed string lengths.
inline constexpr std::size_t FileNameLength = 255;
inline constexpr std::size_t MessageLength = 68;
inline constexpr std::size_t MenuItemLength = 20;
inline constexpr std::size_t RemarkLength = 16;
inline constexpr std::size_t UserNameLength = 6;
inline constexpr std::size_t PinNameLength = 4;
inline constexpr std::size_t PortNameLength = 4;

}  // namespace tamrix
