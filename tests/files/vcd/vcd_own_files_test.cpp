// VCD files of this program's own layout, read back: the exact names of
// its comment, the names from scopes and wires when another tool dropped
// the comment, escaped remarks, and the layout of one wire per pin.
#include <gtest/gtest.h>

#include <string>

#include "files/vcd/vcd_reader.h"
#include "files/vcd/vcd_test_support.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

// A file that says it comes from this program, with its definitions
// (comment and scopes) and its changes.
std::string Own(const std::string& definitions, const std::string& body) {
  return "$version Tamrix 1.0.0 $end\n$timescale 1 us $end\n" + definitions +
         "$enddefinitions $end\n" + body;
}

// Port 01 in scope `scope` as the vector ! with the remarks in r.
std::string Port1(const std::string& scope) {
  return "$scope module " + scope +
         " $end\n$var wire 8 ! P01 [7:0] $end\n$var string 1 r remark $end\n$upscope $end\n";
}

struct OwnCase {
  const char* name;
  std::string vcd;
  std::string events;  // EventsText of the store
  std::string names;   // AllNamesText of the store
};

const std::string Init1 = "0 01 FF INIT";
const std::string Init3 = "0 03 FF INIT";

std::vector<OwnCase> Cases() {
  return {
      {"remarks with octal, hex and C escapes",
       Own(Port1("P01"),
           "#0\n$dumpvars\nb0 !\nsLEDS\\040INIT\\x21 r\n$end\n"
           "#2\nb1 !\nsA\\\\B\\tC\\\"D\\?E\\qF\\101\\60 r\n"),
       Init1 + "|0 01 00 LEDS INIT!|2 01 01 A\\B\tC\"D?E\\qFA0", "01:"},
      {"an empty remark string is no remark",
       Own(Port1("P01"), "#0\n$dumpvars\nb0 !\ns r\n$end\n#3\nb1 !\nsGO r\n#4\nb10 !\ns r\n"),
       Init1 + "|0 01 00 -|3 01 01 GO|4 01 02 -", "01:"},
      {"the comment gives the exact names, found by the scope's identifier",
       Own("$comment Tamrix names P01=A.B P01.0=WR\\\\ P01.3=D[0] P01.5=$end P01.6=X\\x20Y "
           "P03= P03.0=RxD $end\n" +
               Port1("A_B") +
               "$scope module P03 $end\n$var wire 8 # P03 [7:0] $end\n$upscope $end\n",
           "#0\n$dumpvars\nb0 !\nb11111110 #\n$end\n"),
       Init3 + "|" + Init1 + "|0 01 00 -|0 03 FE -", "01:A.B.0=WR\\.3=D[0].5=$end.6=X Y 03:.0=RxD"},
      {"names are cut to the lengths that the store keeps",
       Own("$comment Tamrix names P01=SEVENTY P01.1=FIVES $end\n" + Port1("SEVENTY"), "#1\nb0 !\n"),
       Init1 + "|1 01 00 -", "01:SEVENT.1=FIVE"},
      {"without the comment: scope and wires, a first name's identifier gives the name",
       Own("$scope module SERIAL $end\n$var wire 8 # P03 [7:0] $end\n$var wire 1 a RxD $end\n"
           "$var wire 1 b TxD $end\n$var wire 1 c bit2 $end\n$var wire 1 d INT1 $end\n"
           "$var wire 1 e KEY $end\n$var wire 1 f T1 $end\n$var wire 1 g WR_ $end\n"
           "$var wire 1 h RD\\ $end\n$upscope $end\n",
           "#0\nb0 #\n"),
       Init3 + "|0 03 00 -", "03:SERIAL.0=RxD.1=TxD.3=INT1.4=KEY.5=T1.6=WR\\.7=RD\\"},
      {"one wire per pin, mapped by the names of the comment",
       Own("$comment Tamrix names P01=KEYPAD P01.3=ROW3 $end\n"
           "$scope module KEYPAD $end\n$var wire 1 a KEYPAD_0 $end\n$var wire 1 b KEYPAD_1 $end\n"
           "$var wire 1 c KEYPAD_2 $end\n$var wire 1 d KEYPAD_ROW3 $end\n"
           "$var wire 1 e KEYPAD_4 $end\n$var wire 1 f KEYPAD_5 $end\n"
           "$var wire 1 g KEYPAD_6 $end\n$var wire 1 h KEYPAD_7 $end\n$upscope $end\n",
           "#0\n$dumpvars\n1a\n0b\n1c\n0d\n1e\n1f\n1g\n0h\n$end\n#5\n1d\n#6\n"),
       Init1 + "|0 01 75 -|5 01 7D -", "01:KEYPAD.3=ROW3"},
      {"one wire per pin without the comment: the wires named like pins",
       Own("$scope module P01 $end\n$var wire 1 a P01_0 $end\n$var wire 1 d P01_3 $end\n"
           "$upscope $end\n",
           "#0\n0a\n#2\n0d\n"),
       Init1 + "|0 01 FE -|2 01 F6 -", "01:"},
  };
}

TEST(VcdOwnFilesTest, EachConstruct) {
  for (const OwnCase& c : Cases()) {
    VcdStore v;
    EXPECT_EQ(v.Read(c.vcd), VcdReadStatus::Ok) << c.name << "\n" << v.listener.text;
    EXPECT_EQ(v.listener.text, "") << c.name;
    EXPECT_EQ(EventsText(v.store), c.events) << c.name;
    EXPECT_EQ(AllNamesText(v.store), c.names) << c.name;
  }
}

}  // namespace
}  // namespace tamrix::testing
