// The batch conversion given crafted VCD files: headers built to make the
// reading of the definitions slow, bytes that would drive the terminal,
// words and lists of any length. Each conversion ends with its output and
// messages that quote the input escaped and cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../tools/gen_hs/vcd_generator.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::ProgramResult;
using testing::RunTamrix;

class ConvertHostileTest : public ::testing::Test {
 protected:
  // The arguments come by value, so putting --convert in front changes only this copy. The file
  // names in them are relative to the test's own directory, where dir_.Write puts the inputs.
  ProgramResult Convert(std::vector<std::string> args) {
    args.insert(args.begin(), "--convert");
    return RunTamrix(args, dir_.path);
  }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  testing::TempDir dir_;
};

// Standard error holds no byte that a terminal acts on but the line ends.
void ExpectPlainText(const std::string& err, const std::string& what) {
  for (char c : err) {
    // Where char is signed, a byte such as 0x9B is negative; as unsigned it is 155 and fails the
    // upper bound. The failure text prints it as a number, so the byte itself does not reach the
    // terminal.
    const auto byte = static_cast<unsigned char>(c);
    // A failed ASSERT leaves only this function, at the first bad byte; the calling test goes on
    // with its other checks.
    ASSERT_TRUE(c == '\n' || (byte >= 32 && byte <= 126)) << what << ": byte " << int{byte};
  }
}

// Scopes nested `depth` deep with one wire at each level, the port in
// the innermost one, and two changes of the port.
std::string DeepScopes(int depth) {
  // The changes use the code !, so the header has to give that code to the port. They set it to 1
  // at time 0 and to binary 10, that is 2, at time 5.
  return gen::DeepScopesVcdHeader(depth) + "#0\nb1 !\n#5\nb10 !\n";
}

TEST_F(ConvertHostileTest, ScopesNestedAHundredThousandDeepAreReadAsAnyFile) {
  dir_.Write("deep.vcd", DeepScopes(100000));
  const ProgramResult result = Convert({"deep.vcd", "deep.hsi"});
  ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 2000);
  // From 01 to 02 two pins change, so the second line sets the whole port; a change of one pin
  // would be written in the form P01.1.
  EXPECT_EQ(Read("deep.hsi"), "0\tP01\t01\r\n5\tP01\t02\r\n");

  // The list of the signals shows the end of a long path, within a line.
  const ProgramResult listed = Convert({"deep.vcd", "x.hsi", "--map", "P2=m0.nothing"});
  // No signal has the name m0.nothing, so the conversion is refused and the message lists the
  // signals there are.
  EXPECT_EQ(listed.exitCode, 2);
  EXPECT_NE(listed.err.find("\n  m0.w0 (wire, 1 bit)\n  m0.m1.w1 (wire, 1 bit)\n"),
            std::string::npos)
      << listed.err.substr(0, 2000);
  // The 100 000 wires and the port make 100 001 signals. The list stops after 200 of them, w0 to
  // w199, which leaves 99 801. The full path of w199 would take 894 characters, so its beginning
  // gives way to three dots.
  EXPECT_NE(listed.err.find("\n  "
                            "...m177.m178.m179.m180.m181.m182.m183.m184.m185.m186.m187.m188.m189."
                            "m190.m191.m192.m193.m194."
                            "m195.m196.m197.m198.m199.w199 (wire, 1 bit)\n  and 99801 more\n"),
            std::string::npos)
      << listed.err.substr(listed.err.size() - std::min<std::size_t>(listed.err.size(), 2000));
  // An average of 160 bytes for each of the 200 signals shown, which whole paths would exceed by
  // far.
  EXPECT_LT(listed.err.size(), std::size_t{200 * 160});
}

TEST_F(ConvertHostileTest, FortyThousandSignalsOfOneCodeChangeThePortOnce) {
  std::string vcd = "$timescale 1 us $end\n";
  // Both wires of each scope have the code !, so one change in the file concerns 80 000 signals.
  // Visiting them all at each of the 100 000 changes would take 8 000 000 000 steps.
  for (int i = 0; i < 40000; ++i) {
    vcd += "$scope module m" + std::to_string(i) + " $end\n$var wire 8 ! P1 $end\n" +
           "$var wire 1 ! INTERRUPT $end\n$upscope $end\n";
  }
  vcd += "$enddefinitions $end\n";
  for (int t = 0; t < 100000; ++t) {
    // 1 at even times, 0 at odd ones: the interrupt line rises 50 000 times.
    vcd += "#" + std::to_string(t) + "\nb" + std::string(1, "10"[t % 2]) + " !\n";
  }
  dir_.Write("shared.vcd", vcd);
  const ProgramResult result = Convert({"shared.vcd", "shared.hso"});
  ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 2000);
  const std::string hso = Read("shared.hso");
  // One line for each change of the port and one for each mark, however
  // many signals share the code.
  std::size_t lines = 0, marks = 0;
  // Each search begins one past the last hit; without the ++at it would find the same line end for
  // ever.
  for (std::size_t at = 0; (at = hso.find('\n', at)) != std::string::npos; ++at) ++lines;
  for (std::size_t at = 0; (at = hso.find("\tInterrupt\r\n", at)) != std::string::npos; ++at) {
    ++marks;
  }
  // 100 000 changes of the port and 50 000 marks, the mark at time 0 included.
  EXPECT_EQ(lines, std::size_t{150000}) << hso.substr(0, 400);
  EXPECT_EQ(marks, std::size_t{50000}) << hso.substr(0, 400);
  // With a start of 0, rfind looks at the beginning of the text only. The first change sets the
  // whole port; after it only pin 0 differs, so the lines name P01.0. At one time the port's line
  // comes before the mark.
  EXPECT_EQ(hso.rfind("00,000 000.0\tP01\t01\r\n00,000 000.0\tInterrupt\r\n"
                      "00,000 001.0\tP01.0\t0\r\n00,000 002.0\tP01.0\t1\r\n",
                      0),
            0u)
      << hso.substr(0, 400);
}

// 100 000 signals named P1, each of its own code.
std::string CollidingSignals() {
  std::string vcd = "$timescale 1 us $end\n";
  // The codes c0, c1 and so on make these separate signals, so the program cannot tell which one
  // is P01. Signals of the same name that share one code, as in the test before, convert without a
  // question.
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(i);
    vcd += "$scope module m" + n + " $end $var wire 8 c" + n + " P1 $end $upscope $end\n";
  }
  return vcd + "$enddefinitions $end\n";
}

TEST_F(ConvertHostileTest, MessagesQuoteTheInputEscapedAndCutShort) {
  const std::string P1 = "$timescale 1 us $end $var wire 8 ! P1 $end $enddefinitions $end\n";
  const std::string zeros(std::size_t{1} << 20, '0');
  // A hex escape in a C++ literal takes every hex digit that follows, so \x9B before "2J" needs
  // the literal split in two. The VCD messages cut a word after 40 bytes of the input, counted
  // before escaping: \x1B[2J is 4 bytes, so 36 zeros follow it. A line of an HSI file is cut after
  // 80.
  const struct {
    std::string name;
    std::string contents;
    std::vector<std::string> options;
    // 1 when the contents of the input are at fault, 2 when the signals for the ports cannot be
    // settled.
    int exitCode;
    std::string message;  // a part of standard error
  } cases[] = {
      {"esc.vcd",
       P1 + "#1\nb1 \x1B]0;HACKED\x07\n",
       {},
       1,
       "esc.vcd:3: unknown identifier code \"\\x1B]0;HACKED\\x07\"\n"},
      {"value.vcd",
       P1 + "#1\nb1\x9B"
            "2J !\n\x7F"
            "1\x1B !\n",
       {},
       1,
       "value.vcd:3: \"b1\\x9B2J\" is not a vector value\n"
       "value.vcd:4: \"\\x7F1\\x1B\" is no value change\n"},
      {"zeros.vcd",
       P1 + "#5\nb1 !\n#" + zeros + "\n#1" + zeros + "\n",
       {},
       1,
       "zeros.vcd:4: time #" + std::string(40, '0') +
           "... is less than the time before it\n"
           "zeros.vcd:5: time #1" +
           std::string(39, '0') + "... is out of range"},
      {"word.vcd",
       "$timescale 1 us $end\n\x1B[2J" + zeros + "\n",
       {},
       1,
       "word.vcd:2: \"\\x1B[2J" + std::string(36, '0') + "...\" before $enddefinitions"},
      {"scale.vcd",
       "$timescale 1 \x1B[5m $end $enddefinitions $end\n",
       {},
       1,
       "scale.vcd:1: $timescale \"1 \\x1B[5m\" is not 1, 10 or 100"},
      {"names.vcd",
       "$scope module \x1B]2;T\x07 $end $var wire 8 ! \x1B[31m $end $upscope $end "
       "$enddefinitions $end\n",
       {},
       2,
       "\n  \\x1B]2;T\\x07.\\x1B[31m (wire, 8 bits)\n"},
      {"colliding.vcd",
       CollidingSignals(),
       {},
       2,
       "several signals are named like P01; choose one with --map:\n  m0.P1 (wire, 8 bits)\n"},
      {"colliding.vcd",
       CollidingSignals(),
       {},
       2,
       "\n  m199.P1 (wire, 8 bits)\n  and 99800 more\n"},
      {"map.vcd",
       P1,
       {"--map", "P2=\x1B]0;X\x07"},
       2,
       "map.vcd: --map P02: no signal \\x1B]0;X\\x07 in the file"},
      {"BAD.HSI", "0\tP1\t00\r\n\x1B]0;HACKED\x07 P1 FF\r\n", {}, 1, "HACKED\\x07 P1 FF\n"},
      {"LONG.HSI", "0\tP1\t00\r\n" + zeros + "\r\n", {}, 1, ": " + std::string(80, '0') + "...\n"},
  };
  for (const auto& c : cases) {
    dir_.Write(c.name, c.contents);
    // The two HSI inputs are known by their first letter and go to VCD, the others to HSI. A new
    // case whose name begins with a capital B or L gets a VCD output too.
    std::vector<std::string> args = {c.name,
                                     c.name[0] == 'B' || c.name[0] == 'L' ? "o.vcd" : "o.hsi"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramResult result = Convert(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err.substr(0, 2000);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << "\n"
                                                             << result.err.substr(0, 2000);
    ExpectPlainText(result.err, c.name);
    // However long the input, the messages are of a few lines each.
    EXPECT_LT(result.err.size(), std::size_t{40000}) << c.name;
  }
}

TEST_F(ConvertHostileTest, ASignalTooWideForAPortOrATimeBeyondAnyLimitSaysSo) {
  // Both signals have the name of a port or pin but too many bits for it, so nothing is left to
  // convert. The message explains the first of them, P1.
  dir_.Write("wide.vcd",
             "$var wire 1000000 ! P1 $end $var wire 8 # P2.3 $end $enddefinitions $end\n#0\n");
  const ProgramResult wide = Convert({"wide.vcd", "wide.hsi"});
  EXPECT_EQ(wide.exitCode, 2);
  EXPECT_EQ(wide.err.rfind("wide.vcd: no signal of the file can be a port: P1 (wire, 1000000 "
                           "bits) is named like P01 but is too wide for a port (up to 8 bits); "
                           "map them with --map; the signals of the file:\n",
                           0),
            0u)
      << wide.err;
  // With P1 gone the message has to explain the pin, whose limit is 1 bit and not 8.
  dir_.Write("pin.vcd", "$var wire 8 # P2.3 $end $enddefinitions $end\n#0\n");
  const ProgramResult pin = Convert({"pin.vcd", "pin.hsi"});
  EXPECT_EQ(pin.exitCode, 2);
  EXPECT_NE(pin.err.find("P2.3 (wire, 8 bits) is named like P02.3 but is too wide for a pin (1 "
                         "bit)"),
            std::string::npos)
      << pin.err;

  // A time of 2^64 is out of range; what came before it is written.
  dir_.Write("late.vcd",
             "$timescale 1 fs $end $var wire 8 ! P1 $end $enddefinitions $end\n"
             "#1000000\nb1 !\n#18446744073709551616\nb10 !\n");
  const ProgramResult late = Convert({"late.vcd", "late.hsi"});
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_EQ(late.err,
            "late.vcd:4: time #18446744073709551616 is out of range (above 99 000 000 us): the "
            "conversion ends here\n");
  // 1 000 000 fs are 1 ns, which is less than a microsecond and is written as time 0.
  EXPECT_EQ(Read("late.hsi"), "0\tP01\t01\r\n");
}

TEST_F(ConvertHostileTest, AVcdInputTooLargeForTheHeapWritesNothingAndSaysSo) {
  std::string vcd = "$timescale 1 us $end $var wire 8 ! P1 $end $enddefinitions $end\n";
  // The number of changes and the --heap value below belong together: the events must not fit, or
  // the conversion succeeds and the test checks nothing.
  for (int t = 0; t < 3000; ++t)
    vcd += "#" + std::to_string(t) + "\nb" + std::string(1, "10"[t % 2]) + " !\n";
  dir_.Write("many.vcd", vcd);
  // An output that exists already shows whether the failed conversion touched it. Unlike a time
  // out of range, a lack of memory does not leave the part read so far.
  dir_.Write("many.hsi", "old contents\n");
  const ProgramResult result = Convert({"many.vcd", "many.hsi", "--heap", "30000"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find(": not enough memory for the events (see --heap)\n"), std::string::npos)
      << result.err;
  EXPECT_TRUE(result.err.ends_with("\nmany.hsi: nothing was written\n")) << result.err;
  EXPECT_EQ(Read("many.hsi"), "old contents\n");
  // The full list of the directory also shows that no temporary file stays behind.
  EXPECT_EQ(dir_.Entries(), (std::vector<std::string>{"many.hsi", "many.vcd"}));
}

}  // namespace
}  // namespace tamrix
