// The wizard's and the auto layout's pictures: each sizes the bitmap it is drawn into and fills
// it with its background first; the style pictures' band bars and title areas and the auto
// layout's short page follow their settings. Pixels are read where the drawing rules put them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/runtime/Streams.h"

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/pictures/AutoLayoutBitmap.h"
#include "report/designer/pictures/BmpBytes.h"
#include "report/designer/pictures/PageCornerBitmap.h"

namespace {

TColor At(TBitmap& aBitmap, Integer x, Integer y) { return ColorToRGB(aBitmap.Canvas()->Pixel(x, y)); }

// The bytes worked out by hand: a 54-byte header, then the bottom row first, blue green red, each
// row padded to four bytes.
TEST(WizardPictures, PicturesDrawnInCodeAreStoredAsBottomUpPaddedBmpBytes) {
  const std::uint32_t pixels[] = {0x112233, 0x445566, 0x778899, 0xAABBCC};  // 2 x 2, top row first
  const std::vector<Byte> bytes = ppEncodeBmp24(2, 2, pixels);
  ASSERT_EQ(bytes.size(), 54u + 2 * 8);
  const std::vector<Byte> head(bytes.begin(), bytes.begin() + 30);
  EXPECT_EQ(head, (std::vector<Byte>{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                     2, 0, 0, 0, 1, 0, 24, 0}));
  EXPECT_EQ(bytes[34], 16);  // image size
  const std::vector<Byte> rows(bytes.begin() + 54, bytes.end());
  EXPECT_EQ(rows, (std::vector<Byte>{0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0, 0, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0}));
}

TEST(WizardPictures, EachPictureSizesTheBitmapAndFillsItsBackground) {
  EnsureGuiApplication();
  struct Case {
    TClass picture;
    Integer width, height;
    TColor background;
    Integer probe;  // (probe, probe) is left to the background: edges and drawings lie further in
  };
  std::vector<Case> cases = {
      {TppGroupsPageBitmap::StaticClass(), 239, 265, clBtnShadow, 1},
      {TppWizardFieldsBitmap::StaticClass(), 170, 60, clBtnFace, 1},
      {TppWizardFinishBitmap::StaticClass(), 158, 69, clBtnFace, 1},
      {TppPortraitBitmap::StaticClass(), 26, 32, clSilver, 0},
      {TppLandscapeBitmap::StaticClass(), 32, 26, clSilver, 0},
      {TppAutoLayoutBitmap::StaticClass(), 210, 145, clWhite, 1},
  };
  for (Integer i = 0; i < 8; ++i) cases.push_back({ppLayoutBitmapClass(i), 225, 201, clBtnShadow, 1});
  for (Integer i = 0; i < 6; ++i) cases.push_back({ppStyleBitmapClass(i), 225, 201, clBtnShadow, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->ClassName());
    TBitmap bitmap;
    bitmap.SetSize(5, 5);
    bitmap.Canvas()->SetPixel(c.probe, c.probe, clRed);
    TppMetaBitmap::AssignToBitmap(c.picture, &bitmap);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(At(bitmap, c.probe, c.probe), ColorToRGB(c.background));
  }
}

TEST(WizardPictures, TheStylePicturesBandBarAndTitleAreaFollowTheStyle) {
  EnsureGuiApplication();
  struct Case {
    TClass picture;
    TColor at90, at92, at132;  // in the callout at x 150 (152 for the title area's corner)
  };
  const Case cases[] = {
      {TppBoldStyleBitmap::StaticClass(), clBlack, clBlack, clWhite},
      {TppCasualStyleBitmap::StaticClass(), clTeal, clTeal, clWhite},
      // No bar but the one-pixel line at y 92.
      {TppCompactStyleBitmap::StaticClass(), clWhite, clBlack, clWhite},
      {TppFormalStyleBitmap::StaticClass(), clWhite, clBlack, clWhite},
      // No bar; a silver title area.
      {TppSoftGrayStyleBitmap::StaticClass(), clWhite, clSilver, clSilver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture->ClassName());
    TBitmap bitmap;
    TppMetaBitmap::AssignToBitmap(c.picture, &bitmap);
    EXPECT_EQ(At(bitmap, 150, 90), c.at90);
    EXPECT_EQ(At(bitmap, 150, 92), c.at92);
    EXPECT_EQ(At(bitmap, 152, 132), c.at132);
    // The callout's frame and shadow.
    EXPECT_EQ(At(bitmap, 9, 85), clBlack);
    EXPECT_EQ(At(bitmap, 158, 191), clBlack);
  }
}

TEST(WizardPictures, TheAutoLayoutPageIsShortWhenOnlyOneOrNoneOfLabelAndDataShows) {
  EnsureGuiApplication();
  struct Case {
    bool labels, data;
    TColor at42;  // the page's white reaches y 75, or its shadow covers y 42
  };
  const Case cases[] = {{true, true, clWhite}, {true, false, clBlack}, {false, false, clBlack}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.labels << c.data);
    TppAutoLayoutBitmap picture;
    picture.ShowLabels = c.labels;
    picture.ShowData = c.data;
    TBitmap bitmap;
    picture.DrawToBitmap(&bitmap);
    EXPECT_EQ(At(bitmap, 150, 42), c.at42);
    // Something is written at (14, 14): the label, or else the sample company name.
    bool written = false;
    for (Integer x = 14; x < 60 && !written; ++x)
      for (Integer y = 12; y < 30 && !written; ++y) written = At(bitmap, x, y) != clWhite;
    EXPECT_TRUE(written);
  }
}

TEST(WizardPictures, PageCornerGroupsPageAndOrientationPagesHaveTheirEdgesAndPages) {
  EnsureGuiApplication();
  struct Probe {
    TClass picture;
    Integer x, y;
    TColor color;
  };
  const Probe probes[] = {
      // Page corner: black left and top edges, the white page from (40, 15).
      {TppPageCornerBitmap::StaticClass(), 0, 100, clBlack},
      {TppPageCornerBitmap::StaticClass(), 100, 0, clBlack},
      {TppPageCornerBitmap::StaticClass(), 40, 15, clWhite},
      {TppPageCornerBitmap::StaticClass(), 223, 199, clWhite},
      {TppPageCornerBitmap::StaticClass(), 39, 100, ColorToRGB(clBtnShadow)},
      {TppPageCornerBitmap::StaticClass(), 100, 14, ColorToRGB(clBtnShadow)},
      // Groups page: edges, the shadow right of and below the framed white page, the fold.
      {TppGroupsPageBitmap::StaticClass(), 0, 100, clBlack},
      {TppGroupsPageBitmap::StaticClass(), 238, 100, clSilver},
      {TppGroupsPageBitmap::StaticClass(), 100, 264, clSilver},
      {TppGroupsPageBitmap::StaticClass(), 231, 100, clBlack},
      {TppGroupsPageBitmap::StaticClass(), 100, 261, clBlack},
      {TppGroupsPageBitmap::StaticClass(), 11, 100, clBlack},
      {TppGroupsPageBitmap::StaticClass(), 100, 100, clWhite},
      {TppGroupsPageBitmap::StaticClass(), 220, 15, clGray},
      {TppGroupsPageBitmap::StaticClass(), 228, 8, ColorToRGB(clBtnShadow)},
      // Portrait: a white page 23 x 29 on silver; landscape 30 x 24.
      {TppPortraitBitmap::StaticClass(), 5, 25, clWhite},
      {TppPortraitBitmap::StaticClass(), 23, 20, clBlack},
      {TppPortraitBitmap::StaticClass(), 24, 20, clSilver},
      {TppPortraitBitmap::StaticClass(), 10, 29, clBlack},
      {TppPortraitBitmap::StaticClass(), 10, 30, clSilver},
      {TppLandscapeBitmap::StaticClass(), 25, 20, clWhite},
      {TppLandscapeBitmap::StaticClass(), 30, 15, clBlack},
      {TppLandscapeBitmap::StaticClass(), 31, 15, clSilver},
      {TppLandscapeBitmap::StaticClass(), 15, 24, clBlack},
      {TppLandscapeBitmap::StaticClass(), 15, 25, clSilver},
      // Corporate's band bar is silver.
      {TppCorporateStyleBitmap::StaticClass(), 150, 90, clSilver},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.picture->ClassName() << " at " << p.x << ", " << p.y);
    TBitmap bitmap;
    TppMetaBitmap::AssignToBitmap(p.picture, &bitmap);
    EXPECT_EQ(At(bitmap, p.x, p.y), p.color);
  }
}

TEST(WizardPictures, AutoLayoutGridsFrameTheirCellsAndTheMarkerIsDotted) {
  EnsureGuiApplication();
  struct Case {
    bool tabular, labelGrid, dataGrid;
    TPoint labelCell, dataCell;  // a point of a caption's and a value's cell line
    TPoint dot, gap;             // a dot of the marker and the gap beside it
  };
  const Case cases[] = {
      {true, false, false, {50, 93}, {50, 105}, {36, 91}, {35, 91}},
      {true, true, false, {50, 93}, {50, 105}, {36, 91}, {35, 91}},
      {true, false, true, {50, 93}, {50, 105}, {36, 91}, {35, 91}},
      {false, false, false, {61, 102}, {120, 102}, {34, 93}, {34, 94}},
      {false, true, true, {61, 102}, {120, 102}, {34, 93}, {34, 94}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tabular << c.labelGrid << c.dataGrid);
    TppAutoLayoutBitmap picture;
    picture.Tabular = c.tabular;
    picture.LabelGrid = c.labelGrid;
    picture.DataGrid = c.dataGrid;
    TBitmap bitmap;
    picture.DrawToBitmap(&bitmap);
    EXPECT_EQ(At(bitmap, c.labelCell.X, c.labelCell.Y), c.labelGrid ? clSilver : clWhite);
    EXPECT_EQ(At(bitmap, c.dataCell.X, c.dataCell.Y), c.dataGrid ? clSilver : clWhite);
    EXPECT_EQ(At(bitmap, c.dot.X, c.dot.Y), clSilver);
    EXPECT_EQ(At(bitmap, c.gap.X, c.gap.Y), clWhite);
  }
}

// The align-left pictures are layout pictures of their own that draw the outline's rows with
// the three headings at one left edge, where the outline steps them right.
TEST(WizardPictures, AlignLeftHeadingsShareTheOutlinesLeftEdge) {
  EnsureGuiApplication();
  EXPECT_EQ(TppAlignLeftLayoutBitmap::StaticClass()->ClassParent(), TppLayoutBitmap::StaticClass());
  EXPECT_FALSE(TppAlignLeft1LayoutBitmap::StaticClass()->InheritsFrom(TppOutlineLayoutBitmap::StaticClass()));
  const auto inkAtLeft = [](TClass aPicture) {
    TBitmap bitmap;
    TppMetaBitmap::AssignToBitmap(aPicture, &bitmap);
    int ink = 0;
    for (Integer x = 49; x < 57; ++x)
      for (Integer y = 75; y < 86; ++y) ink += At(bitmap, x, y) != clWhite;
    return ink;
  };
  EXPECT_EQ(inkAtLeft(TppOutline1LayoutBitmap::StaticClass()), 0) << "the region heading starts 10 further right";
  EXPECT_GT(inkAtLeft(TppAlignLeft1LayoutBitmap::StaticClass()), 0);
  EXPECT_GT(inkAtLeft(TppAlignLeft2LayoutBitmap::StaticClass()), 0);
}

// For review: every layout, style, orientation, groups-page and auto-layout picture side by side
// on grey, saved beside the test program.
TEST(WizardPictures, AllPicturesSideBySideAreSavedForReview) {
  EnsureGuiApplication();
  std::vector<TClass> pictures;
  for (Integer i = 0; i < 8; ++i) pictures.push_back(ppLayoutBitmapClass(i));
  for (Integer i = 0; i < 6; ++i) pictures.push_back(ppStyleBitmapClass(i));
  pictures.push_back(TppPortraitBitmap::StaticClass());
  pictures.push_back(TppLandscapeBitmap::StaticClass());
  pictures.push_back(TppGroupsPageBitmap::StaticClass());
  pictures.push_back(TppWizardFieldsBitmap::StaticClass());
  pictures.push_back(TppWizardFinishBitmap::StaticClass());
  const Integer cell = 275, columns = 6;
  const Integer count = static_cast<Integer>(pictures.size()) + 2;
  TBitmap sheet;
  sheet.SetSize(columns * cell, (count + columns - 1) / columns * cell);
  sheet.Canvas()->Brush()->SetColor(clGray);
  sheet.Canvas()->FillRect(TRect{0, 0, sheet.Width(), sheet.Height()});
  Integer at = 0;
  const auto place = [&](TBitmap& aPicture) {
    sheet.Canvas()->Draw(5 + at % columns * cell, 5 + at / columns * cell, &aPicture);
    ++at;
  };
  for (TClass picture : pictures) {
    TBitmap bitmap;
    TppMetaBitmap::AssignToBitmap(picture, &bitmap);
    place(bitmap);
  }
  for (bool tabular : {true, false}) {
    TppAutoLayoutBitmap picture;
    picture.Tabular = tabular;
    picture.LabelGrid = tabular;
    picture.DataGrid = tabular;
    TBitmap bitmap;
    picture.DrawToBitmap(&bitmap);
    place(bitmap);
  }
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path file = program.parent_path() / "wizard-pictures.png";
  {
    TFileStream out(file.string(), fmCreate);
    sheet.SaveToPng(out);
  }
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

}  // namespace
