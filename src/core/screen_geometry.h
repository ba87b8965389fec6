// Where everything stands on the 640 x 350 screen, in pixels: the one place
// of the screen's layout numbers. Text is drawn in 8 x 8 cells from the
// top-left corner of its first character.
#pragma once

namespace tamrix {
namespace Geometry {

// The screen.
inline constexpr int ScreenLeft = 0;
inline constexpr int ScreenTop = 0;
inline constexpr int ScreenRight = 639;
inline constexpr int ScreenBottom = 349;
inline constexpr int CharWidth = 8;
inline constexpr int LineHeight = 12;  // the text rows of the help screens

// The menu bar and its file-name field of twelve cells.
inline constexpr int MenuTextY = LineHeight - 6;
inline constexpr int FileNameX = ScreenLeft + 152;
inline constexpr int FileNameCells = 12;

// The diagram: sixteen bit rows and the interrupt row (rows 1..17 from the
// top), 250 steps of two pixels from the trace origin.
inline constexpr int DiagramLeft = ScreenLeft + 10;
inline constexpr int DiagramRight = ScreenRight - 10;
inline constexpr int DiagramTop = LineHeight + 4;
inline constexpr int RowOrigin = LineHeight + 4;
inline constexpr int RowPitch = 14;
inline constexpr int RowCount = 16;
inline constexpr int InterruptRow = RowCount + 1;
inline constexpr int DiagramBottom = (RowCount + 1) * RowPitch + DiagramTop + 6;
inline constexpr int HighLevelHeight = 7;
inline constexpr int TraceLeft = DiagramLeft + 80;
inline constexpr int TraceRight = 590;
inline constexpr int StepWidth = 2;
inline constexpr int CursorTop = 19;
inline constexpr int CursorBottom = 254;

// The baseline of diagram row j (1..17) and the low level of bit row r
// (0..15), and the x of step i (0..249).
constexpr int RowBaseline(int j) { return RowOrigin + RowPitch * j; }
constexpr int LowLevelY(int row) { return RowBaseline(row + 1) - 3; }
constexpr int StepX(int step) { return TraceLeft + StepWidth * step; }

// What lies under a pixel: the step whose two columns hold x on the rows of
// the diagram (cursor line's height), the trace row whose band (below the
// baseline of the row above, down to its own) holds y, and the menu-bar
// character cell (1..) under the pixel; -1 for none.
constexpr int StepAt(int x, int y) {
  if (y < CursorTop || y > CursorBottom || x < TraceLeft || x >= TraceRight) return -1;
  return (x - TraceLeft) / StepWidth;
}
constexpr int TraceRowAt(int x, int y) {
  if (x < DiagramLeft || x > DiagramRight || y <= RowBaseline(0) || y > RowBaseline(RowCount)) {
    return -1;
  }
  return (y - RowBaseline(0) - 1) / RowPitch;
}
inline constexpr int MenuBarTop = ScreenTop + 1;
inline constexpr int MenuBarBottom = DiagramTop - 1;
constexpr int MenuCellAt(int x, int y) {
  if (y < MenuBarTop || y > MenuBarBottom || x < CharWidth || x > ScreenRight) return -1;
  return x / CharWidth;
}

// The status panel below the diagram, with the message line at its top.
inline constexpr int PanelTop = DiagramBottom + 1;
inline constexpr int MessageX = ScreenLeft + 80;
inline constexpr int MessageY = PanelTop + LineHeight - 9;
inline constexpr int MessageBlankLeft = MessageX - 8;
inline constexpr int MessageBlankTop = MessageY - 1;
inline constexpr int MessageBlankRight = 632;
inline constexpr int MessageBlankBottom = MessageY + 7;

// The value fields of the status panel: where the text stands, and the
// rectangle blanked before it is written.
struct Field {
  int x;  // text position; also the left edge of the blanked rectangle
  int y;
  int blankTop;
  int blankRight;
  int blankBottom;
};

inline constexpr Field ClockField{264, 276, 276, 360, 283};
inline constexpr Field PageField{496, 276, 275, 576, 283};
// Blanked to the right edge of the panel: the free-memory figure of a heap
// that takes a share of the machine's memory has ten to thirteen digits.
inline constexpr Field MemoryField{496, 288, 288, 632, 295};
inline constexpr Field AbsField{40, 288, 287, 152, 295};
inline constexpr Field RelField{40, 300, 299, 152, 307};
inline constexpr Field PositionField{88, 312, 311, 112, 319};

struct PortColumn {
  Field portNo;
  Field name;
  Field dec;
  Field hex;
  Field bin;
};

inline constexpr PortColumn FirstColumn{{248, 288, 287, 280, 295},
                                        {208, 300, 299, 256, 307},
                                        {208, 312, 311, 232, 319},
                                        {208, 324, 323, 232, 331},
                                        {208, 336, 335, 272, 343}};
inline constexpr PortColumn SecondColumn{{376, 288, 287, 408, 295},
                                         {336, 300, 299, 384, 307},
                                         {336, 312, 311, 360, 319},
                                         {336, 324, 323, 360, 331},
                                         {336, 336, 335, 400, 343}};

// Where the dialogs open.
inline constexpr int FileNameInputX = 50;
inline constexpr int FileNameInputY = 80;
inline constexpr int FileMenuX = 100;  // the file list and the Continue choice
inline constexpr int FileMenuY = 80;
inline constexpr int QuestionX = 100;  // the Yes/No questions and other choices
inline constexpr int QuestionY = 100;
inline constexpr int PortValueInputX = 50;  // the whole port value of the edit mode
inline constexpr int PortValueInputY = 50;
inline constexpr int NameInputX = 100;  // user and pin names, the bit pattern of Find
inline constexpr int NameInputY = 100;
inline constexpr int PrintInputX = 50;  // the output of the print
inline constexpr int PrintInputY = 70;

}  // namespace Geometry
}  // namespace tamrix
