/*
 * Writes pictures as PNG files into a temporary directory and reads them back, comparing size,
 * palette and pixels. Surfaces go through WritePng and images through WriteImagePng, and ReadPng
 * takes the file apart into a PngPicture. The other tests make a write or a read fail and check
 * that an error text comes back and that what stood at the path before is still there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/png_image.h"
#include "platform/surface.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace tamrix {
namespace {

// Gives each test a directory of its own. temp_ must be declared before dir_, which is initialised
// from its path.
class PngTest : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  const std::string dir_ = temp_.path;
};

TEST_F(PngTest, WritesFourBitPaletteWithTheRegisterColours) {
  Surface s;
  // The pattern uses all 16 colours and shifts by 3 from row to row, so swapped pixels or rows
  // would show.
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
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and checksum 4.
  // Width and height fill bytes 16 to 23, which puts the bit depth at 24 and the colour type at
  // 25.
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
  // Fixed values besides EgaColour, so that an error in that function cannot hide itself. Register
  // value 20 is 16 + 4, a third of green and two thirds of red, hence AA5500.
  EXPECT_EQ(picture.palette[3], 0xAAAAAAu);
  EXPECT_EQ(picture.palette[8], 0x000000u);
  EXPECT_EQ(picture.palette[14], 0xAA5500u);
  ASSERT_EQ(picture.indices.size(), static_cast<std::size_t>(ScreenWidth * ScreenHeight));
  // std::equal takes its length from the picture, so the size must have been checked before.
  EXPECT_TRUE(std::equal(picture.indices.begin(), picture.indices.end(), s.Pixels()));
}

TEST_F(PngTest, ASavedImageOfAnyWidthKeepsItsPixelsAndTheGivenPalette) {
  // An odd width leaves half of each row's last byte unused.
  for (const int width : {1, 5, 48}) {
    Image image;
    image.width = width;
    image.height = 3;
    // As 7 is odd, 16 pixels in a row take 16 different values.
    for (int i = 0; i < width * image.height; ++i) {
      image.pixels.push_back(static_cast<std::uint8_t>((7 * i + 1) % 16));
    }
    std::array<std::uint8_t, 16> palette = DefaultPalette;
    // 63 sets all six colour bits, which is white.
    palette[1] = 63;
    const std::string path = dir_ + "/image" + std::to_string(width) + ".png";
    std::string error;
    ASSERT_TRUE(WriteImagePng(image, palette, path, error)) << error;
    PngPicture picture;
    ASSERT_TRUE(ReadPng(path, picture, error)) << error;
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, 3);
    EXPECT_EQ(picture.indices, image.pixels) << width;
    ASSERT_EQ(picture.palette.size(), 16u);
    EXPECT_EQ(picture.palette[1], 0xFFFFFFu);
  }
}

TEST_F(PngTest, AnImageWithoutPixelsIsRefused) {
  Image image;
  image.width = 4;
  image.height = 4;
  // A picture of 4 by 4 needs 16 pixels; 3 are too few to write from.
  image.pixels.assign(3, 0);
  std::string error;
  EXPECT_FALSE(WriteImagePng(image, DefaultPalette, dir_ + "/bad.png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/bad.png"));
}

TEST_F(PngTest, FailuresAreReportedNotFatal) {
  Surface s;
  std::string error;
  EXPECT_FALSE(WritePng(s, dir_ + "/no/such/dir/shot.png", error));
  EXPECT_FALSE(error.empty());

  PngPicture picture;
  // Cleared before the next call, so that an old text cannot pass for a new error.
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
  // Rows decoded before the failure must not be handed out as a picture.
  EXPECT_TRUE(picture.indices.empty());
}

TEST_F(PngTest, WhatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  Surface s;
  std::filesystem::create_directory(dir_ + "/folder");
  for (const std::string& path : {dir_ + "/folder", std::string("/dev/null")}) {
    std::string error;
    EXPECT_FALSE(WritePng(s, path, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/folder"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/folder"));
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // A save that renames a new file over its target could, as root, turn the device into a regular
  // file.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(PngTest, AFailedWriteLeavesTheOldFileAndNothingElse) {
  Surface s;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) s.PutPixel(x, y, (7 * x + 13 * y) % 16);
  }
  const std::string path = dir_ + "/shot.png";
  testing::WriteFileBytes(path, "the picture before");
  std::string error;
  {
    // Writes beyond the file size limit fail with EFBIG, for root too.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Passing the limit also raises SIGXFSZ, which would end the process; once it is ignored, the
    // write just fails.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Lowering the soft limit alone lets a process without root raise it again afterwards.
    limit.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(WritePng(s, path, error));
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(testing::ReadFileBytes(path), "the picture before");
  // The one entry is shot.png; a temporary file left behind would be a second.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);

  // Through a symbolic link the file it names is replaced.
  std::filesystem::create_symlink(path, dir_ + "/link.png");
  ASSERT_TRUE(WritePng(s, dir_ + "/link.png", error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/link.png"));
  PngPicture picture;
  // Read by its real path, to show that the new picture went to the file behind the link.
  EXPECT_TRUE(ReadPng(path, picture, error)) << error;
}

}  // namespace
}  // namespace tamrix
