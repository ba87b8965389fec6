/*
 * Covers what happens before the program shows anything: reading the arguments, splitting a file
 * name into directory and name, and filling the message table. The first test works on plain
 * values; the other two go through the global state, which SplitFileName changes in place and
 * InitGlobals fills.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

#include "support/context_rig.h"

namespace tamrix {
namespace {

TEST(ParseProgramArguments, MonochromeSwitchAndFileName) {
  struct Case {
    std::vector<std::string> arguments;
    bool monochrome;
    std::string fileName;
  };
  // Only the first two arguments matter, and the first is either the switch or the file name. With
  // "/m" in front the second is therefore not taken as a name, and the name stays empty. The
  // switch must match as a whole, in either case, so "/mono" is a file name.
  const Case cases[] = {
      {{}, false, ""},
      {{"/m"}, true, ""},
      {{"/M"}, true, ""},
      {{"/mono"}, false, "/mono"},
      {{"RUN1.HSI"}, false, "RUN1.HSI"},
      {{"RUN1.HSI", "/m"}, true, "RUN1.HSI"},
      {{"RUN1.HSI", "/M"}, true, "RUN1.HSI"},
      {{"/m", "RUN1.HSI"}, true, ""},
      {{"RUN1.HSI", "OTHER.HSI"}, false, "RUN1.HSI"},
      {{"", "/m"}, true, ""},
      {{"RUN1.HSI", "-m"}, false, "RUN1.HSI"},
      {{"a", "b", "/m"}, false, "a"},  // a third argument is not looked at
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseProgramArguments(c.arguments);
    // An empty list has no first element to show, hence the substitute text.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.monochrome, c.monochrome) << shown;
    EXPECT_EQ(line.fileName, c.fileName) << shown;
  }
  EXPECT_EQ(ParseProgramArguments({std::string(300, 'N')}).fileName, std::string(255, 'N'));
}

TEST(SplitFileName, DirectoryAndName) {
  struct Case {
    std::string fileName;
    std::string directory;
    std::string name;
  };
  // The cut comes after the last backslash, slash or colon, and the separator stays with the
  // directory, so the two parts joined give the input again.
  const Case cases[] = {
      {"C:\\DATA\\RUN1.HSI", "C:\\DATA\\", "RUN1.HSI"},
      {"A:X.HSI", "A:", "X.HSI"},
      {"RUN1.HSI", "", "RUN1.HSI"},
      {"/home/x/run.hsi", "/home/x/", "run.hsi"},
      {"X", "", "X"},
      {"\\", "\\", ""},
      {"", "", ""},
      // Long Linux names stay whole, whatever their length.
      {"ABCDEFGHIJKLMNOPQRST", "", "ABCDEFGHIJKLMNOPQRST"},
      {"/data/long_run_name.hsi", "/data/", "long_run_name.hsi"},
      {"runs/simulation.v2.hso", "runs/", "simulation.v2.hso"},
      {"C:\\12345678.123", "C:\\", "12345678.123"},
      {"C:\\D\\ABCDEFGHIJKLM", "C:\\D\\", "ABCDEFGHIJKLM"},
  };
  for (const auto& c : cases) {
    GlobalState g;
    g.FileName = c.fileName;
    // A leftover value shows that the directory is overwritten even when the name contains none.
    g.FileDirectory = "old";
    SplitFileName(g);
    EXPECT_EQ(g.FileDirectory, c.directory) << c.fileName;
    EXPECT_EQ(g.FileName, c.name) << c.fileName;
  }
}

TEST(MessageTable, TextsByCode) {
  testing::ContextRig tc;
  InitGlobals(tc.ctx, CommandLine{});
  const MessageTable& m = tc.ctx.g.Messages;
  // Codes without a text of their own read "Error" and the number. 127 and 154 lie just outside
  // the block of texts from 128 to 153, so a table shifted by one is noticed.
  EXPECT_EQ(m[5], "Error 5");
  EXPECT_EQ(m[200], "Error 200");
  EXPECT_EQ(m[2], "Error 2");
  EXPECT_EQ(m[127], "Error 127");
  EXPECT_EQ(m[154], "Error 154");
  EXPECT_EQ(m[255], "Error 255");
  const std::pair<int, const char*> texts[] = {
      {0, "O.K."},
      {1, "File saved successful"},
      {27, "Operation aborted ... "},
      {128, "HSO/HSI file cannot open"},
      {129, "HSI/HSO file read/write error"},
      {130, "Invalid time value in line "},
      {131, "Port No. missing in line "},
      {132, "Invalid port No. in line "},
      {133, "Port value missing in line "},
      {134, "Invalid port value in line "},
      {135, "Not enough memory for additional port"},
      {136, "Not enough memory for additional data"},
      {137, "Nothing to view - no data"},
      {138, "Nothing to view - no ports"},
      {139, "Internal error - data pointer to NIL"},
      {140, "Invalid Port No."},
      {141, "Invalid Port Value"},
      {142, "Data not found"},
      {143, "Time less than previous time in line "},
      {144, "Undefined command - please use Help"},
      {145, "Time > 99,000 000 us in line "},
      {146, "Invalid Max time - max. 99 000 000 us"},
      {147, "Not enough memory"},
      {148, "Invalid file name"},
      {149, "Invalid user name in line "},
      {150, "Printer device or file cannot  open"},
      {151, "I/O error during print image"},
      {152, "Print terminated"},
      {153, "Printing ..."},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(m[code], text) << code;
  // The length limit holds for the whole table, including the filled-in entries.
  for (const auto& text : m) EXPECT_LE(text.size(), 68u);
}

}  // namespace
}  // namespace tamrix
