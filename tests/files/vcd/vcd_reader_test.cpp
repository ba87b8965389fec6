// The VCD reader on small hand-written files, one construct at a time.
#include "files/vcd/vcd_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/vcd/vcd_format.h"
#include "files/vcd/vcd_test_support.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

// A header with the given time scale and declarations, then the changes.
std::string Vcd(const std::string& timescale, const std::string& vars, const std::string& body) {
  return "$date today $end\n$version some simulator $end\n$comment a test $end\n"
         "$timescale " +
         timescale + " $end\n$scope module top $end\n" + vars +
         "$upscope $end\n$enddefinitions $end\n" + body;
}

const std::string P1 = "$var wire 8 ! P1 [7:0] $end\n";

// The events and marks must match in full, while the problems text need only occur somewhere in
// what was reported. An empty problems text is stricter: the listener must have heard nothing.
struct ReaderCase {
  const char* name;
  std::string vcd;
  VcdReadStatus status;
  std::string events;    // EventsText of the store
  std::string problems;  // what the listener heard ("" for nothing)
  std::string marks = "";
};

// Time, port, value and remark, the form of each event in the expected texts; a dash stands for no
// remark. Each port that is read begins with such an event, all pins high at time 0.
const std::string Init1 = "0 01 FF INIT";

// Times are cut down to whole microseconds and the last value within one wins: at 10 ns, #99 is
// 990 ns and belongs to 0, so b10 replaces b1, while #100 and #150 both belong to 1. Bits that no
// signal drives stay high, so b0101 on four bits gives F5. INTERRUPT makes a mark when its level
// goes from low to high, with x and z counting as high: x at 3 marks, 1 at 5 does not, and after
// the 0 at 6 the z at 8 marks again.
std::vector<ReaderCase> Cases() {
  return {
      {"microseconds", Vcd("1 us", P1, "#0\n$dumpvars\nb00111100 !\n$end\n#250\nb10111100 !\n"),
       VcdReadStatus::Ok, Init1 + "|0 01 3C -|250 01 BC -", ""},
      {"joined timescale and ms", Vcd("100ms", P1, "#0\nb0 !\n#3\nb1 !\n"), VcdReadStatus::Ok,
       Init1 + "|0 01 00 -|300000 01 01 -", ""},
      {"10 ns rounds down, the last change of a microsecond wins",
       Vcd("10 ns", P1, "#0\nb1 !\n#99\nb10 !\n#100\nb11 !\n#150\nb100 !\n#250\nb101 !\n"),
       VcdReadStatus::Ok, Init1 + "|0 01 02 -|1 01 04 -|2 01 05 -", ""},
      {"100 ps", Vcd("100 ps", P1, "#9999\nb1 !\n#10000\nb10 !\n#25000\nb11 !\n"),
       VcdReadStatus::Ok, Init1 + "|0 01 01 -|1 01 02 -|2 01 03 -", ""},
      {"fs and s", Vcd("1 fs", P1, "#1999999999\nb0 !\n"), VcdReadStatus::Ok, Init1 + "|1 01 00 -",
       ""},
      {"seconds", Vcd("1 s", P1, "#2\nb0 !\n"), VcdReadStatus::Ok, Init1 + "|2000000 01 00 -", ""},
      {"x and z read as 1", Vcd("1 us", P1, "#0\nb0000xz00 !\n#5\nbXZ000000 !\n"),
       VcdReadStatus::Ok, Init1 + "|0 01 0C -|5 01 C0 -", ""},
      {"shorter vectors are extended", Vcd("1 us", P1, "#1\nb1 !\n#2\nbx0 !\n#3\nb0 !\n#4\nbz !\n"),
       VcdReadStatus::Ok, Init1 + "|1 01 01 -|2 01 FE -|3 01 00 -|4 01 FF -", ""},
      {"a narrow vector leaves the upper bits high",
       "$timescale 1us $end $var wire 4 ! p1 [3:0] $end $enddefinitions $end #1 b0101 !",
       VcdReadStatus::Ok, Init1 + "|1 01 F5 -", ""},
      {"pins by name, scalar changes",
       Vcd("1 us", "$var wire 1 a P1.3 $end\n$var wire 1 b p1_0 $end\n",
           "#0\n1a\n1b\n#7\n0a\n#8\n0b\n1a\n"),
       VcdReadStatus::Ok, Init1 + "|7 01 F7 -|8 01 FE -", ""},
      {"shared identifiers drive every signal",
       "$timescale 1 us $end $scope module a $end $var wire 8 ! P1 $end $upscope $end "
       "$scope module b $end $var wire 8 ! P2 $end $var wire 8 ! P1 $end $upscope $end "
       "$enddefinitions $end #3 b1010 !",
       VcdReadStatus::Ok, "0 02 FF INIT|" + Init1 + "|3 01 0A -|3 02 0A -", ""},
      {"$dumpoff values are no levels",
       Vcd("1 us", P1,
           "#0\n$dumpvars\nb1 !\n$end\n#5\n$dumpoff\nbx !\n$end\n#9\n$dumpon\nb11 !\n$end\n"),
       VcdReadStatus::Ok, Init1 + "|0 01 01 -|9 01 03 -", ""},
      {"x written in the $dumpoff block and up to $dumpon are no levels and no marks",
       Vcd("1 us", P1 + "$var wire 1 I INTERRUPT $end\n",
           "#0\n$dumpvars\nb1 !\n0I\n$end\n#5\n$dumpoff $end\nbxxxxxxxx !\nxI\n#7\nbz !\n"
           "#9\n$dumpon $end\n0I\nb11 !\n#12\n$dumpoff\nbx !\n1I\n$end\n#14\nb0 !\n"),
       VcdReadStatus::Ok, Init1 + "|0 01 01 -|9 01 03 -", ""},
      {"INTERRUPT is marked where its level first reads 1, x and z too",
       Vcd("1 us", P1 + "$var wire 1 I INTERRUPT $end\n",
           "#0\n0I\n#3\nxI\n#5\n1I\n#6\n0I\n#8\nzI\n#9\nxI\n#10\nLI\n#11\nHI\n"),
       VcdReadStatus::Ok, Init1, "", "3 8 11"},
      {"an INTERRUPT unknown from the start is high at 0",
       Vcd("1 us", P1 + "$var wire 1 I INTERRUPT $end\n", "#0\n$dumpvars\nxI\n$end\n#4\n1I\n"),
       VcdReadStatus::Ok, Init1, "", "0"},
      {"escaped identifiers as iverilog writes them",
       Vcd("1 us",
           "$var wire 8 ! \\P1 $end\n$var wire 1 a \\P3.5  $end\n$var wire 1 I \\INTERRUPT  $end\n",
           "#0\nb0 !\n1a\n0I\n#2\n0a\n1I\n"),
       VcdReadStatus::Ok, "0 03 FF INIT|" + Init1 + "|0 01 00 -|2 03 DF -", "", "2"},
      {"$dumpall and comments among the changes",
       Vcd("1 us", P1, "#1\n$dumpall\nb1 !\n$end\n$comment b0 ! $end\n#2\nb10 !\n"),
       VcdReadStatus::Ok, Init1 + "|1 01 01 -|2 01 02 -", ""},
      {"types, ranges, reals and strings",
       Vcd("1 us",
           "$var integer 32 i count $end\n$var event 1 e go $end\n$var real 64 r v $end\n"
           "$var string 1 s text $end\n$var logic 8 ! P1[0:7] $end\n$var reg 1 g P2.1 $end\n",
           "#0\nb101 i\n1e\nr1.5 r\nshello s\nb11110000 !\n0g\n#4\nR2 r\nSx s\n1g\n"),
       VcdReadStatus::Ok, "0 02 FF INIT|" + Init1 + "|0 01 F0 -|0 02 FD -|4 02 FF -", ""},
      {"rising edges of INTERRUPT are marks",
       Vcd("1 us", P1 + "$var wire 1 I INTERRUPT $end\n",
           "#0\n0I\n#3\n1I\n#4\n0I\n1I\n#6\nxI\n#7\n1I\n#8\n1I\n"),
       VcdReadStatus::Ok, Init1, "", "3 4"},
      {"an unknown identifier is refused, the rest is read",
       Vcd("1 us", P1, "#1\nb1 ?\n#2\nb10 !\n"), VcdReadStatus::Refused, Init1 + "|2 01 02 -",
       "10: unknown identifier code \"?\""},
      {"a truncated vector value", Vcd("1 us", P1, "#1\nb1 !\n#2\nb10"), VcdReadStatus::Refused,
       Init1 + "|1 01 01 -", "value \"b10\" without identifier code (the file is cut short)"},
      {"a scalar value without code", Vcd("1 us", P1, "#1\nb1 !\n1\n"), VcdReadStatus::Refused,
       Init1 + "|1 01 01 -", "value \"1\" without identifier code"},
      {"a bad vector and a bad time", Vcd("1 us", P1, "#1\nb12 !\n#x\n#3\nb1 !\n"),
       VcdReadStatus::Refused, Init1 + "|3 01 01 -",
       "10: \"b12\" is not a vector value\n11: \"#x\" is not a time"},
      {"time going back", Vcd("1 us", P1, "#5\nb1 !\n#3\nb10 !\n"), VcdReadStatus::Refused,
       Init1 + "|5 01 02 -", "time #3 is less than the time before it"},
      {"the time limit ends the conversion", Vcd("1 us", P1, "#99000000\nb1 !\n#99000001\nb10 !\n"),
       VcdReadStatus::Refused, Init1 + "|99000000 01 01 -",
       "time #99000001 is above 99 000 000 us: the conversion ends here"},
      {"a huge time", Vcd("1 s", P1, "#18446744073709551615\nb1 !\n"), VcdReadStatus::Refused,
       Init1, "is above 99 000 000 us"},
      {"missing $enddefinitions", "$timescale 1 us $end $var wire 8 ! P1 $end #0 b1 !",
       VcdReadStatus::Failed, "", "1: \"#0\" before $enddefinitions"},
      {"the file ends in the definitions", "$timescale 1 us $end\n$var wire 8 ! P1 $end\n",
       VcdReadStatus::Failed, "", "the file ends before $enddefinitions"},
      {"an unclosed keyword", "$comment never closed", VcdReadStatus::Failed, "",
       "$comment without $end"},
      {"a bad timescale", "$timescale 2 us $end $enddefinitions $end", VcdReadStatus::Failed, "",
       "$timescale \"2 us\" is not 1, 10 or 100"},
      {"a short $var", "$var wire 8 ! $end $enddefinitions $end", VcdReadStatus::Failed, "",
       "$var needs a type, a size"},
      {"a bad $var size", "$var wire eight ! P1 $end $enddefinitions $end", VcdReadStatus::Failed,
       "", "$var size \"eight\" is not a number"},
      {"binary garbage", std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\0\0", 10),
       VcdReadStatus::Failed, "", "before $enddefinitions"},
      {"no signal at all is no data", "$timescale 1 us $end $enddefinitions $end #5",
       VcdReadStatus::Ok, "", ""},
      {"no port among the signals", Vcd("1 us", "$var wire 8 ! data $end\n", "#0\n"),
       VcdReadStatus::Usage, "", "no signal of the file is named like a port"},
      {"two different signals named like one port",
       "$scope module a $end $var wire 8 ! P1 $end $upscope $end $scope module b $end "
       "$var wire 8 # p01 $end $upscope $end $enddefinitions $end",
       VcdReadStatus::Usage, "", "several signals are named like P01"},
  };
}

// One byte per read splits each word at each possible place; 4096 hands over any of these texts in
// one read. Both must give the same outcome, as a word may not depend on where a read ended.
TEST(VcdReaderTest, EachConstruct) {
  for (const ReaderCase& c : Cases()) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
      VcdStore v;
      EXPECT_EQ(v.Read(c.vcd, {}, chunk), c.status) << c.name << "\n" << v.listener.text;
      // Rows with these two statuses leave the events empty as a filler, so the store is not
      // compared for them.
      if (c.status != VcdReadStatus::Failed && c.status != VcdReadStatus::Usage) {
        EXPECT_EQ(EventsText(v.store), c.events) << c.name;
        EXPECT_EQ(MarksText(v.store), c.marks) << c.name;
      }
      // Looking for an empty text would succeed on any report, so silence needs its own check.
      if (c.problems.empty()) {
        EXPECT_EQ(v.listener.text, "") << c.name;
      } else {
        EXPECT_NE(v.listener.text.find(c.problems), std::string::npos) << c.name << "\n"
                                                                       << v.listener.text;
      }
    }
  }
}

// EXPECT is used because an ASSERT cannot leave a function that returns a value. A bad text
// therefore fails the test, but the caller goes on with the map as it is.
VcdPortMap Map(const std::string& text) {
  VcdPortMap map;
  std::string error;
  EXPECT_TRUE(ParseVcdPortMap(text, map, error)) << error;
  return map;
}

// None of these signals is named like a port, so the file can be read only with maps. The two bus
// signals share a name and differ by their range alone.
const std::string Capture =
    Vcd("1 us",
        "$scope module dut $end\n$var wire 8 ! data [7:0] $end\n$var wire 1 r row3 $end\n"
        "$var wire 16 w wide $end\n$var wire 1 b bus [0] $end\n$var wire 1 c bus [1] $end\n"
        "$upscope $end\n",
        "#0\nb0 !\n1r\n#2\n0r\n#3\nb11 !\n0c\n");

TEST(VcdReaderTest, MapsPutSignalsOntoPortsAndPins) {
  VcdStore v;
  // The port may be written with a small letter or a leading zero: p1.3 and P01.7 are pins of the
  // same port.
  EXPECT_EQ(v.Read(Capture,
                   {Map("P2=top.dut.data"), Map("p1.3=top.dut.row3"), Map("P01.7=top.dut.bus[1]")}),
            VcdReadStatus::Ok)
      << v.listener.text;
  // Row3 at 1 changes nothing on a port that starts at FF, so P1 has no event at 0 besides its
  // first. At 2 bit 3 falls, FF to F7; at 3 bit 7 falls too, F7 to 77. P2 takes whole values from
  // data, 00 and then 03.
  EXPECT_EQ(EventsText(v.store),
            "0 01 FF INIT|0 02 FF INIT|0 02 00 -|2 01 F7 -|3 02 03 -|3 01 77 -");
  // The ports stand in the order of the maps, 02 first, whereas their opening events above run the
  // other way round. No user name is set, hence nothing after the colons.
  EXPECT_EQ(PortsText(v.store), "02: 01:");
}

TEST(VcdReaderTest, MapsThatDoNotFitAreUsageErrorsWithTheSignals) {
  // In turn: a name not in the file, a signal wider than a port, one wider than a pin, and a name
  // that fits two signals until a range is added. The first message must also list the signals
  // there are, so that the user can choose one.
  const struct {
    std::string map;
    std::string message;
  } cases[] = {
      {"P1=top.dut.nothing",
       "no signal top.dut.nothing in the file; the signals of the file:\n"
       "  top.dut.data [7:0] (wire, 8 bits)\n  top.dut.row3 (wire, 1 bit)"},
      {"P1=top.dut.wide", "top.dut.wide (wire, 16 bits) is too wide for a port (up to 8 bits)"},
      {"P1.2=top.dut.data", "top.dut.data [7:0] (wire, 8 bits) is too wide for a pin (1 bit)"},
      {"P1.2=top.dut.bus", "names several signals; add the range"},
  };
  for (const auto& c : cases) {
    // A fresh store and listener for each case, or a message of an earlier case could satisfy a
    // later search.
    VcdStore v;
    EXPECT_EQ(v.Read(Capture, {Map(c.map)}), VcdReadStatus::Usage) << c.map;
    EXPECT_NE(v.listener.text.find(c.message), std::string::npos) << c.map << "\n"
                                                                  << v.listener.text;
  }
  VcdStore twice;
  // P1 and P01 are spelled differently but are one port, so the clash must be found by number and
  // not by text.
  EXPECT_EQ(twice.Read(Capture, {Map("P1=top.dut.data"), Map("P01=top.dut.bus[0]")}),
            VcdReadStatus::Usage);
  EXPECT_NE(twice.listener.text.find("gives P01 twice"), std::string::npos);
}

// None of the names s0 to s249 is a port, so the read ends with the list of signals. It stops
// after 200 of them, s199 being the last, and counts the other 50.
TEST(VcdReaderTest, ALongListOfSignalsIsCutShort) {
  std::string vars;
  for (int i = 0; i < 250; ++i) {
    vars += "$var wire 1 " + VcdIdentifier(static_cast<std::uint32_t>(i)) + " s" +
            std::to_string(i) + " $end\n";
  }
  VcdStore v;
  EXPECT_EQ(v.Read(Vcd("1 us", vars, ""), {}, 4096), VcdReadStatus::Usage);
  EXPECT_NE(v.listener.text.find("  top.s199 (wire, 1 bit)\n  and 50 more"), std::string::npos)
      << v.listener.text;
  // The search above would still succeed if more names followed elsewhere, so the first one past
  // the cut must be absent.
  EXPECT_EQ(v.listener.text.find("top.s200"), std::string::npos);
}

TEST(VcdReaderTest, MapTextsAreChecked) {
  // Refused are a port or pin number out of range, another letter than P, a missing signal, a
  // missing equals sign, a missing pin number, a pin of two digits and a missing port.
  for (const char* bad : {"P4=x", "P1.8=x", "Q1=x", "P1=", "P1", "P1.=x", "P1.33=x", "=x"}) {
    VcdPortMap map;
    std::string error;
    EXPECT_FALSE(ParseVcdPortMap(bad, map, error)) << bad;
    EXPECT_NE(error.find("--map needs PORT=SIGNAL"), std::string::npos) << bad;
  }
  // The text is split at the first equals sign, and a dot after it belongs to the signal, so names
  // may contain both.
  const VcdPortMap pin = Map("p03.7=a.b=c");
  EXPECT_EQ(pin.port, 3);
  EXPECT_EQ(pin.pin, 7);
  EXPECT_EQ(pin.signal, "a.b=c");
}

TEST(VcdReaderTest, ARefusalOfTheMemoryGuardFailsTheRead) {
  VcdStore v;
  // Beyond the reserve there is room for one port and three events, fewer than the first event and
  // the ten changes need.
  v.heap = Heap(MemoryReserve + PortRecordSize + EventRecordSize * 3);
  std::string body;
  // The value alternates between 1 and 0 so that each time brings a real change; an equal value
  // would add no event and the heap would not fill.
  for (int t = 1; t <= 10; ++t)
    body += "#" + std::to_string(t) + "\nb" + (t % 2 ? "1" : "0") + " !\n";
  // Running out of memory counts as Failed, not as Refused, which is for files whose remaining
  // lines could still be read.
  EXPECT_EQ(v.Read(Vcd("1 us", P1, body)), VcdReadStatus::Failed);
  EXPECT_NE(v.listener.text.find("not enough memory for the events"), std::string::npos);
}

TEST(VcdReaderTest, AReadErrorFailsTheRead) {
  VcdStore v;
  // Reads of 7 bytes have delivered 154 after the twenty-second, so the next one returns -1. The
  // text goes on beyond that point, which makes this an error in the middle of the definitions and
  // not a normal end.
  MemoryBytes input(Vcd("1 us", P1, "#1\nb1 !\n#2\nb10 !\n"), 7, 150);
  EXPECT_EQ(ReadVcdFile(v.g, v.store, input, {}, v.listener), VcdReadStatus::Failed);
  EXPECT_NE(v.listener.text.find("read error"), std::string::npos);
}

// Each line names an undeclared code, so there are 150 problems, of which 100 are shown and 50
// only counted.
TEST(VcdReaderTest, ManyProblemsAreCountedAfterTheFirstHundred) {
  std::string body;
  for (int i = 0; i < 150; ++i) body += "b1 ?\n";
  VcdStore v;
  EXPECT_EQ(v.Read(Vcd("1 us", P1, body), {}, 4096), VcdReadStatus::Refused);
  // Starts at 1 because the listener puts line breaks between messages and none after the last.
  std::size_t lines = 1;
  for (char c : v.listener.text) lines += c == '\n';
  // The one extra line is the closing count of the problems not shown.
  EXPECT_EQ(lines, static_cast<std::size_t>(VcdProblemsShown) + 1);
  EXPECT_NE(v.listener.text.find("50 more problems"), std::string::npos);
}

// Stamps a little off whole microseconds, as a simulator's floating-point
// clock writes them: rounded to the nearest with the option, else down.
TEST(VcdReaderTest, TimesRoundToTheNearestMicrosecondWhenAsked) {
  // A microsecond is 1000000 of these units. The stamps lie just below a whole one, just above
  // one, just below a half and exactly on a half. Rounding gives 277287, 277386, 277486 and
  // 277587, so the exact half goes up; cutting down gives 277286, 277386, 277486 and 277586.
  const std::string drifting = Vcd("1ps", P1,
                                   "#0\nb0 !\n#277286999999\nb1 !\n#277386000001\nb10 !\n"
                                   "#277486499999\nb11 !\n#277586500000\nb100 !\n");
  struct Case {
    bool round;
    const char* events;
  };
  // The two rows differ at the first and last stamp only; the middle two show that rounding leaves
  // a time alone when the nearest microsecond is the one below.
  for (const Case c : {Case{true,
                            "0 01 FF INIT|0 01 00 -|277287 01 01 -|277386 01 02 -|277486 01 03 -|"
                            "277587 01 04 -"},
                       Case{false,
                            "0 01 FF INIT|0 01 00 -|277286 01 01 -|277386 01 02 -|277486 01 03 -|"
                            "277586 01 04 -"}}) {
    VcdStore v;
    MemoryBytes input(drifting, 7);
    VcdReadOptions options;
    // Set through the options of ReadVcdFile, as VcdStore::Read takes none.
    options.roundToMicrosecond = c.round;
    EXPECT_EQ(ReadVcdFile(v.g, v.store, input, {}, v.listener, options), VcdReadStatus::Ok)
        << v.listener.text;
    EXPECT_EQ(EventsText(v.store), c.events) << c.round;
  }
}

}  // namespace
}  // namespace tamrix::testing
