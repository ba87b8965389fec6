// Line by line: what each kind of line of an HSI or HSO file puts into the
// store, and which rule a broken line reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/load_listener.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

// Feeds short texts to ReadHsFileOnScreen and compares the store, written out as text, and the
// messages shown with what is expected. The tables hold one LineCase per rule or shape; the
// parameterised test runs each on a fresh TestRig through ReadLines, which gathers the message at
// every keyboard read. The ReaderBlocks tests cover what a table row can't show: where a RESET
// line stops the read, and how a second read on the same rig goes on from there.
struct LineCase {
  const char* name;
  FileKind kind;
  std::vector<std::string> lines;
  std::string events;                // EventsText after the load
  std::vector<std::string> reports;  // message texts of the broken lines, in order
  // An empty text is a check too: it expects that no port was entered.
  std::string ports = "*";           // PortsText, "*" not checked
  // Always compared, so a case that leaves it out expects no interrupt marks.
  std::string marks = "";
};

struct Outcome {
  MessageCode code;
  std::vector<std::string> reports;
};

Outcome ReadLines(TestRig& k, FileKind kind, const std::vector<std::string>& lines) {
  Outcome outcome;
  // The reader asks for a key at a broken line, and LastMessage then holds its report, so the
  // texts come in file order.
  k.keyboard.onRead = [&] { outcome.reports.push_back(k.ctx.g.LastMessage); };
  MemoryInput input(lines);
  outcome.code = ReadHsFileOnScreen(k.ctx, input, kind, false);
  // The hook refers to the local outcome and must not stay in the rig, which outlives this call.
  k.keyboard.onRead = nullptr;
  return outcome;
}

class ReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReaderLines, StoresWhatTheLineMeansOrReportsItsRule) {
  const LineCase& c = GetParam();
  TestRig k("", {.fallbackKey = ' '});  // every report is answered by skipping the line
  Outcome outcome = ReadLines(k, c.kind, c.lines);
  // Broken lines do not make the read fail once they are skipped.
  EXPECT_EQ(outcome.code, Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), c.events);
  EXPECT_EQ(outcome.reports, c.reports);
  if (c.ports != "*") {
    EXPECT_EQ(PortsText(k.ctx.store), c.ports);
  }
  EXPECT_EQ(MarksText(k.ctx.store), c.marks);
  EXPECT_FALSE(k.ctx.g.OutOfMemory);
}

// Texts of the rules; the number of the line follows.
const std::string T130 = "Invalid time value in line ";
const std::string T131 = "Port No. missing in line ";
// In an HSI file INTERRUPT and RESET are taken for port fields and end up here. So does a pin
// digit beyond the sixth character of the field: P001.2 is read, P0001.2 is refused.
const std::string T132 = "Invalid port No. in line ";
// SI is complete without a value and does not report this.
const std::string T133 = "Port value missing in line ";
// A port takes one or two hex digits, a pin exactly one digit, 0 or 1; for a pin even 01 is
// refused.
const std::string T134 = "Invalid port value in line ";
// The first line is compared with time 0, which is why -5 gives this report and not the one for an
// invalid time. An equal time passes.
const std::string T143 = "Time less than previous time in line ";
// The limit itself is allowed: 99000000 is stored, 99000001 is reported.
const std::string T145 = "Time > 99,000 000 us in line ";
// The port may be entered before the rest of the line is refused: ";@P1.9 X" reports this and
// still leaves port 01 with its INIT event.
const std::string T149 = "Invalid user name in line ";

// The names become part of the test names, so within one suite they must differ and hold nothing
// but letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; }

const FileKind I = FileKind::Hsi;
// HSO times stand in a fixed column of seconds, milliseconds and microseconds: "00,001 200.0" is
// 1200. HSI times are plain numbers of microseconds.
const FileKind O = FileKind::Hso;

// A pin line changes one bit of the port's last value: in WriterExample A5 with bit 2 cleared
// gives A1, and a new port starts from FF, so P001.2 with 0 gives FB. SI is stored as port 03 with
// FE. Its remark shares the 16 characters with "serial input ", which takes 13, so "ACK NOW" is
// cut to "ACK". INIT events of later ports stand in front of those of earlier ones.
INSTANTIATE_TEST_SUITE_P(
    Hsi, ReaderLines,
    ::testing::Values(
        LineCase{"PortLine", I, {"100 P1 0"}, "0 01 FF INIT|100 01 00 -", {}},
        LineCase{"PinAboveSeven", I, {"100 P1.8 1"}, "", {T132 + "1: "}},
        LineCase{"PortAboveThree", I, {"100 P4 FF"}, "", {T132 + "1: "}},
        LineCase{"ValueOfThreeDigits", I, {"100 P1 1FF"}, "", {T134 + "1: "}},
        LineCase{"PinValueTwo", I, {"100 P1.3 2"}, "", {T134 + "1: "}},
        LineCase{"PinValueOfTwoDigits", I, {"100 P1.3 01"}, "", {T134 + "1: "}},
        LineCase{"ValueNotHex", I, {"100 P1 G"}, "", {T134 + "1: "}},
        LineCase{"ValueMissing", I, {"100 P1"}, "", {T133 + "1: "}},
        LineCase{"PortMissing", I, {"100"}, "", {T131 + "1: "}},
        LineCase{"TimeNotANumber", I, {"X P1 FF"}, "", {T130 + "1: "}},
        LineCase{"TimeWithPoint", I, {"1.5 P1 FF"}, "", {T130 + "1: "}},
        LineCase{"TimeTooLarge", I, {"99000001 P1 FF"}, "", {T145 + "1: "}},
        LineCase{"LastPossibleTime", I, {"99000000 P1 00"}, "0 01 FF INIT|99000000 01 00 -", {}},
        LineCase{"NegativeTime", I, {"-5 P1 00"}, "", {T143 + "1: "}},
        LineCase{"InterruptIsNoKeyword", I, {"100 INTERRUPT"}, "", {T132 + "1: "}},
        LineCase{"ResetIsNoKeyword", I, {"100 RESET"}, "", {T132 + "1: "}},
        LineCase{"NotAPortField", I, {"100 Q1 FF"}, "", {T132 + "1: "}},
        LineCase{"NoPortNumber", I, {"100 P FF"}, "", {T132 + "1: "}},
        LineCase{"NoPinDigit", I, {"100 P1. 1"}, "", {T132 + "1: "}},
        LineCase{"TwoPinDigits", I, {"100 P1.23 1"}, "", {T132 + "1: "}},
        LineCase{"PinDigitBeyondSixthCharacter", I, {"100 P0001.2 0"}, "", {T132 + "1: "}},
        LineCase{"PinDigitAsSixthCharacter", I, {"100 P001.2 0"}, "0 01 FF INIT|100 01 FB -", {}},
        LineCase{"LeadingZerosOfPortNumber", I, {"100 P0003 05"}, "0 03 FF INIT|100 03 05 -", {}},
        LineCase{"LowerCaseAndRemark", I, {"100 p1 a5 ;go"}, "0 01 FF INIT|100 01 A5 GO", {}},
        LineCase{
            "RemarkWithoutSemicolon", I, {"100 P1 00 HELLO"}, "0 01 FF INIT|100 01 00 HELLO", {}},
        LineCase{"RemarkCutTo16",
                 I,
                 {"100 P1 00 ;ABCDEFGHIJKLMNOPQRST"},
                 "0 01 FF INIT|100 01 00 ABCDEFGHIJKLMNOP",
                 {}},
        LineCase{"TabsAndBlanks", I, {"\t 100\t\tP1 \t 0\t"}, "0 01 FF INIT|100 01 00 -", {}},
        LineCase{"SerialInputAlone", I, {"100 SI"}, "0 03 FF INIT|100 03 FE serial input", {}},
        LineCase{
            "SerialInputWithText", I, {"100 SI 55"}, "0 03 FF INIT|100 03 FE serial input 55", {}},
        // However many blanks and tabs stand between SI and its text, one
        // blank is left; those within the text stay.
        LineCase{"SerialInputAfterATab",
                 I,
                 {"100\tSI\t55"},
                 "0 03 FF INIT|100 03 FE serial input 55",
                 {}},
        LineCase{"SerialInputAfterBlanksAndTabs",
                 I,
                 {"100 SI \t\t  a b"},
                 "0 03 FF INIT|100 03 FE serial input A B",
                 {}},
        LineCase{"SerialInputTextCutTo16",
                 I,
                 {"100 SI\tACK NOW"},
                 "0 03 FF INIT|100 03 FE serial input ACK",
                 {}},
        LineCase{
            "SerialInputTabsOnly", I, {"100 SI\t\t"}, "0 03 FF INIT|100 03 FE serial input", {}},
        LineCase{"EarlierTime",
                 I,
                 {"200 P1 00", "100 P1 01"},
                 "0 01 FF INIT|200 01 00 -",
                 {T143 + "2: "}},
        LineCase{"EqualTimesKeepTheLater",
                 I,
                 {"200 P1 00", "200 P1 01"},
                 "0 01 FF INIT|200 01 01 -",
                 {}},
        LineCase{"BrokenLineSkipped",
                 I,
                 {"100 P1 0", "garbage", "200 P1.0 1"},
                 "0 01 FF INIT|100 01 00 -|200 01 01 -",
                 {T130 + "2: "}},
        LineCase{"WriterExample",
                 I,
                 {"0\tP01\tA5", "1500\tP01.2\t0\t;START", "2000\tP02\t00", ";@P01\tMOTOR",
                  ";@P01.2\tLED"},
                 "0 02 FF INIT|0 01 FF INIT|0 01 A5 -|1500 01 A1 START|2000 02 00 -",
                 {},
                 "01:MOTOR.2=LED 02:"},
        LineCase{"UserNameOfPort", I, {";@P1 MOTOR"}, "0 01 FF INIT", {}, "01:MOTOR"},
        LineCase{"UserNameCutTo6", I, {";@p1 abcdefgh"}, "0 01 FF INIT", {}, "01:ABCDEF"},
        LineCase{"PinNameCutTo4", I, {";@P1.3 LEDLAMP"}, "0 01 FF INIT", {}, "01:.3=LEDL"},
        LineCase{"UserNamePortAboveThree", I, {";@P4 X"}, "", {T149 + "1: "}, ""},
        LineCase{"UserNamePinNine", I, {";@P1.9 X"}, "0 01 FF INIT", {T149 + "1: "}, "01:"},
        LineCase{"UserNameWithoutPort", I, {";@P"}, "", {T149 + "1: "}, ""},
        LineCase{"UserNameCleared", I, {";@P1 MOTOR", ";@P1"}, "0 01 FF INIT", {}, "01:"},
        // The port number is read from its first four characters before the pin
        // part is refused.
        LineCase{"UserNameDotAsSixthCharacter",
                 I,
                 {";@P00001.2 X"},
                 "0 00 FF INIT",
                 {T149 + "1: "},
                 "00:"},
        LineCase{"CommentsAndEmptyLines",
                 I,
                 {"; a comment", ";@ P1 X", ";", "", "   \t ", "  ;@Q"},
                 "",
                 {},
                 ""}),
    CaseName);

// In the first case P01.7 sets bit 7 of 3C and gives BC, INTERRUPT adds a mark but no event, and
// RESET becomes an event with FF on port 03, the port of the line before it; the line at 2500 is
// not read. A RESET with nothing stored before it is passed over. After a mark alone it enters
// port 00 with its INIT event, but no RESET event. Time digits are taken by position and the
// tenths dropped, so "00x000y100z9" is 100.
INSTANTIATE_TEST_SUITE_P(
    Hso, ReaderLines,
    ::testing::Values(
        LineCase{"FirstDataBlockOfTheExample",
                 O,
                 {"00,000 250.0\tP01\t3C\t;GO", "00,000 250.0\tINTERRUPT", "00,001 000.0\tP01.7\t1",
                  "00,001 200.0 SI 55", "00,002 000.0\tRESET", "00,002 500.0\tP01\t00"},
                 "0 03 FF INIT|0 01 FF INIT|250 01 3C GO|1000 01 BC -|1200 03 FE serial input "
                 "55|2000 03 FF Program RESET",
                 {},
                 "*",
                 "250"},
        LineCase{"ResetFirstIsSkipped",
                 O,
                 {"00,000 100.0 RESET", "00,000 200.0 P1 00"},
                 "0 01 FF INIT|200 01 00 -",
                 {}},
        LineCase{"InterruptedIsAnInterrupt", O, {"00,000 100.0 INTERRUPTED"}, "", {}, "", "100"},
        LineCase{"EarlierInterrupt",
                 O,
                 {"00,000 200.0 P1 00", "00,000 100.0 INTERRUPT"},
                 "0 01 FF INIT|200 01 00 -",
                 {T143 + "2: "}},
        LineCase{"BadTimeColumn", O, {"00,0X0 100.0 P1 00"}, "", {T130 + "1: "}},
        LineCase{"TimeColumnTooLarge", O, {"99,000 001.0 P1 00"}, "", {T145 + "1: "}},
        LineCase{
            "SeparatorsAreNotChecked", O, {"00x000y100z9 P1 00"}, "0 01 FF INIT|100 01 00 -", {}},
        LineCase{
            "SerialInputAlone", O, {"00,000 100.0 SI"}, "0 03 FF INIT|100 03 FE serial input", {}},
        // The example line with tabs around SI, as a simulator writes it.
        LineCase{"SerialInputBetweenTabs",
                 O,
                 {"00,001 200.0 \t SI \t 55"},
                 "0 03 FF INIT|1200 03 FE serial input 55",
                 {}},
        LineCase{"SerialInputAfterATab",
                 O,
                 {"00,079 300.0\tSI\tACK"},
                 "0 03 FF INIT|79300 03 FE serial input ACK",
                 {}},
        LineCase{"ResetAfterInterruptOnlyUsesPort00",
                 O,
                 {"00,000 100.0 INTERRUPT", "00,000 200.0 RESET", "00,000 300.0 P1 00"},
                 "0 00 FF INIT",
                 {},
                 "00:",
                 "100"}),
    CaseName);

TEST(ReaderBlocks, ResetEndsTheBlockAndOffersContinue) {
  TestRig k;
  MemoryInput input({"00,000 100.0 P1 00", "00,000 200.0 RESET", "00,000 300.0 P1 01"});
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hso, false), Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), "0 01 FF INIT|100 01 00 -|200 01 FF Program RESET");
  EXPECT_EQ(k.ctx.g.LineCounter, 2);
  EXPECT_TRUE(k.ctx.g.ContinueAvailable);
  // The line after RESET must be left in the input, not read and thrown away.
  EXPECT_FALSE(input.AtEnd());
}

// The second read gets the whole file from its first line again and relies on the LineCounter of 2
// that the first read left in the context. It passes over that many lines and counts on, so the
// broken line is reported as number 4. The store then holds the second block alone; P1 of the
// first block is gone.
TEST(ReaderBlocks, ContinuePassesOverTheLinesReadAndCountsFromTheStart) {
  TestRig k("", {.fallbackKey = ' '});
  std::vector<std::string> file = {"00,000 100.0 P1 00", "00,000 200.0 RESET", "00,000 300.0 P2 01",
                                   "bad line", "00,000 400.0 P2 02"};
  MemoryInput first(file);
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, first, FileKind::Hso, false), Msg::Ok);
  ASSERT_TRUE(k.ctx.g.ContinueAvailable);
  std::vector<std::string> reports;
  k.keyboard.onRead = [&] { reports.push_back(k.ctx.g.LastMessage); };
  MemoryInput again(file);
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, again, FileKind::Hso, true), Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), "0 02 FF INIT|300 02 01 -|400 02 02 -");
  EXPECT_EQ(reports, std::vector<std::string>{T130 + "4: "});
  EXPECT_EQ(k.ctx.g.LineCounter, 5);
  EXPECT_FALSE(k.ctx.g.ContinueAvailable);
}

// Skipping drops the RESET event but not its effect: time 100 after 200 is reported, nothing is
// stored for it, and the line at 300 still belongs to the next block.
TEST(ReaderBlocks, EarlierResetIsReportedAndStillEndsTheBlock) {
  TestRig k("", {.fallbackKey = ' '});
  std::vector<std::string> reports;
  k.keyboard.onRead = [&] { reports.push_back(k.ctx.g.LastMessage); };
  MemoryInput input({"00,000 200.0 P1 00", "00,000 100.0 RESET", "00,000 300.0 P1 01"});
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hso, false), Msg::Ok);
  EXPECT_EQ(reports, std::vector<std::string>{T143 + "2: "});
  EXPECT_EQ(EventsText(k.ctx.store), "0 01 FF INIT|200 01 00 -");
  EXPECT_EQ(k.ctx.g.LineCounter, 2);
  EXPECT_TRUE(k.ctx.g.ContinueAvailable);
}

// A comment stores nothing, so this RESET counts as the first entry and is passed over without an
// event or a port. Continue is offered all the same, although no line follows.
TEST(ReaderBlocks, SkippedResetAsLastLineStillOffersContinue) {
  TestRig k;
  MemoryInput input({"; run 2", "00,000 100.0 RESET"});
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, FileKind::Hso, false), Msg::Ok);
  EXPECT_EQ(EventsText(k.ctx.store), "");
  EXPECT_TRUE(k.ctx.g.ContinueAvailable);
}

}  // namespace
}  // namespace tamrix::testing
