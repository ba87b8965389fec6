// The VCD writer: the exact text of a small store, and stores of every
// kind that come back unchanged through the VCD reader.
#include "files/vcd/vcd_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "files/hs/hs_format.h"
#include "files/hs/hs_reader.h"
#include "files/hs/hs_writer.h"
#include "files/vcd/vcd_test_support.h"
#include "support/files_test_support.h"

namespace tamrix::testing {
namespace {

// Checks the VCD export in both directions: small stores against the complete expected text, and
// named or random stores by writing them and reading them back. Stores are filled from HS lines
// through the HS reader, with a listener that turns a broken line into a test failure, so a slip
// in the input cannot pass as a smaller store. The writer's text then meets a literal or goes
// through the VCD reader into a second store, where events, marks and names are compared as text.
// Random input is first saved and loaded once, so that the comparison starts from a settled store.
class QuietListener : public ReadListener {
 public:
  bool Progress(std::int32_t) override { return true; }
  // The failure is recorded without ending the test, and returning true lets the read go on, so
  // one run shows all the broken lines of an input.
  bool BrokenLine(MessageCode code, std::int32_t line, std::string_view) override {
    ADD_FAILURE() << "broken line " << line << " code " << code;
    return true;
  }
  void End(std::int32_t, bool) override {}
};

struct HsStore {
  HsStore() : store(heap, g.OutOfMemory) {}
  // ASSERT_EQ leaves only this function when the read fails; the calling test goes on with
  // whatever the store holds by then. Calls add to the same store and global state.
  void Read(const std::vector<std::string>& lines, FileKind kind = FileKind::Hso) {
    MemoryInput input(lines);
    QuietListener listener;
    ASSERT_EQ(ReadHsFile(g, store, input, kind, false, listener), Msg::Ok);
  }
  // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion cannot stand in a function that
  // returns a value. After a failed write the text so far is still returned and shows up in the
  // caller's comparison.
  std::string Vcd(const VcdWriteOptions& options = {}) {
    MemoryOutput output;
    EXPECT_TRUE(WriteVcdFile(store, output, options));
    return output.Text();
  }
  // Members are built in this order and destroyed in reverse. The store is built from the heap and
  // from g.OutOfMemory, so it has to stay below both.
  GlobalState g;
  Heap heap;
  Store store;
};

TEST(VcdWriterTest, ASmallStoreInFull) {
  HsStore hs;
  // P01 starts as A5, and clearing bit 2 at 1500 gives A1. The port line at 2000 repeats A1, so it
  // must leave no trace in the output. P03 has no line before 2000 and therefore starts as FF;
  // clearing bit 1 then gives FD. The marks at 1500 and 1501 lie one microsecond apart, the
  // closest that two separate marks can be.
  hs.Read({"00,000 000.0 P01 A5 ;GO", "00,000 000.0 INTERRUPT", "00,001 500.0 P01.2 0 ;KEY UP",
           "00,001 500.0 INTERRUPT", "00,001 501.0 INTERRUPT", "00,002 000.0 P03.1 0",
           "00,002 000.0 P01 A1", ";@P1 MOTOR", ";@P1.2 LED"});
  // A value line is the value followed by the variable's code, so "17" sets code 7, INTERRUPT, to
  // 1. Codes run through the printable characters from "!" but pass over "#" and "$", which begin
  // times and keywords. A mark rises at its time and falls one microsecond later; at 1501 the fall
  // of the mark before comes first and then the new rise, which keeps the two apart. A blank in a
  // remark is written as \x20, since a plain blank would end the value, and a backslash in the
  // names list is doubled.
  EXPECT_EQ(hs.Vcd(), "$version Tamrix " TAMRIX_TEST_VERSION
                      " $end\n"
                      "$timescale 1 us $end\n"
                      "$comment Tamrix names\n"
                      "P01=MOTOR\nP01.0=\nP01.1=\nP01.2=LED\nP01.3=\nP01.4=\nP01.5=\nP01.6=\n"
                      "P01.7=\nP03=\nP03.0=RxD\nP03.1=TxD\nP03.2=INT0\nP03.3=INT1\nP03.4=T0\n"
                      "P03.5=T1\nP03.6=WR\\\\\nP03.7=RD\\\\\n"
                      "$end\n"
                      "$scope module MOTOR $end\n"
                      "$var wire 8 ! P01 [7:0] $end\n"
                      "$var wire 1 \" bit0 $end\n$var wire 1 % bit1 $end\n$var wire 1 & LED $end\n"
                      "$var wire 1 ' bit3 $end\n$var wire 1 ( bit4 $end\n$var wire 1 ) bit5 $end\n"
                      "$var wire 1 * bit6 $end\n$var wire 1 + bit7 $end\n"
                      "$var string 1 , remark $end\n"
                      "$upscope $end\n"
                      "$scope module P03 $end\n"
                      "$var wire 8 - P03 [7:0] $end\n"
                      "$var wire 1 . RxD $end\n$var wire 1 / TxD $end\n$var wire 1 0 INT0 $end\n"
                      "$var wire 1 1 INT1 $end\n$var wire 1 2 T0 $end\n$var wire 1 3 T1 $end\n"
                      "$var wire 1 4 WR_ $end\n$var wire 1 5 RD_ $end\n"
                      "$var string 1 6 remark $end\n"
                      "$upscope $end\n"
                      "$var wire 1 7 INTERRUPT $end\n"
                      "$enddefinitions $end\n"
                      "#0\n$dumpvars\n"
                      "b10100101 !\n1\"\n0%\n1&\n0'\n0(\n1)\n0*\n1+\nsGO ,\n"
                      "b11111111 -\n1.\n1/\n10\n11\n12\n13\n14\n15\ns 6\n"
                      "17\n$end\n"
                      "#1\n07\n"
                      "#1500\nb10100001 !\n0&\nsKEY\\x20UP ,\n17\n"
                      "#1501\n07\n17\n"
                      "#1502\n07\n"
                      "#2000\nb11111101 -\n0/\n");
  // Without ports there is no variable at all, not even INTERRUPT, yet the definitions and the
  // block of starting values are still written, so the file stays complete.
  HsStore empty;
  EXPECT_EQ(empty.Vcd(), "$version Tamrix " TAMRIX_TEST_VERSION
                         " $end\n$timescale 1 us $end\n$comment Tamrix names\n$end\n"
                         "$enddefinitions $end\n#0\n$dumpvars\n$end\n");
}

TEST(VcdWriterTest, OneWirePerPinInFull) {
  HsStore hs;
  // A5 at time 0 has bits 0, 2, 5 and 7 set. FE at 7 differs from the starting FF in bit 0 alone,
  // so only the wire P02_LED changes there.
  hs.Read({"00,000 000.0 P01 A5 ;GO", "00,000 003.0 P01.2 0 ;KEY UP", "00,000 003.0 INTERRUPT",
           "00,000 007.0 P02 FE", ";@P1 KEYPAD", ";@P1.3 ROW3", ";@P2.0 LED"});
  VcdWriteOptions scalars;
  scalars.scalars = true;
  // There is no bus and no remark variable here, so the remarks GO and KEY UP are lost while
  // INTERRUPT stays. Each wire carries its port's name in front: KEYPAD_ROW3 for a named pin,
  // KEYPAD_0 for an unnamed one. The text ends with the bare time 8, one microsecond after the
  // last change at 7.
  EXPECT_EQ(hs.Vcd(scalars), "$version Tamrix " TAMRIX_TEST_VERSION
                             " $end\n"
                             "$timescale 1 us $end\n"
                             "$comment Tamrix names\n"
                             "P01=KEYPAD\nP01.0=\nP01.1=\nP01.2=\nP01.3=ROW3\nP01.4=\nP01.5=\n"
                             "P01.6=\nP01.7=\nP02=\nP02.0=LED\nP02.1=\nP02.2=\nP02.3=\nP02.4=\n"
                             "P02.5=\nP02.6=\nP02.7=\n"
                             "$end\n"
                             "$scope module KEYPAD $end\n"
                             "$var wire 1 ! KEYPAD_0 $end\n$var wire 1 \" KEYPAD_1 $end\n"
                             "$var wire 1 % KEYPAD_2 $end\n$var wire 1 & KEYPAD_ROW3 $end\n"
                             "$var wire 1 ' KEYPAD_4 $end\n$var wire 1 ( KEYPAD_5 $end\n"
                             "$var wire 1 ) KEYPAD_6 $end\n$var wire 1 * KEYPAD_7 $end\n"
                             "$upscope $end\n"
                             "$scope module P02 $end\n"
                             "$var wire 1 + P02_LED $end\n$var wire 1 , P02_1 $end\n"
                             "$var wire 1 - P02_2 $end\n$var wire 1 . P02_3 $end\n"
                             "$var wire 1 / P02_4 $end\n$var wire 1 0 P02_5 $end\n"
                             "$var wire 1 1 P02_6 $end\n$var wire 1 2 P02_7 $end\n"
                             "$upscope $end\n"
                             "$var wire 1 3 INTERRUPT $end\n"
                             "$enddefinitions $end\n"
                             "#0\n$dumpvars\n"
                             "1!\n0\"\n1%\n0&\n0'\n1(\n0)\n1*\n"
                             "1+\n1,\n1-\n1.\n1/\n10\n11\n12\n"
                             "03\n$end\n"
                             "#3\n0%\n13\n"
                             "#4\n03\n"
                             "#7\n0+\n"
                             "#8\n");
}

// Names that tools read apart or not at all become identifiers of
// letters, digits and "_", unique where tools look for them (A.B and A_B
// meet, A_B_C meets as port A, pin B_C and port A.B, pin C); the exact
// names come back.
TEST(VcdWriterTest, NamesBecomeIdentifiersEveryToolReads) {
  HsStore hs;
  hs.Read({"00,000 001.0 P00 00", "00,000 001.0 P01 01", "00,000 001.0 P02 02",
           "00,000 001.0 P03 03", "00,000 002.0 INTERRUPT"});
  // Besides the characters to be replaced, the rows hold names that collide only after the change.
  // In the first row pin 5 is called bit6 while pin 6 has no name and would get bit6 by default;
  // in the second, a.b and a_b both come out as a_b. The pin "=" uses the sign that separates the
  // parts of the names list, and "$end" would close a section if written as it is.
  const struct {
    const char* user;
    std::array<const char*, 8> pins;
  } names[] = {
      {"A.B", {"D[0]", "WR\\", "X Y", "C", "1ST", "bit6", "", "="}},
      {"A_B", {"P01", "a.b", "a_b", "", "", "", "", "\xE4"}},
      {"A", {"B_C", "", "", "", "", "", "", ""}},
      {"1ST", {"$end", "RxD", "", "", "", "", "", ""}},
  };
  for (int p = 0; p < 4; ++p) {
    // The names go straight into the store, because reading them from HS lines would turn the
    // lower-case ones into upper case.
    PortRecord& port = hs.store.PortAt(p);
    port.UserName = names[p].user;
    for (std::size_t b = 0; b < 8; ++b) port.PinNames[b] = names[p].pins[b];
  }
  for (const bool scalars : {false, true}) {
    VcdWriteOptions options;
    options.scalars = scalars;
    const std::string vcd = hs.Vcd(options);
    // The names of scopes and variables as the lines give them.
    std::vector<std::string> scope;
    std::set<std::string> seen;
    // Only the lines that declare scopes and variables matter here. The stream splits each at
    // blanks, so a name that still held a blank would be cut short and its remainder missed.
    for (std::size_t at = 0; at < vcd.size();) {
      const std::size_t end = vcd.find('\n', at);
      std::istringstream line(vcd.substr(at, end - at));
      at = end + 1;
      std::string keyword, kind, width, code, name;
      line >> keyword;
      if (keyword == "$scope") {
        line >> kind >> name;
      } else if (keyword == "$var") {
        line >> kind >> width >> code >> name;
      } else if (keyword == "$upscope") {
        scope.pop_back();
        continue;
      } else {
        continue;
      }
      EXPECT_FALSE(name.empty());
      EXPECT_FALSE(name[0] >= '0' && name[0] <= '9') << name;
      for (char c : name)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << name;
      // Unique in its scope, and a wire of a pin unique in the whole file
      // with one wire per pin.
      std::string where = scalars && keyword == "$var" ? "" : (scope.empty() ? "" : scope.back());
      // The dot cannot occur in a checked name, so scope and name joined by it cannot be mistaken
      // for another pair. With one wire per pin the scope part is empty for wires and modules
      // alike, so a wire must not share its name with a module either.
      EXPECT_TRUE(seen.insert(where + "." + name).second) << name << "\n" << vcd;
      if (keyword == "$scope") scope.push_back(name);
    }
    VcdStore back;
    ASSERT_EQ(back.Read(vcd), VcdReadStatus::Ok) << back.listener.text << "\n" << vcd;
    EXPECT_EQ(AllNamesText(back.store), AllNamesText(hs.store)) << vcd;
    // The single mark at 2 must come back once: the fall at 3 is not a mark.
    EXPECT_EQ(MarksText(back.store), "2");
  }
}

TEST(VcdWriterTest, AMarkAtTheLastTimeStaysHigh) {
  HsStore hs;
  // The mark would normally fall at 99000001. No such time may be written, so INTERRUPT is left
  // high, and the reader has to take the rise alone as a mark.
  hs.Read({"99,000 000.0 P01 00", "99,000 000.0 INTERRUPT"});
  const std::string vcd = hs.Vcd();
  EXPECT_NE(vcd.find("#99000000\nb00000000 !\n"), std::string::npos) << vcd;
  EXPECT_EQ(vcd.find("#99000001"), std::string::npos) << vcd;
  VcdStore back;
  EXPECT_EQ(back.Read(vcd), VcdReadStatus::Ok) << back.listener.text;
  EXPECT_EQ(MarksText(back.store), "99000000");
}

TEST(VcdWriterTest, NoRemarksLeavesOutTheStrings) {
  HsStore hs;
  hs.Read({"00,000 010.0 P02 00 ;A REMARK"});
  // The false is passed by position and must reach the setting for remarks. Both the declaration
  // of the string variable and the remark's text have to be gone, while the bus value at 10 stays.
  const std::string vcd = hs.Vcd(VcdWriteOptions{false});
  EXPECT_EQ(vcd.find("string"), std::string::npos);
  EXPECT_EQ(vcd.find("REMARK"), std::string::npos);
  EXPECT_NE(vcd.find("#10\nb00000000 !\n"), std::string::npos);
}

TEST(VcdWriterTest, AWriteFailureIsReported) {
  HsStore hs;
  hs.Read({"00,000 010.0 P02 00"});
  MemoryOutput output;
  // By the layout in the first test the fifth line is still in the list of names, so the write
  // breaks off before any variable is declared.
  output.failAtLine = 5;
  EXPECT_FALSE(WriteVcdFile(hs.store, output));
}

// An HSO file of ports, pins, remarks, interrupts (also several at one
// time and in consecutive microseconds) and names.
std::vector<std::string> RandomHso(std::mt19937& random) {
  std::vector<std::string> lines;
  // Not "INIT": the store keeps a second change of a port at one time after
  // an event of that remark, which no VCD can hold.
  static const char* remarks[] = {"", "", "", "GO", "KEY 5 DOWN", "A\\B", "TX;START", "END"};
  static const char* names[] = {"MOTOR", "LEDS", "RX", "KEYPAD", "A.B", "1ST", "P02", "X Y"};
  static const char* pins[] = {"PIN", "D[0]", "WR\\", "A.B", "BIT3"};
  const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
  std::int32_t time = 0;
  const int count = 1 + pick(60);
  for (int i = 0; i < count; ++i) {
    // A quarter of the steps keep the time, a quarter add 1 and half add 0 to 4999, so equal and
    // neighbouring times are common. With at most 60 lines the time cannot pass 60 * 4999 =
    // 299940, far below the 99000000 used above.
    time += pick(4) == 0 ? 0 : pick(3) == 0 ? 1 : pick(5000);
    std::string line;
    AppendHsoTime(line, time);
    // Out of ten, two lines are interrupts, three change a pin and five set a whole port.
    // Interrupts take no remark.
    const int kind = pick(10);
    if (kind < 2) {
      line += "\tINTERRUPT";
    } else if (kind < 5) {
      line += "\tP0" + std::to_string(pick(4)) + "." + std::to_string(pick(8)) + "\t" +
              std::to_string(pick(2));
    } else {
      line +=
          "\tP0" + std::to_string(pick(4)) + "\t" + ByteToHex(static_cast<std::uint8_t>(pick(256)));
    }
    if (kind >= 2) {
      // The number given to pick has to match the length of the table: eight remarks and names,
      // five pins. Change them together.
      const std::string remark = remarks[pick(8)];
      if (!remark.empty()) line += "\t;" + remark;
    }
    lines.push_back(line);
  }
  // Ports that had no event can get names too, and two ports may draw the same name, or P02 may
  // fall on another port. The writer then has to make the identifiers unique.
  for (int port = 0; port < 4; ++port) {
    if (pick(2)) lines.push_back(";@P" + std::to_string(port) + "\t" + names[pick(8)]);
    for (int n = pick(3); n > 0; --n) {
      lines.push_back(";@P" + std::to_string(port) + "." + std::to_string(pick(8)) + "\t" +
                      pins[pick(5)]);
    }
  }
  return lines;
}

// The lines of the store as an HSO save writes them.
std::vector<std::string> Saved(Store& store) {
  MemoryOutput output;
  EXPECT_TRUE(WriteHsFile(store, output, FileKind::Hso));
  return output.lines;
}

TEST(VcdWriterTest, StoresComeBackThroughTheReader) {
  // The fixed seed gives the same rounds on every run, so a failure can be repeated. An added or
  // removed pick changes every round after it.
  std::mt19937 random(8051);
  for (int round = 0; round < 300; ++round) {
    // What a save and a load make of the random lines (an FF at time 0 is
    // not saved, for one).
    HsStore first;
    first.Read(RandomHso(random));
    const std::vector<std::string> lines = Saved(first.store);
    HsStore hs;
    hs.Read(lines);
    // One wire per pin leaves the remarks out too.
    const bool scalars = round % 7 == 3;
    const bool remarks = round % 5 != 0 && !scalars;
    VcdWriteOptions options;
    // The option asked for differs on purpose from the result expected above. Round 3 asks for
    // remarks together with one wire per pin and must get none; round 10 switches them off in both
    // ways.
    options.remarks = round % 5 != 0;
    options.scalars = scalars;
    const std::string vcd = hs.Vcd(options);
    VcdStore back;
    const VcdReadStatus status = back.Read(vcd, {}, 4096);
    ASSERT_EQ(status, VcdReadStatus::Ok) << back.listener.text << "\n" << vcd;
    std::string expected = EventsText(hs.store);
    if (!remarks) {
      // Without remarks the expected events come from reading the same lines again with the
      // remarks cut off, so the reader itself decides which events remain.
      HsStore plain;
      std::vector<std::string> stripped;
      for (std::string line : lines) {
        const std::size_t semicolon = line.find("\t;");
        // The search is for a tab and a semicolon, so in "TX;START" the cut falls before the whole
        // remark and not inside it. Name lines begin with ";" and stay whole.
        if (semicolon != std::string::npos && line[0] != ';') line.resize(semicolon);
        stripped.push_back(line);
      }
      plain.Read(stripped);
      expected = EventsText(plain.store);
    }
    EXPECT_EQ(EventsText(back.store), expected) << vcd;
    EXPECT_EQ(MarksText(back.store), MarksText(hs.store)) << vcd;
    EXPECT_EQ(AllNamesText(back.store), AllNamesText(hs.store)) << vcd;
  }
}

}  // namespace
}  // namespace tamrix::testing
