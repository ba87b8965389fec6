// What the writer puts out, byte for byte, and that reading it back gives
// the same store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/gen_hs/hs_generator.h"
#include "files/hs/hs_writer.h"
#include "files/load_listener.h"
#include "support/files_test_support.h"
#include "support/test_rig.h"

namespace tamrix::testing {
namespace {

// Compares the saved HSI and HSO text with literals and checks that it loads into the same store
// again. Most tests fill the store of a TestRig from lines in memory, save it through a
// MemoryOutput and compare the bytes, line ends included. The saved form is not always the input
// form: a change is written as a pin or a port line according to how many bits it turns, and
// events that change nothing are gone. The round trips therefore compare stores first and bytes
// only from the second save on.
void Read(TestRig& k, FileKind kind, const std::vector<std::string>& lines) {
  MemoryInput input(lines);
  ASSERT_EQ(ReadHsFileOnScreen(k.ctx, input, kind, false), Msg::Ok);
}

// A save does not leave the rig quite as it was: the first port becomes the current one, which
// matters to a test that looks at CurrentPort afterwards.
std::string Write(TestRig& k, FileKind kind) {
  MemoryOutput output;
  EXPECT_TRUE(WriteHsFile(k.ctx.store, output, kind));
  return output.Bytes();
}

TEST(Writer, HsiExampleComesBackByteForByte) {
  TestRig k;
  // The input is separated by blanks and the output by tabs. A5 to A1 at 1500 turns one bit and
  // stays a pin line; A1 to 00 at 2000 turns three and stays a port line.
  Read(k, FileKind::Hsi,
       {"0 P01 A5", "1500 P01.2 0 ;START", "2000 P02 00", ";@P01 MOTOR", ";@P01.2 LED"});
  EXPECT_EQ(Write(k, FileKind::Hsi),
            "0\tP01\tA5\r\n"
            "1500\tP01.2\t0\t;START\r\n"
            "2000\tP02\t00\r\n"
            ";@P01\tMOTOR\r\n"
            ";@P01.2\tLED\r\n");
}

TEST(Writer, HsoExampleFirstDataBlock) {
  TestRig k;
  // The reset ends the block, so the change at 2500 is not in the store. The serial input and the
  // reset become changes of P03.0, to 0 and back to 1, with remarks that tell where they came
  // from. They also bring port 03 into the store, which is why its pin names are saved although no
  // line mentions it.
  Read(k, FileKind::Hso,
       {"00,000 250.0 P01 3C ;GO", "00,000 250.0 INTERRUPT", "00,001 000.0 P01.7 1",
        "00,001 200.0 SI 55", "00,002 000.0 RESET", "00,002 500.0 P01 00"});
  EXPECT_EQ(Write(k, FileKind::Hso),
            "00,000 250.0\tP01\t3C\t;GO\r\n"
            "00,000 250.0\tInterrupt\r\n"
            "00,001 000.0\tP01.7\t1\r\n"
            "00,001 200.0\tP03.0\t0\t;serial input 55\r\n"
            "00,002 000.0\tP03.0\t1\t;Program RESET\r\n"
            ";@P03.0\tRxD\r\n"
            ";@P03.1\tTxD\r\n"
            ";@P03.2\tINT0\r\n"
            ";@P03.3\tINT1\r\n"
            ";@P03.4\tT0\r\n"
            ";@P03.5\tT1\r\n"
            ";@P03.6\tWR\\\r\n"
            ";@P03.7\tRD\\\r\n");
}

TEST(Writer, OneChangedBitIsAPinLineOtherwiseAPortLine) {
  TestRig k;
  // Counting starts from FF. FE turns bit 0 only, so a pin line; FE to 01 turns all eight bits, so
  // a port line; 01 to 00 turns one, and 00 to FF again eight.
  Read(k, FileKind::Hsi, {"10 P1 FE", "20 P1 01", "30 P1 00", "40 P1 00 ;SAME", "50 P1 FF"});
  // 40 changes nothing and is compacted away before anything is written.
  EXPECT_EQ(Write(k, FileKind::Hsi),
            "10\tP01.0\t0\r\n"
            "20\tP01\t01\r\n"
            "30\tP01.0\t0\r\n"
            "50\tP01\tFF\r\n");
}

TEST(Writer, HsoTimeColumnHasLeadingZerosAndSeparators) {
  TestRig k;
  // The time is padded to eight digits, so 7 becomes 00,000 007.0 and 12345 becomes 00,012 345.0.
  // The last change, 01 to 02, turns two bits and is therefore a port line.
  Read(k, FileKind::Hsi, {"7 P2 00", "12345 P2 01", "99000000 P2 02"});
  EXPECT_EQ(Write(k, FileKind::Hso),
            "00,000 007.0\tP02\t00\r\n"
            "00,012 345.0\tP02.0\t1\r\n"
            "99,000 000.0\tP02\t02\r\n");
}

TEST(Writer, InterruptsOnlyInHsoAndEventsBeforeMarksOfTheSameTime) {
  TestRig k;
  // The marks at 0 and 900 lie before the first and after the last event, so they test both ends
  // of the merging of the two lists.
  Read(k, FileKind::Hso,
       {"00,000 000.0 INTERRUPT", "00,000 100.0 P1 00", "00,000 100.0 INTERRUPT",
        "00,000 150.0 INTERRUPT", "00,000 200.0 P1 01", "00,000 900.0 INTERRUPT"});
  EXPECT_EQ(Write(k, FileKind::Hso),
            "00,000 000.0\tInterrupt\r\n"
            "00,000 100.0\tP01\t00\r\n"
            "00,000 100.0\tInterrupt\r\n"
            "00,000 150.0\tInterrupt\r\n"
            "00,000 200.0\tP01.0\t1\r\n"
            "00,000 900.0\tInterrupt\r\n");
  // The second save uses the same store and drops the marks from the text only.
  EXPECT_EQ(Write(k, FileKind::Hsi),
            "100\tP01\t00\r\n"
            "200\tP01.0\t1\r\n");
}

TEST(Writer, InitEventsAndTheEndOfDataMarkAreNotWritten) {
  TestRig k;
  Store& store = k.ctx.store;
  store.AddPort("03");
  store.AddPort("01");
  // The marker carries the port's value on (an END OF DATA event that
  // changes it is data: written_events_test.cpp).
  ASSERT_EQ(store.InsertEvent("01", 500, 0xFF, "END OF DATA"), Msg::Ok);
  EXPECT_EQ(Write(k, FileKind::Hsi),
            ";@P03.0\tRxD\r\n;@P03.1\tTxD\r\n;@P03.2\tINT0\r\n;@P03.3\tINT1\r\n"
            ";@P03.4\tT0\r\n;@P03.5\tT1\r\n;@P03.6\tWR\\\r\n;@P03.7\tRD\\\r\n");
  ASSERT_NE(store.CurrentPort(), nullptr);
  // Port 03 was added before 01, so the first port goes by the order of adding and not by number.
  EXPECT_EQ(store.CurrentPort()->Name, "03");  // the first port after a save
}

// Takes the bytes of a save apart again for Read. Each line, the last one included, has to end
// with CR and LF; an empty save gives no lines.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A pin name the file clears has no line of its own in the save, so that
// on port 03 reading the save gives the pin its starting name again.
TEST(Writer, ClearedPinNameOfPort03IsNotWrittenAndComesBackAsItsStartingName) {
  TestRig k;
  // A pin line without a name clears the name, and it also brings port 03 into the store with its
  // other seven starting names.
  Read(k, FileKind::Hsi, {";@P3.0"});
  ASSERT_NE(k.ctx.store.CurrentPort(), nullptr);
  EXPECT_EQ(k.ctx.store.CurrentPort()->PinNames[0], "");
  const std::string saved = Write(k, FileKind::Hso);
  EXPECT_EQ(saved,
            ";@P03.1\tTxD\r\n;@P03.2\tINT0\r\n;@P03.3\tINT1\r\n;@P03.4\tT0\r\n"
            ";@P03.5\tT1\r\n;@P03.6\tWR\\\r\n;@P03.7\tRD\\\r\n");

  TestRig again;
  Read(again, FileKind::Hso, SplitLines(saved));
  TestRig fresh;
  fresh.ctx.store.AddPort("03");
  ASSERT_NE(again.ctx.store.CurrentPort(), nullptr);
  // Pin 0 has no line in the save, so it keeps the name it gets when the port is added, in its
  // original case. Pin 1 was read from a line and is now in upper case.
  EXPECT_EQ(again.ctx.store.CurrentPort()->PinNames[0], fresh.ctx.store.CurrentPort()->PinNames[0]);
  EXPECT_EQ(again.ctx.store.CurrentPort()->PinNames[1], "TXD");
}

TEST(Writer, EmptyStoreGivesAnEmptyFile) {
  TestRig k;
  EXPECT_EQ(Write(k, FileKind::Hso), "");
}

TEST(Writer, StopsAtTheFirstLineThatCannotBeWritten) {
  TestRig k;
  // This store saves as exactly four lines, three changes and a name, so the loop makes each of
  // them fail once. The count shows that nothing is written after the failed line.
  Read(k, FileKind::Hsi, {"10 P1 00", "20 P1 01", "30 P1 02", ";@P1 MOTOR"});
  for (int failing = 1; failing <= 4; ++failing) {
    MemoryOutput output;
    output.failAtLine = failing;
    EXPECT_FALSE(WriteHsFile(k.ctx.store, output, FileKind::Hsi)) << failing;
    EXPECT_EQ(output.lines.size(), static_cast<std::size_t>(failing - 1));
  }
}

// Reading what the writer wrote gives the same events and marks, and from
// the second save on the same bytes: only names written in lower case (the
// default pin names of port 03) come back in upper case.
TEST(Writer, RoundTripsOfGeneratedFiles) {
  WorkDirectory dir;
  for (bool hso : {true, false}) {
    gen::GeneratorOptions options;
    options.eventLines = 3000;
    options.hso = hso;
    std::string path = (dir.Path() / (hso ? "GEN.HSO" : "GEN.HSI")).string();
    ASSERT_TRUE(gen::GenerateHsFile(path, options).ok);
    FileKind kind = hso ? FileKind::Hso : FileKind::Hsi;

    TestRig first;
    auto input = first.ctx.files.OpenText(path);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(ReadHsFileOnScreen(first.ctx, *input, kind, false), Msg::Ok);
    // Guards against an empty comparison: a generator or reader that lost most of the 3000 lines
    // would otherwise still pass the checks below.
    ASSERT_GT(first.ctx.store.EventCount(), 2000);
    EXPECT_EQ(first.ctx.store.MarkCount() > 0, hso);
    std::string once = Write(first, kind);

    TestRig second;
    Read(second, kind, SplitLines(once));
    EXPECT_EQ(EventsText(second.ctx.store), EventsText(first.ctx.store));
    EXPECT_EQ(MarksText(second.ctx.store), MarksText(first.ctx.store));
    std::string twice = Write(second, kind);

    TestRig third;
    Read(third, kind, SplitLines(twice));
    EXPECT_EQ(EventsText(third.ctx.store), EventsText(first.ctx.store));
    // The ports are compared with the second store, not the first, because the first may still
    // hold names in lower case that reading has since changed.
    EXPECT_EQ(PortsText(third.ctx.store), PortsText(second.ctx.store));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files of thousands of
    // lines.
    EXPECT_TRUE(Write(third, kind) == twice);
  }
}

}  // namespace
}  // namespace tamrix::testing
