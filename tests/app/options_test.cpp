/*
 * Checks how a list of command-line words becomes an Options value, how byte counts and key-script
 * text are read, and what the usage text says. Accepted command lines go through ParseOk, which
 * fails the test on a refusal and hands back the filled options for the field checks. Refused ones
 * call ParseOptions directly, since there the false result and a non-empty error are what counts.
 * The usage tests search the text from UsageText for the items it must name and measure its lines.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace {

using Args = std::vector<std::string>;

// EXPECT_TRUE does not stop the test, so after a refusal the caller still gets whatever was filled
// in by then, and the parser's error text is printed with the failure.
Options ParseOk(const Args& args) {
  Options options;
  std::string error;
  EXPECT_TRUE(ParseOptions(args, options, error)) << error;
  return options;
}

TEST(OptionsTest, OptionsMayStandAnywhereAmongProgramArguments) {
  // --screenshot and --keys each take the next word as their value, so s.png and {Enter}q stay out
  // of the arguments, while RUN1.HSO, /m and extra land there in their order.
  const Options options = ParseOk(
      {"RUN1.HSO", "--headless", "/m", "--screenshot", "s.png", "--keys", "{Enter}q", "extra"});
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.screenshot, "s.png");
  // ASSERT ends the test here when no keys were stored, because the next line dereferences the
  // optional.
  ASSERT_TRUE(options.keys.has_value());
  EXPECT_EQ(*options.keys, "{Enter}q");
  EXPECT_EQ(options.arguments, (Args{"RUN1.HSO", "/m", "extra"}));
  // Without --heap the program takes a share of the machine's memory.
  EXPECT_FALSE(options.heapBytes.has_value());
}

TEST(OptionsTest, DoubleDashEndsTheOptions) {
  // The first -- is dropped and ends option reading: --keys after it is a plain argument that
  // needs no value, and the second -- stays in the list.
  const Options options = ParseOk({"--headless", "--", "--keys", "/M", "--"});
  EXPECT_TRUE(options.headless);
  EXPECT_FALSE(options.keys.has_value());
  EXPECT_EQ(options.arguments, (Args{"--keys", "/M", "--"}));
}

TEST(OptionsTest, SingleDashArgumentsBelongToTheProgram) {
  // Unknown words with one dash pass through, even a lone dash, whereas an unknown word with two
  // dashes such as --nope is an error.
  EXPECT_EQ(ParseOk({"-x", "-", "/mono"}).arguments, (Args{"-x", "-", "/mono"}));
}

TEST(OptionsTest, ValuesMayFollowAnEqualsSign) {
  // The value starts after the first equals sign, so the one at the end of {Esc}= is part of the
  // keys; 2K gives 2 * 1024 = 2048.
  const Options options = ParseOk({"--headless", "--keys={Esc}=", "--heap=2K"});
  EXPECT_EQ(options.keys.value_or(""), "{Esc}=");
  EXPECT_EQ(options.heapBytes, 2048u);
}

TEST(OptionsTest, HelpVersionAndKeysFile) {
  EXPECT_TRUE(ParseOk({"--help"}).help);
  EXPECT_TRUE(ParseOk({"--version"}).version);
  EXPECT_EQ(ParseOk({"--headless", "--keys-file", "k.txt"}).keysFile.value_or(""), "k.txt");
}

TEST(OptionsTest, ByteCountsWithSuffixes) {
  // Suffixes count in powers of 1024, so 3M is 3 * 1048576 = 3145728. The last entry is 2^64 - 1,
  // the largest count 64 bits can hold.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"0", 0},
      {"1024", 1024},
      {"4K", 4096},
      {"4k", 4096},
      {"3M", 3u << 20},
      {"2G", 2ull << 30},
      {"536870912", 536870912},
      {"18446744073709551615", 18446744073709551615ull},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(ParseByteCount(text), std::optional<std::uint64_t>(bytes)) << text;
    EXPECT_EQ(ParseOk({"--heap", text}).heapBytes, bytes) << text;
  }
}

TEST(OptionsTest, MalformedByteCountsAreRefused) {
  // The last two are overflows: 18446744073709551616 is 2^64 itself, and 17179869184G has digits
  // that fit (2^34) but reaches 2^64 once multiplied by 2^30.
  for (const char* text : {"", "K", "12X", "-5", "+5", "1.5M", " 12", "12 ", "4KB",
                           "18446744073709551616", "17179869184G"}) {
    EXPECT_FALSE(ParseByteCount(text).has_value()) << text;
  }
}

TEST(OptionsTest, DevicesAreUpperCasedAndRepeatable) {
  const Options options = ParseOk(
      {"--device", "prn=/tmp/printer", "--device", "COM2=/dev/null", "--device", "Lpt3=/tmp/a=b"});
  // The device name is upper-cased but the path keeps its case, and the split is at the first
  // equals sign, so Lpt3=/tmp/a=b gives LPT3 and /tmp/a=b.
  EXPECT_EQ(options.devices,
            (DeviceMap{{"PRN", "/tmp/printer"}, {"COM2", "/dev/null"}, {"LPT3", "/tmp/a=b"}}));
}

TEST(OptionsTest, MalformedOptionsAreErrors) {
  // Besides missing and malformed values, these cover options that need another one: --keys
  // without --headless, --run or --map without --convert, --end without --simulate. Modes also
  // exclude each other, and numbers have bounds, such as 0 and 99000001 for --end.
  const Args cases[] = {
      {"--nope"},
      {"--Headless"},
      {"--keys"},
      {"--headless", "--screenshot"},
      {"--screenshot="},
      {"--heap", "lots"},
      {"--heap"},
      {"--device", "PRN"},
      {"--device", "LPT4=/tmp/x"},
      {"--device", "=/tmp/x"},
      {"--device", "PRN="},
      {"--headless=yes"},
      {"--keys", "a"},
      {"--headless", "--keys", "a", "--keys-file", "k.txt"},
      {"--convert"},
      {"--convert", "a.hso"},
      {"--convert", "a.hso", "b.vcd", "--run", "x"},
      {"--convert", "a.hso", "b.vcd", "--run", "-1"},
      {"--convert", "a.hso", "b.vcd", "--run", "1K"},
      {"--convert", "a.vcd", "b.hsi", "--map", "P1"},
      {"--convert", "a.vcd", "b.hsi", "--no-remarks=1"},
      {"--convert", "a.hso", "b.vcd", "--vcd-scalars=yes"},
      {"--convert", "a.vcd", "b.hsi", "--keys", "x"},
      {"--run", "2"},
      {"--map", "P1=a"},
      {"--no-remarks"},
      {"--vcd-scalars"},
      {"--simulate", "fw.ihx", "in.hsi"},
      {"--simulate", "fw.ihx", "", "out.hso"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--end", "0"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--end", "99000001"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--end", "1ms"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--xtal", "12M"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--xtal", "999999"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--watchdog", "0"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--simulator="},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--tolerance", "3"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--headless"},
      {"--simulate", "fw.ihx", "in.hsi", "out.hso", "--convert", "a.hsi", "b.vcd"},
      {"--end", "100"},
  };
  for (const Args& args : cases) {
    // Fresh objects for each case keep options or an error text left by an earlier case from
    // deciding this one.
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(args, options, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(OptionsTest, ConversionTakesItsFilesAndOptions) {
  const Options options = ParseOk({"--run", "3", "--convert", "IN.HSO", "out.vcd", "--no-remarks",
                                   "--map=P1.3=top.row3", "--map", "P2=top.p2", "--vcd-scalars"});
  EXPECT_TRUE(options.convert);
  EXPECT_EQ(options.convertInput, "IN.HSO");
  EXPECT_EQ(options.convertOutput, "out.vcd");
  EXPECT_EQ(options.run, 3);
  EXPECT_TRUE(options.noRemarks);
  EXPECT_TRUE(options.vcdScalars);
  EXPECT_FALSE(ParseOk({"--convert", "IN.HSO", "out.vcd"}).vcdScalars);
  ASSERT_EQ(options.maps.size(), 2u);
  EXPECT_EQ(options.maps[0].port, 1);
  EXPECT_EQ(options.maps[0].pin, 3);
  EXPECT_EQ(options.maps[0].signal, "top.row3");
  // A map that names a whole port, as P2=top.p2 does, carries pin -1; P1.3 above gives port 1 and
  // pin 3.
  EXPECT_EQ(options.maps[1].pin, -1);
  EXPECT_TRUE(options.arguments.empty());
}

TEST(OptionsTest, SimulationTakesItsFilesAndTheSimulatorsOptions) {
  const Options options =
      ParseOk({"--xtal", "24000000", "--simulate", "FW.IHX", "in.vcd", "OUT.HSO", "--end", "9012",
               "--map", "P1=top.p1", "--simulator=/opt/s51", "--watchdog", "3"});
  EXPECT_TRUE(options.simulate);
  EXPECT_EQ(options.simulateFirmware, "FW.IHX");
  EXPECT_EQ(options.simulateInput, "in.vcd");
  EXPECT_EQ(options.simulateOutput, "OUT.HSO");
  EXPECT_EQ(options.endUs, 9012);
  EXPECT_EQ(options.xtalHz, 24'000'000u);
  EXPECT_EQ(options.simulator, "/opt/s51");
  EXPECT_EQ(options.watchdogSeconds, 3);
  ASSERT_EQ(options.maps.size(), 1u);
  // The simulator's options also go with the window, for R.
  const Options window = ParseOk({"--simulator", "./s51", "--xtal", "11059200", "DEMO.HSO"});
  EXPECT_FALSE(window.simulate);
  EXPECT_EQ(window.simulator, "./s51");
  EXPECT_EQ(window.xtalHz, 11'059'200u);
  EXPECT_EQ(window.arguments, (Args{"DEMO.HSO"}));
}

TEST(OptionsTest, KeyScriptFileLineBreaksAreDropped) {
  // Both CR LF and a lone LF vanish, also at the end of the text, so a script can be split over
  // lines; blanks and tabs within a line are kept.
  EXPECT_EQ(KeyScriptFromFileText("{Enter}\r\n{Right}\nq\n"), "{Enter}{Right}q");
  EXPECT_EQ(KeyScriptFromFileText("a b\tc"), "a b\tc");
}

TEST(OptionsTest, UsageMentionsEveryOption) {
  const std::string usage = UsageText();
  for (const char* option :
       {"--headless",   "--keys",        "--keys-file", "--screenshot", "--heap", "--device",
        "--help",       "--version",     "/m",          "--convert",    "--run",  "--map",
        "--no-remarks", "--vcd-scalars", "--compare",   "--simulate",   "--end",  "--xtal",
        "--simulator",  "--watchdog"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(OptionsTest, UsageFitsATerminalOfEightyColumns) {
  const std::string usage = UsageText();
  std::size_t start = 0;
  // Here end is the position of the line feed, so end - start is the line's length without it: 79
  // characters pass and 80 fail. The next line starts one past the line feed.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
  }
}

TEST(OptionsTest, UsageDescribesTheMouseTheWindowAndPictures) {
  const std::string usage = UsageText();
  for (const char* item : {"{Click X,Y}", "{Wheel N}", "{CtrlWheel N}", "{Shot PATH}", "wheel",
                           "click", "F11", "Alt+Enter", ".PNG"}) {
    EXPECT_NE(usage.find(item), std::string::npos) << item;
  }
}

}  // namespace
}  // namespace tamrix
