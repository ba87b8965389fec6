#include "display/window_icon.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/tables.h"
#include "display/diagram.h"
#include "platform/png_image.h"

namespace tamrix {
namespace {

int At(const Image& icon, int x, int y) {
  return icon.pixels[static_cast<std::size_t>(y * icon.width + x)];
}

TEST(WindowIconTest, ShowsTheDiagramInTheScreensColours) {
  const Image icon = WindowIcon();
  ASSERT_EQ(icon.width, WindowIconSize);
  ASSERT_EQ(icon.height, WindowIconSize);
  ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(WindowIconSize * WindowIconSize));
  const ColourScheme& colours = ColourSchemeColour;
  // The menu bar across the top, the diagram's frame round the bottom.
  EXPECT_EQ(At(icon, WindowIconSize / 2, 0), colours.BarColour);
  EXPECT_EQ(At(icon, WindowIconSize / 2, WindowIconSize - 2), Colour::White);
  // The diagram's colour fills the frame, with traces and one cursor line.
  std::map<int, int> inside;
  for (int y = 14; y < WindowIconSize - 5; ++y) {
    for (int x = 5; x < WindowIconSize - 5; ++x) ++inside[At(icon, x, y)];
  }
  const std::set<int> expected = {colours.DiagramColour, Colour::White, CursorColour};
  std::set<int> found;
  for (const auto& [colour, count] : inside) found.insert(colour);
  EXPECT_EQ(found, expected);
  EXPECT_GT(inside[colours.DiagramColour], inside[Colour::White]);
  // A trace shows both levels: some column of the diagram holds white at
  // two heights that are apart.
  int columnsWithAnEdge = 0;
  for (int x = 5; x < WindowIconSize - 5; ++x) {
    int whites = 0;
    for (int y = 14; y < WindowIconSize - 5; ++y) whites += At(icon, x, y) == Colour::White;
    columnsWithAnEdge += whites > 3 ? 1 : 0;
  }
  EXPECT_GT(columnsWithAnEdge, 0);
}

TEST(WindowIconTest, TheInstalledIconIsTheWindowsIcon) {
  PngPicture installed;
  std::string error;
  ASSERT_TRUE(ReadPng(TAMRIX_ICON_PNG, installed, error)) << error;
  const Image icon = WindowIcon();
  EXPECT_EQ(installed.width, icon.width);
  EXPECT_EQ(installed.height, icon.height);
  EXPECT_EQ(installed.indices, icon.pixels);
  ASSERT_EQ(installed.palette.size(), DefaultPalette.size());
  for (std::size_t i = 0; i < DefaultPalette.size(); ++i) {
    EXPECT_EQ(installed.palette[i], EgaColour(DefaultPalette[i])) << i;
  }
}

}  // namespace
}  // namespace tamrix
