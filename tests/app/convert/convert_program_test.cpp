// The batch conversion driven through the program: round trips through VCD,
// exit codes and messages, and outputs that are never left half-written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunTamrix;

// Each test gets a fresh directory with a copy of DEMO.HSO. The program runs in that directory and
// is given relative names, while the test reads the results through Path.
class ConvertProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy, since some tests aim a conversion at its own input; the example in the source tree
    // stays out of reach.
    dir_.Write("DEMO.HSO", ReadFileBytes(std::string(TAMRIX_SOURCE_DIR) + "/examples/DEMO.HSO"));
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  ProgramResult Convert(std::vector<std::string> args) {
    args.insert(args.begin(), "--convert");
    return RunTamrix(args, dir_.path);
  }
  // The names in the directory, for what a failure may have left behind.
  std::vector<std::string> Names() const { return dir_.Entries(); }
  testing::TempDir dir_;
};

// The file saved by the Save command is the reference. It comes about without the VCD code, so a
// fault that the VCD writer and reader share still shows as a difference.
TEST_F(ConvertProgramTest, HsoThroughVcdGivesWhatASaveToHsiGives) {
  // The direct save, through the Save command.
  ASSERT_EQ(RunTamrix({"--headless", "--keys", "{Enter}s{CtrlY}direct.hsi{Enter}q", "DEMO.HSO"},
                      dir_.path)
                .exitCode,
            0);
  // The Save command turns the typed name direct.hsi into capitals, while --convert creates its
  // output as spelled.
  const std::string direct = ReadFileBytes(Path("DIRECT.HSI"));
  // Makes sure that the reference holds names; without them the comparison below would say nothing
  // about names passing through VCD.
  ASSERT_NE(direct.find(";@P01\tKEYPAD"), std::string::npos);

  ProgramResult toVcd = Convert({"DEMO.HSO", "demo.vcd"});
  ASSERT_EQ(toVcd.exitCode, 0) << toVcd.err;
  EXPECT_EQ(toVcd.err, "");
  const std::string vcd = ReadFileBytes(Path("demo.vcd"));
  EXPECT_EQ(vcd.rfind("$version Tamrix", 0), 0u);
  EXPECT_NE(vcd.find("$scope module KEYPAD $end\n$var wire 8 ! P01 [7:0] $end\n"),
            std::string::npos);
  ProgramResult back = Convert({"demo.vcd", "back.hsi"});
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(ReadFileBytes(Path("back.hsi")), direct);

  // The second run, the same way, and as HSO.
  ASSERT_EQ(Convert({"DEMO.HSO", "run2.hso", "--run", "2"}).exitCode, 0);
  // The run number is given once as a word of its own and once after an equals sign; both forms
  // have to select the same run.
  ASSERT_EQ(Convert({"DEMO.HSO", "run2.vcd", "--run=2"}).exitCode, 0);
  ASSERT_EQ(Convert({"run2.vcd", "run2back.hso"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(Path("run2back.hso")), ReadFileBytes(Path("run2.hso")));
  // Two empty files would be equal as well, so the comparison above counts only with this check.
  EXPECT_NE(ReadFileBytes(Path("run2.hso")), "");
  EXPECT_NE(ReadFileBytes(Path("run2.hso")), ReadFileBytes(Path("back.hsi")));
}

TEST_F(ConvertProgramTest, HsiThroughVcdKeepsAnyNameAsASaveDoes) {
  // Names that are no identifiers, a pin of port 03 without its first name
  // and one that keeps it (WR\).
  dir_.Write("NAMES.HSI",
             "0\tP1\t00\r\n5\tP3\t00\r\n;@P1\tA.B\r\n;@P1.0\tD[0]\r\n;@P1.1\tX Y\r\n"
             ";@P1.2\t$end\r\n;@P1.3\t1ST\r\n;@P3\t1 2\r\n;@P3.7\r\n;@P3.0\t=\r\n");
  ASSERT_EQ(RunTamrix({"--headless", "--keys", "{Enter}s{CtrlY}direct.hsi{Enter}q", "NAMES.HSI"},
                      dir_.path)
                .exitCode,
            0);
  const std::string direct = ReadFileBytes(Path("DIRECT.HSI"));
  ASSERT_NE(direct.find(";@P01\tA.B\r\n;@P01.0\tD[0]\r\n"), std::string::npos) << direct;
  // The empty string stands for the default layout, one wire for a port; --vcd-scalars writes one
  // wire for each pin. Both have to lead back to the same file.
  for (const std::string layout : {"", "--vcd-scalars"}) {
    std::vector<std::string> args = {"NAMES.HSI", "names.vcd"};
    // An empty argument would still reach the program as an argument, so the default layout passes
    // none.
    if (!layout.empty()) args.push_back(layout);
    ASSERT_EQ(Convert(args).exitCode, 0);
    const std::string vcd = ReadFileBytes(Path("names.vcd"));
    // The dot of A.B becomes an underscore in the scope. The scope alone cannot give the dot back,
    // so the equality below holds only if the file carries the real names elsewhere.
    EXPECT_NE(vcd.find("$scope module A_B $end"), std::string::npos) << vcd;
    // The literal is WR, one backslash and a blank: the backslash of the pin's name must not
    // appear in the name of a wire.
    EXPECT_EQ(vcd.find("WR\\ "), std::string::npos) << vcd;
    const ProgramResult back = Convert({"names.vcd", "back.hsi"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(ReadFileBytes(Path("back.hsi")), direct) << vcd;
  }
}

TEST_F(ConvertProgramTest, ExitCodesAndMessages) {
  dir_.Write("BAD.HSI", "0 P1 A5\r\n100 P4 FF\r\n200 P1 00\r\n");
  dir_.Write("cut.vcd",
             "$timescale 1 us $end $var wire 8 ! P1 $end $enddefinitions $end\n"
             "#1\nb1 !\n#2\nb10 ?\n#3\nb11 !\n");
  dir_.Write("nodefs.vcd", "$timescale 1 us $end\n$var wire 8 ! P1 $end\n#0\nb1 !\n");
  // The last line is cut in the middle of a change; the change at time 0 is kept and the output is
  // written, with exit code 1.
  dir_.Write("short.vcd", "$var wire 8 ! P1 $end $enddefinitions $end\n#0\nb1 !\n#7\nb10");
  const struct {
    std::vector<std::string> args;
    // 1 when the command line is accepted but a file cannot be opened, created or read without an
    // error, or lacks the run; 2 when the arguments do not fit together or --map names a signal
    // that is not there.
    int exitCode;
    std::string err;  // the start of standard error
    // Rows without an output leave this empty. That they wrote nothing is checked once, after the
    // loop, by the list of the directory.
    std::string output = "";
  } cases[] = {
      {{"BAD.HSI", "bad.vcd"}, 1, "BAD.HSI:2: Invalid port No.: 100 P4 FF\n", "bad.vcd"},
      {{"cut.vcd", "cut.hsi"}, 1, "cut.vcd:5: unknown identifier code \"?\"\n", "cut.hsi"},
      {{"nodefs.vcd", "x.hsi"}, 1, "nodefs.vcd:3: \"#0\" before $enddefinitions"},
      {{"short.vcd", "short.hsi"},
       1,
       "short.vcd:5: value \"b10\" without identifier code (the file is cut short)\n",
       "short.hsi"},
      {{"MISSING.HSO", "x.vcd"}, 1, "MISSING.HSO: cannot open\n"},
      {{"DEMO.HSO", "x.vcd", "--run", "3"}, 1, "DEMO.HSO: holds 2 runs, not 3\n"},
      {{"DEMO.HSO", "nodir/x.vcd"}, 1, "nodir/x.vcd: cannot create\n"},
      {{"DEMO.HSO", "x.txt"}, 2, "tamrix: x.txt: the extension must be .HSI, .HSO or .VCD\n"},
      {{"DEMO", "x.vcd"}, 2, "tamrix: DEMO: the extension must be"},
      {{"DEMO.HSO"}, 2, "tamrix: --convert needs IN and OUT\n"},
      {{"BAD.HSI", "x.vcd", "--run", "1"}, 2, "tamrix: --run needs an HSO input\n"},
      {{"DEMO.HSO", "x.vcd", "--run", "0"}, 2, "tamrix: --run: \"0\" is not a run number"},
      {{"DEMO.HSO", "x.vcd", "--map", "P1=a"}, 2, "tamrix: --map needs a VCD input\n"},
      {{"cut.vcd", "x.hsi", "--map", "P9=a"}, 2, "tamrix: --map needs PORT=SIGNAL"},
      {{"cut.vcd", "x.hsi", "--map", "P1=top.p1"},
       2,
       "cut.vcd: --map P01: no signal top.p1 in the file; the signals of the file:\n"
       "  P1 (wire, 8 bits)\n"},
      {{"DEMO.HSO", "x.hsi", "--no-remarks"}, 2, "tamrix: --no-remarks needs a VCD output\n"},
      {{"cut.vcd", "x.hso", "--vcd-scalars"}, 2, "tamrix: --vcd-scalars needs a VCD output\n"},
      {{"DEMO.HSO", "x.vcd", "--headless"}, 2, "tamrix: --convert takes no window options"},
      {{"DEMO.HSO", "x.vcd", "DEMO.HSO"}, 2, "tamrix: --convert takes no window options"},
      {{"DEMO.HSO", "ok.VCD", "--no-remarks"}, 0, "", "ok.VCD"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = Convert(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << "\n" << result.err;
    EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << c.args[0];
    // An empty text is the start of every text, so the comparison above passes whatever was
    // printed; success needs this check of its own.
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "");
    }
    if (!c.output.empty()) {
      EXPECT_TRUE(fs::exists(Path(c.output))) << c.output;
    }
  }
  // Only the outputs of conversions that read their input were written.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"BAD.HSI", "DEMO.HSO", "bad.vcd", "cut.hsi", "cut.vcd",
                                      "nodefs.vcd", "ok.VCD", "short.hsi", "short.vcd"}));
  // The value goes from 01 at time 1 to binary 11, that is 03, at time 3. Only pin 1 differs, so
  // the second line sets P01.1. Nothing comes from time 2, where the code was unknown.
  EXPECT_EQ(ReadFileBytes(Path("cut.hsi")), "1\tP01\t01\r\n3\tP01.1\t1\r\n");
  // Without --convert the option --map is an error too.
  EXPECT_EQ(RunTamrix({"--map", "P1=a"}).exitCode, 2);
}

TEST_F(ConvertProgramTest, AFailedConversionLeavesTheOldOutput) {
  dir_.Write("out.vcd", "old contents\n");
  dir_.Write("bad.vcd", "$var wire 8 ! P1 $end\n");
  // The definitions do not end, so out.hsi must not appear; the list at the end of the test shows
  // that it does not.
  EXPECT_EQ(Convert({"bad.vcd", "out.hsi"}).exitCode, 1);
  // A write that fails half-way: the file size limit stops it (with the
  // signal ignored, the write reports the error).
  const std::string command =
      "cd '" + dir_.path + "' && sh -c \"trap '' XFSZ; ulimit -f 8; exec '" +
      std::string(TAMRIX_BINARY) + "' --convert DEMO.HSO out.vcd\" 2>err.txt";
  // A shell sets the limit and the ignored signal, and exec hands both on to the program, so the
  // test's own process keeps its settings. DEMO.HSO has to give a VCD file larger than the limit
  // of 8 blocks, or the write would succeed.
  const int status = std::system(command.c_str());
  // The exit code has a meaning only when the shell ended normally.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFileBytes(Path("err.txt")), "out.vcd: write error; the file was left as it was\n");
  EXPECT_EQ(ReadFileBytes(Path("out.vcd")), "old contents\n");
  // err.txt comes from the redirection; a partly written temporary file would show here as a
  // further name.
  EXPECT_EQ(Names(), (std::vector<std::string>{"DEMO.HSO", "bad.vcd", "err.txt", "out.vcd"}));
}

TEST_F(ConvertProgramTest, AConversionOntoItsOwnInputIsRefused) {
  // DEMO.HSO holds two runs: a conversion onto itself would keep only one.
  const std::string input = ReadFileBytes(Path("DEMO.HSO"));
  dir_.MakeDir("sub");
  fs::create_symlink("DEMO.HSO", Path("link.hso"));
  // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
  // cannot find it; the files themselves have to be compared.
  fs::create_hard_link(Path("DEMO.HSO"), Path("sub/copy.hso"));
  // The input comes first, the output second, then options. The row with backslashes joins the DOS
  // separator, other capitals and a way round through a directory.
  const std::vector<std::string> cases[] = {
      {"DEMO.HSO", "demo.hso"},         // the name found without regard to case
      {"DEMO.HSO", "link.hso"},         // a symbolic link to the input
      {"link.hso", "DEMO.HSO"},         // the input through the link
      {"DEMO.HSO", "sub/../DEMO.HSO"},  // a way round through a directory
      {"DEMO.HSO", "SUB\\..\\Demo.Hso"},
      {"DEMO.HSO", "sub/copy.hso"},                         // another name of the same file
      {"DEMO.HSO", "PRN.HSO", "--device", "PRN=DEMO.HSO"},  // a device sent to the input
  };
  // Taken after the links are made, so that any name added later comes from a conversion.
  const std::vector<std::string> before = Names();
  for (const auto& args : cases) {
    const ProgramResult result = Convert(args);
    EXPECT_EQ(result.exitCode, 2) << args[1] << "\n" << result.err;
    // The message repeats both names as they were typed, not the file they lead to; for the device
    // it says PRN.HSO.
    EXPECT_EQ(result.err, "tamrix: " + args[1] + " is the input file " + args[0] +
                              " itself; nothing was written\n");
    EXPECT_EQ(ReadFileBytes(Path("DEMO.HSO")), input) << args[1];
    EXPECT_EQ(Names(), before) << args[1];
  }
  // Replacing the output by renaming a new file onto it would have turned the link into a regular
  // file.
  EXPECT_TRUE(fs::is_symlink(Path("link.hso")));

  // The same name in another directory is another file.
  const ProgramResult other = Convert({"DEMO.HSO", "sub/DEMO.HSO"});
  EXPECT_EQ(other.exitCode, 0) << other.err;
  EXPECT_EQ(ReadFileBytes(Path("DEMO.HSO")), input);
  EXPECT_NE(ReadFileBytes(Path("sub/DEMO.HSO")), "");
}

}  // namespace
}  // namespace tamrix
