// A link drawn on a bitmap: both nubs, the "1" and "many" marks at the pixels their line lists
// give (each line stopping one pixel short of its end), the line between the nub points, and the
// selection three pixels thick in the highlight colour.
#include "report/dataaccess/design/VisualLinkDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Master nub 2..16 x 12..14 with the line leaving from (16, 13); detail nub 40..54 x 12..14 with
// the line arriving at (39, 13). The "1" stands at the master mark's corner (2 + (15 - 4) div 2,
// 15 - 12) = (7, 3), the "many" at the detail mark's corner (40, 15 - 11) = (40, 4).
TdaLinkGeometry Link() {
  TdaLinkGeometry link;
  link.Master = TdaLinkNub{daMasterNub, TRect{2, 12, 17, 15}, TPoint{16, 13}};
  link.Detail = TdaLinkNub{daDetailNub, TRect{40, 12, 55, 15}, TPoint{39, 13}};
  return link;
}

std::vector<std::string> Drawn(bool aSelected) {
  EnsureGuiApplication();
  TBitmap bitmap;
  bitmap.SetSize(60, 18);
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  bitmap.Canvas()->FillRect(TRect{0, 0, 60, 18});
  daDrawLink(*bitmap.Canvas(), Link(), clBlack);
  if (aSelected) daDrawLinkSelection(*bitmap.Canvas(), Link(), clRed);
  return Rows(bitmap);
}

}  // namespace

TEST(VisualLinkDrawing, NubsMarksAndLineAtTheirPixels) {
  const std::vector<std::string> expected = {
      "............................................................",
      "............................................................",
      "............................................................",
      "........##..................................................",
      "........##...............................#####..#####.......",
      ".......###..............................##...####...##......",
      "........##..............................##...####...##......",
      "........##..............................##...####...##......",
      "........##...............................#####..#####.......",
      ".......####.................................................",
      "............................................................",
      "............................................................",
      "..###############.......................###############.....",
      "..#####################################.###############.....",
      "..###############.......................###############.....",
      "............................................................",
      "............................................................",
      "............................................................",
  };
  EXPECT_EQ(Drawn(false), expected);
}

TEST(VisualLinkDrawing, ASelectedLinkIsThreePixelsThickInItsHighlight) {
  const std::vector<std::string> rows = Drawn(true);
  for (int y : {12, 13, 14}) EXPECT_EQ(rows[y].substr(17, 22), std::string(22, 'r')) << y;
  // Over and under each nub, its whole width.
  for (int y : {11, 15}) {
    EXPECT_EQ(rows[y].substr(2, 15), std::string(15, 'r')) << y;
    EXPECT_EQ(rows[y].substr(40, 15), std::string(15, 'r')) << y;
  }
  EXPECT_EQ(rows[11][1], '.');
  EXPECT_EQ(rows[10][20], '.');
}

TEST(VisualLinkDrawing, EachLinkColourHasItsHighlight) {
  struct Case {
    TColor link, highlight;
  };
  for (const Case& c : {Case{clMaroon, clRed}, Case{clGreen, clLime}, Case{clNavy, clAqua}, Case{clPurple, clFuchsia},
                        Case{clTeal, clGray}})
    EXPECT_EQ(daLinkHighlightColor(c.link, clGray), c.highlight) << c.link;
}
