// The editor's ruler offscreen at 96 pixels per inch: the painted scale's tick columns in
// inches and centimetres, markers placed from the paragraph's indents, and what dropping a
// marker writes (the 48-pixel distances included).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/RichEditRuler.h"
#include "controls/composite/TrackIcon.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"

namespace {

class RichEditRulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    RegisterRulerMarkerPictures();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 600, 400);
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(0, 40, 400, 300);
    edit_->HandleNeeded();
    edit_->SetText("net pay");
    ruler_ = new TwwRulerPanel(form_.get());
    ruler_->SetParent(form_.get());
    ruler_->SetBounds(0, 0, 400, 27);
    ruler_->SetRichEdit(edit_);
    ruler_->SetArea();
    ruler_->CreateMarkers();
    ASSERT_EQ(edit_->ScreenPixelsPerInch(), 96);
  }

  // Columns between From and To (exclusive) painted black on row Y.
  std::vector<int> BlackColumns(int y, int from, int to) {
    TBitmap bitmap;
    bitmap.SetSize(ruler_->Width(), ruler_->Height());
    ruler_->PaintTo(bitmap.Canvas(), 0, 0);
    std::vector<int> columns;
    for (int x = from + 1; x < to; ++x)
      if (bitmap.Canvas()->Pixel(x, y) == clBlack) columns.push_back(x);
    return columns;
  }

  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
  TwwRulerPanel* ruler_ = nullptr;
};

TEST_F(RichEditRulerTest, TicksDivideInchesInEightAndCentimetresInFour) {
  // Area from x = 6, rows 4..23: short ticks cover rows 12..15, the middle one 11..17.
  EXPECT_EQ(BlackColumns(14, 6 + 96 + 5, 6 + 192 - 5), (std::vector<int>{114, 126, 138, 150, 162, 174, 186}));
  EXPECT_EQ(BlackColumns(17, 6 + 96 + 5, 6 + 192 - 5), (std::vector<int>{150}));
  edit_->SetMeasurementUnits(muCentimeters);
  // 96 / 2.54 = 37.795 pixels to the centimetre: the first centimetre's ticks at 6 + 37.795 × k/4 + 37.795.
  EXPECT_EQ(BlackColumns(14, 6 + 37 + 5, 6 + 75 - 5), (std::vector<int>{53, 62, 72}));
  EXPECT_EQ(BlackColumns(17, 6 + 37 + 5, 6 + 75 - 5), (std::vector<int>{62}));
  // The scale stops at the edit's width: (200 − 12) / 96 = 1.96 in, so the last tick is 1 7/8.
  edit_->SetMeasurementUnits(muInches);
  edit_->SetWidth(200);
  EXPECT_EQ(BlackColumns(14, 6 + 96 + 5, 399), (std::vector<int>{114, 126, 138, 150, 162, 174, 186}));
}

TEST_F(RichEditRulerTest, MarkersFollowTheParagraphAndDropsWriteIndents) {
  edit_->SelectAll();
  edit_->SetParagraphFormat(0x1C, "", 0, 0, 0, 0, nullptr, 0, 360, 1440, 720, false);
  ruler_->PlaceMarkers();
  // Marker pictures are 9 wide: centres 4 pixels right of the left edges.
  EXPECT_EQ(ruler_->LeftMarker()->Left(), 6 + 72 - 4);       // start + offset = 1080 twips = 72 px
  EXPECT_EQ(ruler_->FirstLineMarker()->Left(), 6 + 24 - 4);  // 360 twips = 24 px
  EXPECT_EQ(ruler_->RightMarker()->Left(), 400 - 96 - 9);

  edit_->SetParagraphFormat(0x1C, "", 0, 0, 0, 0, nullptr, 0, 0, 0, 0, false);
  ruler_->PlaceMarkers();
  ruler_->RightMarker()->SetLeft(200);
  // First line dropped at centre 57: 51 px = 0.531 in, lowered to 0.5 in = 48 px.
  ruler_->FirstLineMarker()->SetLeft(53);
  ruler_->MarkerDropped(ruler_->FirstLineMarker());
  EXPECT_EQ(ruler_->FirstLineMarker()->Left(), 50);
  Integer offset = 0, right = 0, start = 0;
  edit_->GetParagraphIndents(offset, right, start);
  EXPECT_EQ(start, 720);
  EXPECT_EQ(offset, -720);

  // The left marker dragged onto the right one stops 48 pixels short: left edge 152, 150 px
  // from its least position = 2250 twips; the first line keeps 720.
  ruler_->LeftMarker()->SetLeft(200);
  ruler_->MarkerDropped(ruler_->LeftMarker());
  EXPECT_EQ(ruler_->LeftMarker()->Left(), 152);
  edit_->GetParagraphIndents(offset, right, start);
  EXPECT_EQ(start, 720);
  EXPECT_EQ(start + offset, 2250);

  // The right marker dropped left of the others stops 48 pixels right of the larger one (152):
  // right indent = edit width 400 + 4 − text margin 3 − 200 − 4 = 197 px = 2955 twips.
  ruler_->RightMarker()->SetLeft(60);
  ruler_->MarkerDropped(ruler_->RightMarker());
  EXPECT_EQ(ruler_->RightMarker()->Left(), 200);
  edit_->GetParagraphIndents(offset, right, start);
  EXPECT_EQ(right, 2955);
}

TEST_F(RichEditRulerTest, TheRulerForgetsAFreedEdit) {
  delete edit_;
  ruler_->PlaceMarkers();
  ruler_->MarkerDropped(ruler_->LeftMarker());
  EXPECT_EQ(ruler_->RichEdit(), nullptr);
}

}  // namespace
