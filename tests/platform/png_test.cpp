#include <gtest/gtest.h>

#include <string>

#include "platform/png_image.h"
#include "platform/surface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

class PngTest : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  const std::string dir_ = temp_.path;
};

TEST_F(PngTest, WritesFourBitPaletteWithTheRegisterColours) {
  Surface s;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) s.PutPixel(x, y, (x + 3 * y) % 16);
  }
  s.SetPalette(3, 7);
  s.SetPalette(8, 0);
  s.SetPalette(14, 20);
  const std::string path = dir_ + "/shot.png";
  std::string error;
  ASSERT_TRUE(WritePng(s, path, error)) << error;

  // IHDR follows the 8-byte signature and the chunk length and type.
  const std::string bytes = testing::ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 4);  // bit depth
  EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 3);  // colour type: palette

  PngPicture picture;
  ASSERT_TRUE(ReadPng(path, picture, error)) << error;
  EXPECT_EQ(picture.width, ScreenWidth);
  EXPECT_EQ(picture.height, ScreenHeight);
  ASSERT_EQ(picture.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(picture.palette[i], EgaColour(s.GetPalette(i))) << i;
  EXPECT_EQ(picture.palette[3], 0xAAAAAAu);
  EXPECT_EQ(picture.palette[8], 0x000000u);
  EXPECT_EQ(picture.palette[14], 0xAA5500u);
  ASSERT_EQ(picture.indices.size(), static_cast<std::size_t>(ScreenWidth * ScreenHeight));
  EXPECT_TRUE(std::equal(picture.indices.begin(), picture.indices.end(), s.Pixels()));
}

TEST_F(PngTest, FailuresAreReportedNotFatal) {
  Surface s;
  std::string error;
  EXPECT_FALSE(WritePng(s, dir_ + "/no/such/dir/shot.png", error));
  EXPECT_FALSE(error.empty());

  PngPicture picture;
  error.clear();
  EXPECT_FALSE(ReadPng(dir_ + "/missing.png", picture, error));
  EXPECT_FALSE(error.empty());

  testing::WriteFileBytes(dir_ + "/text.png", "not a picture at all");
  error.clear();
  EXPECT_FALSE(ReadPng(dir_ + "/text.png", picture, error));
  EXPECT_FALSE(error.empty());

  // A real PNG cut short fails inside libpng and comes back as an error.
  ASSERT_TRUE(WritePng(s, dir_ + "/good.png", error)) << error;
  const std::string good = testing::ReadFileBytes(dir_ + "/good.png");
  testing::WriteFileBytes(dir_ + "/cut.png", good.substr(0, good.size() / 2));
  error.clear();
  EXPECT_FALSE(ReadPng(dir_ + "/cut.png", picture, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(picture.indices.empty());
}

}  // namespace
}  // namespace tamrix
