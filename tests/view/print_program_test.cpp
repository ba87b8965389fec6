// P in the program run headless: the bytes it writes into a file and to a
// device redirected with --device, decoded back into a picture, are the
// screenshot taken while the print runs, through the dot table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/png_image.h"
#include "support/run_program.h"
#include "support/screen_pixels.h"
#include "support/temp_dir.h"
#include "view/print_stream.h"

namespace tamrix {
namespace {

using testing::DecodedPrint;
using testing::DecodePrint;
using testing::MessageField;
using testing::MessageShowing;
using testing::Pixels;

struct ProgramCase {
  const char* typed;
  const char* output;  // in the work directory
  bool device;         // LPT2 redirected to the output
};

class PrintFromTheProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(PrintFromTheProgram, WritesTheScreenItShows) {
  const ProgramCase& c = GetParam();
  const testing::TempDir dir;
  const std::string fixture = std::string(TAMRIX_TEST_DIR) + "/view/fixtures/RUN1.HSI";
  dir.Write("RUN1.HSI", testing::ReadFileBytes(fixture));
  const std::string shot = dir / "printing.png";
  // The shot stands after the answer: it is taken at the first poll for Esc,
  // when the first strip has been read from the screen.
  std::vector<std::string> args = {
      "--headless", "--keys",
      std::string("{Enter}{Right}p") + c.typed + "{Enter}{Shot " + shot + "}", "RUN1.HSI"};
  if (c.device) args.push_back("--device=LPT2=" + dir / c.output);
  const testing::ProgramResult result = testing::RunTamrix(args, dir.path);
  ASSERT_EQ(result.exitCode, 0) << result.err;

  PngPicture picture;
  std::string error;
  ASSERT_TRUE(ReadPng(shot, picture, error)) << error << result.err;
  EXPECT_EQ(MessageField(picture.indices), MessageShowing(testing::PrintingText));

  const std::string bytes = dir.Read(c.output);
  EXPECT_EQ(bytes.size(), testing::WholePrint);
  const DecodedPrint print = DecodePrint(bytes);
  EXPECT_EQ(print.error, "");
  EXPECT_TRUE(print.formFeed);
  EXPECT_EQ(print.dots, testing::PrintedDots(picture.indices));
}

INSTANTIATE_TEST_SUITE_P(Print, PrintFromTheProgram,
                         ::testing::Values(ProgramCase{"image.prn", "IMAGE.PRN", false},
                                           ProgramCase{"lpt2", "lpt2.out", true}));

}  // namespace
}  // namespace tamrix
