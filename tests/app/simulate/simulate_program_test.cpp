// tamrix --simulate and R on the program itself, with the real simulator
// (s51 of sdcc-ucsim) and a firmware that sdcc built with the tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

using testing::MessageField;
using testing::MessageShowing;

// P1 values for P2 to follow, and three falling edges of INT0 (P3.2).
constexpr const char* Stimulus =
    ";@P1\tINPUT\r\n;@P3.2\tINT0\r\n"
    "0 P1 00\r\n1500 P1 55\r\n2000 P3.2 0\r\n2010 P3.2 1\r\n2600 P1 AA\r\n3000 P3.2 0\r\n"
    "3020 P3.2 1\r\n3333 P1 0F\r\n4000 P3.2 0\r\n4001 P3.2 1\r\n5000 P1 F0\r\n6000 P1 F0\r\n";
const std::vector<std::int32_t> Edges{2000, 3000, 4000};
const std::vector<std::pair<std::int32_t, int>> P1Values{
    {1500, 0x55}, {2600, 0xAA}, {3333, 0x0F}, {5000, 0xF0}};

struct Change {
  std::int32_t time = 0;
  int value = 0;
};

struct Result {
  std::map<std::string, std::vector<Change>> ports;  // "P01" -> its events
  std::vector<std::int32_t> interrupts;
  std::string text;
};

// An HSO file as its lines say: "00,001 500.0<TAB>P01<TAB>55" sets a
// port, "00,001 509.0<TAB>P03.0<TAB>1" one of its pins, and
// "00,002 003.0<TAB>Interrupt" marks an interrupt.
Result ReadHso(const std::string& text) {
  Result result;
  result.text = text;
  std::map<std::string, int> value;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    std::string digits;
    for (char c : line.substr(0, 10)) {
      if (c >= '0' && c <= '9') digits += c;
    }
    const std::int32_t time = std::stoi(digits);
    const std::string rest = line.substr(line.find('\t') + 1);
    if (rest.starts_with("Interrupt")) {
      result.interrupts.push_back(time);
      continue;
    }
    const std::size_t tab = rest.find('\t');
    const std::string field = rest.substr(0, tab);
    const std::string port = field.substr(0, 3);
    int& v = value.try_emplace(port, 0xFF).first->second;
    if (field.size() == 5) {
      const int bit = field[4] - '0';
      v = rest[tab + 1] == '1' ? v | 1 << bit : v & ~(1 << bit);
    } else {
      v = std::stoi(rest.substr(tab + 1, 2), nullptr, 16);
    }
    result.ports[port].push_back({time, v});
  }
  return result;
}

// The times at which bit `bit` of the port changes.
std::vector<std::int32_t> Toggles(const std::vector<Change>& events, int bit) {
  std::vector<std::int32_t> times;
  int last = -1;
  for (const Change& c : events) {
    const int level = (c.value >> bit) & 1;
    if (last >= 0 && level != last) times.push_back(c.time);
    last = level;
  }
  return times;
}

// A work directory with the firmware as FW.IHX, the stimulus as STIM.HSI
// and an empty directory for the simulator's scratch files (TMPDIR).
struct Bench {
  Bench() {
    const std::string firmware = testing::ReadFileBytes(TAMRIX_TEST_FIRMWARE);
    EXPECT_FALSE(firmware.empty()) << TAMRIX_TEST_FIRMWARE << " was not built (sdcc missing?)";
    dir.Write("FW.IHX", firmware);
    dir.Write("STIM.HSI", Stimulus);
    dir.MakeDir("tmp");
  }
  testing::ProgramResult Run(std::vector<std::string> args) const {
    return testing::RunTamrix(args, dir.path, {"TMPDIR=" + dir / "tmp"});
  }
  // Nothing of a run is left in the scratch place.
  std::vector<std::string> Leftovers() const { return dir.Entries("tmp"); }

  testing::TempDir dir;
};

TEST(SimulateProgramTest, TheFirmwareAnswersTheStimulusAsItsCodeSays) {
  Bench bench;
  const testing::ProgramResult run = bench.Run({"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSO"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(bench.Leftovers(), std::vector<std::string>{});
  const Result result = ReadHso(bench.dir.Read("OUT.HSO"));

  // P2 follows each P1 value within one pass of the 100 us loop.
  const std::vector<Change>& p2 = result.ports.at("P02");
  for (const auto& [time, value] : P1Values) {
    bool followed = false;
    for (const Change& c : p2) {
      if (c.value == value && c.time > time && c.time <= time + 100) followed = true;
    }
    EXPECT_TRUE(followed) << "P1 = " << value << " at " << time;
  }

  // P3.0 toggles every 100 cycles, 100 us at 12 MHz; a pass with an
  // interrupt in it is longer, none is shorter.
  const std::vector<std::int32_t> toggles = Toggles(result.ports.at("P03"), 0);
  ASSERT_GT(toggles.size(), 40u);
  int exact = 0;
  for (std::size_t k = 1; k < toggles.size(); ++k) {
    const std::int32_t period = toggles[k] - toggles[k - 1];
    EXPECT_GE(period, 100) << "at " << toggles[k];
    if (period == 100) ++exact;
  }
  EXPECT_GE(exact, static_cast<int>(toggles.size()) - 1 - static_cast<int>(Edges.size()));

  // Each falling edge of INT0 is one interrupt, 1 to 3 us after it, and
  // P0 counts them.
  ASSERT_EQ(result.interrupts.size(), Edges.size()) << result.text;
  std::vector<Change> counts;
  for (const Change& c : result.ports.at("P00")) {
    if (c.time > 0) counts.push_back(c);
  }
  ASSERT_EQ(counts.size(), Edges.size() + 1) << result.text;  // 00 from main, then 1, 2, 3
  EXPECT_EQ(counts[0].value, 0);
  for (std::size_t k = 0; k < Edges.size(); ++k) {
    EXPECT_GE(result.interrupts[k] - Edges[k], 1) << k;
    EXPECT_LE(result.interrupts[k] - Edges[k], 3) << k;
    EXPECT_EQ(counts[k + 1].value, static_cast<int>(k + 1));
    EXPECT_GT(counts[k + 1].time, result.interrupts[k]);
    EXPECT_LT(counts[k + 1].time, result.interrupts[k] + 50);
  }
  // The names of the stimulus go with the result.
  EXPECT_NE(result.text.find(";@P01\tINPUT"), std::string::npos) << result.text;
  EXPECT_NE(result.text.find(";@P03.2\tINT0"), std::string::npos) << result.text;
}

TEST(SimulateProgramTest, TheLoopPeriodFollowsTheCrystal) {
  struct Case {
    const char* xtal;
    std::int32_t period;
  };
  for (const Case c : {Case{"12000000", 100}, Case{"24000000", 50}, Case{"6000000", 200}}) {
    Bench bench;
    const testing::ProgramResult run = bench.Run(
        {"--simulate", "FW.IHX", "STIM.HSI", "OUT.VCD", "--xtal", c.xtal, "--end", "6500"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const testing::ProgramResult back = bench.Run({"--convert", "OUT.VCD", "BACK.HSO"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    const Result result = ReadHso(bench.dir.Read("BACK.HSO"));
    const std::vector<std::int32_t> toggles = Toggles(result.ports.at("P03"), 0);
    ASSERT_GT(toggles.size(), 10u) << c.xtal;
    std::map<std::int32_t, int> periods;
    for (std::size_t k = 1; k < toggles.size(); ++k) ++periods[toggles[k] - toggles[k - 1]];
    // The most common period is the loop's.
    int most = 0;
    std::int32_t period = 0;
    for (const auto& [p, n] : periods) {
      if (n > most) {
        most = n;
        period = p;
      }
    }
    EXPECT_EQ(period, c.period) << c.xtal;
    EXPECT_EQ(result.interrupts.size(), Edges.size()) << c.xtal;
  }
}

// The level of bit `bit` of a port at `time`, from its events.
int LevelAt(const std::vector<Change>& events, int bit, std::int32_t time) {
  int value = 0xFF;
  for (const Change& c : events) {
    if (c.time > time) break;
    value = c.value;
  }
  return (value >> bit) & 1;
}

// The byte a 9600-baud line sends from its start bit at `start`, each bit
// read in its middle.
int ByteFrom(const std::vector<Change>& events, int bit, std::int32_t start) {
  int byte = 0;
  for (int k = 0; k < 8; ++k) byte |= LevelAt(events, bit, start + 52 + 104 * (k + 1)) << k;
  return byte;
}

TEST(SimulateProgramTest, TheBundledKeypadExampleShowsEachKeyAndSendsItsDigit) {
  testing::TempDir dir;
  dir.MakeDir("tmp");
  const std::string stimulus = std::string(TAMRIX_SOURCE_DIR) + "/examples/KEYPAD.HSI";
  const testing::ProgramResult run =
      testing::RunTamrix({"--simulate", TAMRIX_KEYPAD_IHX, stimulus, dir / "KEYPAD.HSO"}, "",
                         {"TMPDIR=" + dir / "tmp"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.Entries("tmp"), std::vector<std::string>{});
  const Result result = ReadHso(dir.Read("KEYPAD.HSO"));
  struct Key {
    std::int32_t down;
    int leds;
    char digit;
    std::int32_t up;
  };
  const std::vector<Change>& leds = result.ports.at("P02");
  const std::vector<Change>& serial = result.ports.at("P03");
  for (const Key key : {Key{16'904, 0x85, '5', 30'899}, Key{43'905, 0x80, '0', 53'898},
                        Key{63'905, 0x8F, 'F', 73'898}, Key{83'905, 0x8A, 'A', 93'898}}) {
    // The LEDs show the key with bit 7 lit while it is held, its code after.
    EXPECT_EQ(LevelAt(leds, 7, key.down - 1), 0) << key.digit;
    for (int bit = 0; bit < 8; ++bit) {
      EXPECT_EQ(LevelAt(leds, bit, key.down), (key.leds >> bit) & 1) << key.digit << bit;
      EXPECT_EQ(LevelAt(leds, bit, key.up), (key.leds >> bit) & 1 & (bit < 7)) << key.digit;
    }
    // Its digit goes out on TxD (P3.1): the first start bit after the press.
    std::int32_t start = -1;
    for (const Change& c : serial) {
      if (c.time > key.down && ((c.value >> 1) & 1) == 0) {
        start = c.time;
        break;
      }
    }
    ASSERT_GT(start, key.down) << key.digit;
    EXPECT_LT(start, key.down + 200) << key.digit;
    EXPECT_EQ(ByteFrom(serial, 1, start), key.digit) << key.digit;
    EXPECT_EQ(LevelAt(serial, 1, start + 52 + 104 * 9), 1) << "stop bit of " << key.digit;
  }
  // Timer 0 every millisecond from 1.822 ms on (or 1 us later); the other
  // interrupts are timer 1's, which times the bits of the four characters.
  int ticks = 0;
  for (const std::int32_t t : result.interrupts) {
    if (t >= 1822 && (t - 1822) % 1000 <= 1) {
      ++ticks;
      continue;
    }
    bool inCharacter = false;
    for (const std::int32_t down : {16'904, 43'905, 63'905, 83'905}) {
      if (t > down && t < down + 1200) inCharacter = true;
    }
    EXPECT_TRUE(inCharacter) << "an interrupt at " << t;
  }
  EXPECT_GE(ticks, 98);
  // The names of the stimulus go with the result.
  EXPECT_NE(result.text.find(";@P01\tKEYPAD"), std::string::npos);
}

// A simulator that never answers, one that is some other program, and one
// during whose run the program is asked to close (Ctrl-C, a TERM). They run
// in the simulator's scratch directory: the pid goes to the test's own.
std::string Hanging(const Bench& bench) {
  return "#!/bin/sh\necho $$ > " + bench.dir / "pid" + "\nexec sleep 1000\n";
}
std::string Signalling(const Bench& bench, const char* signal) {
  return "#!/bin/sh\necho $$ > " + bench.dir / "pid" + "\nkill -" + signal +
         " $PPID\nexec sleep 1000\n";
}
constexpr const char* Stranger = "#!/bin/sh\necho 'uCsim 9.9.9, a stranger'\nexit 0\n";

void WriteScript(const Bench& bench, const std::string& name, const std::string& text) {
  bench.dir.Write(name, text);
  chmod((bench.dir / name).c_str(), 0755);
}

// The simulator a script started is gone with the run.
void ExpectEnded(const Bench& bench) {
  const std::string pid = testing::ReadFileBytes(bench.dir / "pid");
  ASSERT_FALSE(pid.empty()) << "the script did not run";
  EXPECT_NE(kill(std::stoi(pid), 0), 0) << "the simulator still runs";
}
TEST(SimulateProgramTest, FailuresAreToldAndLeaveNothingBehind) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"--simulate", "NOPE.IHX", "STIM.HSI", "OUT.HSO"},
       1,
       "NOPE.IHX: the firmware image cannot be opened; nothing was written"},
      {{"--simulate", "STIM.HSI", "STIM.HSI", "OUT.HSO"},
       1,
       "STIM.HSI: not an Intel HEX image: line 1: a record starts with \":\""},
      {{"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSO", "--end", "5999"},
       2,
       "STIM.HSI: the stimulus goes on past the end: its last time is 6000 us, the end 5999 us; "
       "nothing was simulated"},
      {{"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSI"},
       2,
       "OUT.HSI: the result's extension must be .HSO or .VCD"},
      {{"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSO", "--simulator", "./hang.sh", "--watchdog",
        "1"},
       1,
       "the simulator does not answer: it used no processor time for 1 s and was ended"},
      {{"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSO", "--simulator", "./stranger.sh"},
       1,
       "(ucsim 9.9.9) does not stop where its stimulus ends"},
      {{"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSO", "--simulator", "./missing-s51"},
       1,
       "cannot start ./missing-s51"},
      {{"--simulate", "FW.IHX", "STIM.HSI", "OUT.HSO", "--simulator", "./interrupting.sh"},
       1,
       "the simulation was stopped; nothing was written"},
  };
  for (const Case& c : cases) {
    Bench bench;
    WriteScript(bench, "hang.sh", Hanging(bench));
    WriteScript(bench, "stranger.sh", Stranger);
    WriteScript(bench, "interrupting.sh", Signalling(bench, "INT"));
    const testing::ProgramResult run = bench.Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(testing::ReadFileBytes(bench.dir / "OUT.HSO"), "") << c.message;
    EXPECT_EQ(bench.Leftovers(), std::vector<std::string>{}) << c.message;
    for (const std::string& arg : c.args) {
      if (arg == "./hang.sh" || arg == "./interrupting.sh") ExpectEnded(bench);
    }
  }
}

TEST(SimulateProgramTest, RInTheWindowWritesTheResultBesideTheStimulusAndOpensIt) {
  Bench bench;
  // The prompt offers the list of *.IHX, which holds FW.IHX; a shot that
  // stands right after the choice is taken while the run goes on.
  const std::string keys = "{Enter}r{Enter}{Enter}{Shot " + bench.dir.path +
                           "/running.png}{CtrlEnd}{Shot " + bench.dir.path + "/done.png}";
  const testing::ProgramResult run = bench.Run({"--headless", "--keys", keys, "STIM.HSI"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(bench.Leftovers(), std::vector<std::string>{});
  // The file the window wrote is the batch command's result.
  const testing::ProgramResult batch = bench.Run({"--simulate", "FW.IHX", "STIM.HSI", "B.HSO"});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(bench.dir.Read("STIM.HSO"), bench.dir.Read("B.HSO"));
  EXPECT_EQ(MessageField(testing::LoadScreenshot(bench.dir / "running.png").indices),
            MessageShowing("Simulating 0 of 6 000 us,    press Esc to terminate"));
  // It is open: Ctrl-End goes to the step of its last change (5951 us).
  EXPECT_EQ(testing::AbsField(testing::LoadScreenshot(bench.dir / "done.png").indices),
            testing::AbsShowing(5950));
}

TEST(SimulateProgramTest, ACloseRequestDuringARunEndsTheSimulatorAndThenTheProgram) {
  Bench bench;
  WriteScript(bench, "terminating.sh", Signalling(bench, "TERM"));
  // Nothing after the run: the program ends by the close request, not by
  // the end of the script.
  const testing::ProgramResult run =
      bench.Run({"--headless", "--keys", "{Enter}r{CtrlY}FW.IHX{Enter}", "--simulator",
                 "./terminating.sh", "--screenshot", bench.dir / "end.png", "STIM.HSI"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(MessageField(testing::LoadScreenshot(bench.dir / "end.png").indices),
            MessageShowing("Simulation stopped - nothing changed"));
  EXPECT_EQ(testing::ReadFileBytes(bench.dir / "STIM.HSO"), "");
  EXPECT_EQ(bench.Leftovers(), std::vector<std::string>{});
  ExpectEnded(bench);
}

TEST(SimulateProgramTest, RAgainComparesWithThePreviousResultAndEscStopsARun) {
  Bench bench;
  const std::string shot = "{Shot " + bench.dir.path;
  // Run, look for a difference (no reference yet), run again over the
  // result (overwrite: Yes), look again (a reference that is equal), run
  // once more and stop it.
  const std::string keys = "{Enter}r{CtrlY}NOPE.IHX{Enter}" + shot + "/missing.png}" +
                           "r{CtrlY}FW.IHX{Enter}]" + shot + "/no-reference.png}" +
                           "r{Enter}{Enter}]" + shot + "/equal.png}" +
                           "r{Enter}{Enter}{Ahead}{Esc}" + shot + "/stopped.png}";
  const testing::ProgramResult run = bench.Run({"--headless", "--keys", keys, "STIM.HSI"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(bench.Leftovers(), std::vector<std::string>{});
  EXPECT_EQ(MessageField(testing::LoadScreenshot(bench.dir / "missing.png").indices),
            MessageShowing("Simulation failed: NOPE.IHX: the firmware image cannot be opened"));
  EXPECT_EQ(MessageField(testing::LoadScreenshot(bench.dir / "no-reference.png").indices),
            MessageShowing("Undefined command - please use Help"));
  EXPECT_EQ(MessageField(testing::LoadScreenshot(bench.dir / "equal.png").indices),
            MessageShowing("Data not found"));
  EXPECT_EQ(MessageField(testing::LoadScreenshot(bench.dir / "stopped.png").indices),
            MessageShowing("Simulation stopped - nothing changed"));
}

}  // namespace
}  // namespace tamrix
