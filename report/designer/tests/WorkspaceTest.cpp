// The designer's workspace offscreen: its grid dots band by band and beside the shaded columns,
// compared pixel by pixel with pictures built from hand-listed dot rows and columns.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "report/designer/window/Workspace.h"

namespace {

struct AfterPaint : TObject {
  std::vector<TObject*> Senders;
  void Painted(TObject* Sender) { Senders.push_back(Sender); }
};

class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 200, 200);
    workspace_ = new TppWorkspace(form_.get());
    workspace_->SetParent(form_.get());
    workspace_->SetBounds(0, 0, 60, 70);
    // Bands of 20, 0 and 10 pixels, each followed by a divider panel of 16.
    for (const char* height : {"20", "0", "10"}) workspace_->BandHeights()->Add(height);
    workspace_->OnAfterPaint = TNotifyEvent(&afterPaint_, &AfterPaint::Painted);
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }

  QImage Shown() {
    workspace_->Repaint();
    TestKit::ProcessMessages();
    return workspace_->BackingImage()->copy();
  }

  // White, the shaded rectangle in the shadow colour, black dots at each listed row and column
  // (a row may list its own columns).
  static QImage Expected(const std::vector<std::pair<int, std::vector<int>>>& rows, TRect shaded = TRect{},
                         int width = 60, int height = 70) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ColorToPixel(ColorToRGB(clWindow)));
    for (int y = shaded.Top; y < shaded.Bottom; ++y)
      for (int x = shaded.Left; x < shaded.Right; ++x) image.setPixel(x, y, ColorToPixel(ColorToRGB(clBtnShadow)));
    for (const auto& [y, columns] : rows)
      for (int x : columns) image.setPixel(x, y, 0xFF000000u);
    return image;
  }
  static int Differences(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++count;
    return count;
  }

  std::unique_ptr<TForm> form_;
  TppWorkspace* workspace_ = nullptr;
  AfterPaint afterPaint_;
};

const std::vector<int> kEveryColumn{0, 8, 16, 24, 32, 40, 48, 56};

TEST_F(WorkspaceTest, StartsAsAPlainWindowColouredPanelWithTheGridOn) {
  TppWorkspace fresh(nullptr);
  EXPECT_EQ(fresh.Color(), clWindow);
  EXPECT_EQ(fresh.BevelOuter(), bvNone);
  EXPECT_FALSE(fresh.Ctl3D());
  EXPECT_EQ(fresh.Caption(), "");
  EXPECT_EQ(fresh.Left(), 16);
  EXPECT_EQ(fresh.Top(), 16);
  EXPECT_TRUE(fresh.DisplayGrid());
  EXPECT_EQ(fresh.XGridSpace(), 8);
  EXPECT_EQ(fresh.YGridSpace(), 8);
  EXPECT_EQ(fresh.DividerHeight(), 16);
}

TEST_F(WorkspaceTest, BandsLieOneDividerApart) {
  // Bands of 20, 0 and 32 pixels, grid 8, 33 wide: columns 0 to 32. Each band's rows run from
  // its top to its bottom edge; the next band starts a divider below.
  struct Case {
    Integer Divider;
    std::vector<int> Rows;
  };
  const std::vector<Case> cases{{16, {0, 8, 16, 36, 52, 60, 68, 76, 84}}, {19, {0, 8, 16, 39, 58, 66, 74, 82, 90}}};
  workspace_->SetBounds(0, 0, 33, 100);
  workspace_->BandHeights()->Clear();
  for (const char* height : {"20", "0", "32"}) workspace_->BandHeights()->Add(height);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Divider);
    workspace_->SetDividerHeight(c.Divider);
    std::vector<std::pair<int, std::vector<int>>> rows;
    for (int y : c.Rows) rows.push_back({y, {0, 8, 16, 24, 32}});
    EXPECT_EQ(Differences(Shown(), Expected(rows, TRect{}, 33, 100)), 0);
  }
}

TEST_F(WorkspaceTest, TheDesignerIsToldOncePerPaint) {
  Shown();
  const std::size_t before = afterPaint_.Senders.size();
  Shown();
  Shown();
  EXPECT_EQ(afterPaint_.Senders.size(), before + 2);
  EXPECT_EQ(afterPaint_.Senders.back(), workspace_);
}

TEST_F(WorkspaceTest, ARepaintOfAnAreaAddsOnlyItsOwnDots) {
  // Dots drawn straight into the picture outside the area to repaint would show there.
  Shown();
  workspace_->SetDisplayGrid(false);
  TestKit::ProcessMessages();
  workspace_->BackingImage()->fill(ColorToPixel(ColorToRGB(clWindow)));
  workspace_->Shading = false;
  workspace_->SetDisplayGrid(true);
  workspace_->ValidateArea(nullptr);
  const TRect area = Rect(4, 4, 20, 12);
  workspace_->InvalidateArea(area);
  workspace_->Update();
  TestKit::ProcessMessages();
  // Inside the area: rows 8 at columns 8 and 16. Nowhere else.
  EXPECT_EQ(Differences(workspace_->BackingImage()->copy(), Expected({{8, {8, 16}}})), 0);
}

TEST_F(WorkspaceTest, GridRowsRunFromEachBandsTopToItsBottomEdge) {
  // Band 1 (0..20): rows 0, 8, 16. Band 2 starts at 20 + 16 = 36 and, 0 high, has its top row
  // only. Band 3 starts at 36 + 0 + 16 = 52: rows 52 and 60. Columns every 8 up to the width.
  const QImage expected = Expected(
      {{0, kEveryColumn}, {8, kEveryColumn}, {16, kEveryColumn}, {36, kEveryColumn}, {52, kEveryColumn}, {60, kEveryColumn}});
  EXPECT_EQ(Differences(Shown(), expected), 0);
  ASSERT_FALSE(afterPaint_.Senders.empty());
  EXPECT_EQ(afterPaint_.Senders.back(), workspace_);

  // A band ending on a row includes it: 16 high gives rows 0, 8 and 16.
  workspace_->BandHeights()->Clear();
  workspace_->BandHeights()->Add("16");
  workspace_->SetYGridSpace(16);
  workspace_->SetXGridSpace(20);
  EXPECT_EQ(Differences(Shown(), Expected({{0, {0, 20, 40}}, {16, {0, 20, 40}}})), 0);
}

TEST_F(WorkspaceTest, ShadedColumnsShowAndTheirRowsStopShortOfThem) {
  // Rows 8, 16 and 36 lie between the shaded top 5 and bottom 45: their dots end at
  // 60 + 24 - 60 - 1 = 23.
  workspace_->Shading = true;
  workspace_->ShadedRect = Rect(24, 5, 60, 45);
  const std::vector<int> shortRow{0, 8, 16};
  const QImage expected = Expected(
      {{0, kEveryColumn}, {8, shortRow}, {16, shortRow}, {36, shortRow}, {52, kEveryColumn}, {60, kEveryColumn}},
      Rect(24, 5, 60, 45));
  EXPECT_EQ(Differences(Shown(), expected), 0);
}

TEST_F(WorkspaceTest, NoGridWhenSwitchedOffOrSpacedBelowOnePixel) {
  workspace_->SetDisplayGrid(false);
  EXPECT_EQ(Differences(Shown(), Expected({})), 0);
  workspace_->SetDisplayGrid(true);
  // A space of 0 would never leave its row: nothing is drawn and the paint ends.
  workspace_->SetXGridSpace(0);
  EXPECT_EQ(Differences(Shown(), Expected({})), 0);
  workspace_->SetXGridSpace(8);
  workspace_->SetYGridSpace(-4);
  EXPECT_EQ(Differences(Shown(), Expected({})), 0);
}

}  // namespace
