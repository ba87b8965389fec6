/*
 * Holds the wording of the two help screens as constant tables. DrawHelpScreen walks one of them
 * from front to back, EditHelp when EditMode is set and ViewHelp otherwise, and places each entry
 * by its own column and row. Entries do not depend on each other, so a row can occur more than
 * once, and the later entry is then drawn after the earlier one. The extern declarations in the
 * header give the const arrays external linkage, which they would lack without this include.
 */
#include "display/help_texts.h"

namespace tamrix {

namespace {

// A text of full width: 69 cells of 8 pixels, starting at column 5 (x = 40), end at x = 592,
// inside the 640 pixels of the screen.
constexpr std::string_view Blanks69 =
    "                                                                     ";

}  // namespace

// One entry more than HelpLineCount does not compile, but one fewer does: the last entry is then
// zeroed, an empty text at column 0, row 0. Change the constant together with the tables, as both
// share it.
const std::array<HelpLine, HelpLineCount> ViewHelp = {{
    {5, 1, 14, ""},
    {5, 2, 14, ""},
    {5, 3, 14, ""},
    {5, 4, 14, ""},
    {5, 5, 14, ""},
    {5, 6, 14, Blanks69},
    {5, 2, 11, "View cursor movement commands:        The other commands:            "},
    {5, 4, 15,
     "->        one clock period up         \x18"
     "      clock up                "},
    {5, 5, 15,
     "<-        one clock period down       \x19"
     "      clock down              "},
    {5, 6, 15, "TAB       ten clock period up         PgUp   previous port           "},
    {5, 7, 15, "Shift-TAB ten clock period down       PgDn   next port               "},
    {5, 8, 15, "Home      to left margin              0      set rel. time to current"},
    {5, 9, 15, "End       to right margin             L      load HSI/HSO file       "},
    {5, 10, 15, "Ctrl-Home to time 0                   S      save HSI file           "},
    {5, 11, 15, "Ctrl-End  to last time in file        F      find data combination   "},
    {5, 12, 15, "+         to next data change         E      edit data               "},
    {5, 13, 15, "-         to previous data change     U      edit user port names    "},
    {5, 14, 15, "Ctrl ->   to next page                P      print image on printer  "},
    {5, 15, 15, "Ctrl <-   to previous page            Q      return to DOS           "},
    {5, 16, 15, "                                      H      view this Help-screen   "},
    {5, 17, 15, Blanks69},
    {5, 26, 14, "  Tamrix 1.01   11.11.1991                   press  any key ...  "},
}};

// Both command columns of a row are one string, so a changed text on the left must keep its length
// or the right column shifts. The code \x18 takes a single cell: in row 11 it stands at cell 39,
// right under the P of PgDn in row 10.
const std::array<HelpLine, HelpLineCount> EditHelp = {{
    {5, 1, 14, ""},
    {5, 2, 14, ""},
    {5, 3, 14, ""},
    {5, 4, 14, Blanks69},
    {5, 3, 14, ""},
    {5, 4, 14, Blanks69},
    {5, 4, 11, "Edit cursor movement commands:         The other commands:           "},
    {5, 6, 15, "->        one clock period up          A      add new port           "},
    {5, 7, 15, "<-        one clock period down        D      delete port            "},
    {5, 8, 15, "TAB       ten clock period up          M      set maximal time       "},
    {5, 9, 15, "Shift-TAB ten clock period down        PgUp   previous bit           "},
    {5, 10, 15, "Home      to left margin               PgDn   next bit               "},
    {5, 11, 15,
     "End       to right margin              \x18"
     "      clock up               "},
    {5, 12, 15,
     "+         to next bit data change      \x19"
     "      clock down             "},
    {5, 13, 15, "-         to previous bit data change  Q      return to view         "},
    {5, 14, 15, "                                       Ins    Local/Continual changes"},
    {5, 15, 15, "                                       Enter  edit REM               "},
    {5, 16, 15, "                                       *      Global port data change"},
    {5, 17, 15, "                                  Ctrl-PgUp   previous port          "},
    {5, 18, 15, "                                  Ctrl-PgDn   next port              "},
    {5, 19, 15, "                                       H      view this Help-screen  "},
    {5, 26, 14, "                                              press  any key ...     "},
}};

}  // namespace tamrix
