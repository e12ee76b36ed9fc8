// Rich text on the designer's design page offscreen: the component shows its text as it prints
// (its name only while it holds none), a component taller than its band is cut at the band's
// bottom, so that the band's divider and the band below stay clear, and a bullet stands where a
// word processor draws it, as on the preview's page.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/engine/Band.h"
#include "report/engine/Memo.h"
#include "report/engine/Report.h"
#include "report/engine/RichText.h"
#include "report/engine/Shape.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/designer/tests/BulletPlacement.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/tests/DevicePageSupport.h"

namespace {

class RichTextDesignPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-richtext-design-page");
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    detail_ = report_->FindBand(ppBandKindNo::Detail);
  }
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
  }

  TppRichText* AddRichText(const String& aText) {
    auto* text = new TppRichText(&owner_);
    text->SetBand(detail_);
    text->RichEdit()->Lines()->SetText(aText);
    text->RefreshText();
    return text;
  }

  // The component's picture as the design page draws it.
  static QImage Picture(TppPrintable* aComponent) {
    TBitmap bitmap;
    bitmap.SetSize(aComponent->spWidth(), aComponent->spHeight());
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
    aComponent->PaintDesignControl(bitmap.Canvas());
    return bitmap.Image().copy();
  }

  TComponent owner_{nullptr};
  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TppReport* report_ = nullptr;
  TppBand* detail_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(RichTextDesignPageTest, TheComponentShowsItsTextAndItsNameOnlyWhileEmpty) {
  TppRichText* gross = AddRichText("Gross pay");
  TppRichText* net = AddRichText("Net pay due");
  TppRichText* empty = AddRichText("");
  TppRichText* grossAgain = AddRichText("Gross pay");
  for (TppRichText* t : {gross, net, empty, grossAgain}) t->SetSpBounds(0, 0, 185, 40);
  const QImage grossPicture = Picture(gross);
  EXPECT_EQ(Picture(grossAgain), grossPicture) << "the same text draws the same";
  EXPECT_NE(Picture(net), grossPicture) << "another text draws otherwise";
  EXPECT_NE(Picture(empty), grossPicture);
  // Edited text reaches the page.
  gross->SetRichText(net->GetRichText());
  EXPECT_EQ(Picture(gross), Picture(net));
}

TEST_F(RichTextDesignPageTest, AComponentTallerThanItsBandStopsAtTheBandsDivider) {
  detail_->SetSpHeight(40);
  struct Case {
    const char* what;
    TppComponent* component;
    Integer top, height;
  };
  auto* shape = new TppShape(&owner_);
  shape->SetBand(detail_);
  auto* memo = new TppMemo(&owner_);
  memo->SetBand(detail_);
  const Case cases[] = {{"rich text at the default size", AddRichText("Gross pay"), 0, 89},
                        {"rich text lower down", AddRichText("Net pay"), 10, 35},
                        {"shape", shape, 0, 200},
                        {"memo", memo, 5, 60}};
  for (const Case& c : cases) c.component->SetSpBounds(8, c.top, 150, c.height);
  window_ = ShowDesignerWindow(report_);
  TControl* divider = detail_->DesignPanel();
  ASSERT_NE(divider, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TControl* control = c.component->DesignControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->Visible());
    EXPECT_EQ(control->Top(), detail_->GetSpTop() + c.top);
    EXPECT_EQ(control->Top() + control->Height(), divider->Top()) << "cut at the band's bottom";
    EXPECT_EQ(c.component->spHeight(), c.height) << "the component keeps its size";
  }
  // A component that fits keeps its whole height.
  TppRichText* small = AddRichText("Tax");
  small->SetSpBounds(8, 4, 100, 20);
  TestKit::ProcessMessages();
  ASSERT_NE(small->DesignControl(), nullptr);
  EXPECT_EQ(small->DesignControl()->Height(), 20);
}

// A bullet on a 20-point line stands just before the line's first character, on the line,
// whole: on the design page and on the preview's page alike, for a centred line as the editor
// made it and as a saved layout reads it back from its RTF, for a line at the left edge (whose
// bullet fell left of the text's rectangle and was cut off), and for a line whose first
// character kept the default 10 points (whose bullet took that size and hung at the line's top).
TEST_F(RichTextDesignPageTest, ABulletStandsJustBeforeItsLine) {
  // aFrom: the first character set to 20 points (the ones before keep the default size).
  const auto bulleted = [&](TAlignment aAlignment, Integer aFrom) {
    const String line = "Net pay due";
    TppRichText* text = AddRichText(line);
    TCustomRichEdit* edit = text->RichEdit();
    edit->SelectAll();
    edit->SelAttributes()->SetName("DejaVu Sans");
    edit->SetSelStart(aFrom);
    edit->SetSelLength(static_cast<Integer>(line.size()) - aFrom);
    edit->SelAttributes()->SetSize(20);
    edit->Paragraph()->SetAlignment(aAlignment);
    edit->Paragraph()->SetNumbering(nsBullet);
    return text;
  };
  struct Case {
    const char* what;
    TppRichText* text;
  };
  TppRichText* made = bulleted(taCenter, 0);
  TppRichText* readBack = AddRichText("");
  readBack->SetRichText(made->GetRichText());
  const Case cases[] = {{"centred, as made", made},
                        {"centred, read back", readBack},
                        {"at the left", bulleted(taLeftJustify, 0)},
                        {"centred, the first character smaller than the rest", bulleted(taCenter, 1)}};
  constexpr Integer kWidth = 300, kHeight = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TppRichText* text = c.text;
    text->SetSpBounds(0, 0, kWidth, kHeight);
    const QImage design = Picture(text);
    // Inside the frame the design page draws around the component.
    const TBulletPlacement onDesign = PlacementIn(design, QRect(1, 1, kWidth - 2, kHeight - 2));
    EXPECT_EQ(onDesign.Fault(), "") << "on the design page";
    // The text's draw command on a page of the preview, at 100 %.
    auto page = devicetest::LetterPage();
    auto* command = new TppDrawRichText(nullptr);
    command->SetWidth(devicetest::MMForScreenPixels(kWidth, 0));
    command->SetHeight(devicetest::MMForScreenPixels(kHeight, 1));
    const String rtf = text->GetRichText();
    command->RichTextStream()->Write(rtf.data(), static_cast<Integer>(rtf.size()));
    command->SetStartCharPos(0);
    command->SetEndCharPos(text->RichEdit()->Document()->characterCount() - 2);
    command->SetColor(clWhite);
    command->SetPage(page.get());
    TppScreenDevice device(nullptr);
    device.ReceivePage(page.get());
    device.PageBitmap()->Canvas()->ReleasePainter();
    const TBulletPlacement inPreview = PlacementIn(device.PageBitmap()->Image(), QRect(24, 24, kWidth, kHeight));
    EXPECT_EQ(inPreview.Fault(), "") << "on the preview's page";
    // Both draw it the same: the preview's page a pixel or two off at most.
    EXPECT_LE(std::abs(inPreview.Bullet.left() - 24 - onDesign.Bullet.left()), 3);
    EXPECT_LE(std::abs(inPreview.Bullet.top() - 24 - onDesign.Bullet.top()), 3);
  }
}

}  // namespace
