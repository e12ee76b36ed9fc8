// The designer's ruler offscreen at 96 pixels per inch, checked pixel by pixel against pictures
// drawn from hand-worked tick places: its scale in each unit, scrolled, upright, with XOR
// guides; and its unit menu answered as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "report/designer/window/Ruler.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

struct Tick {
  int Position;
  int Length;
};
struct Label {
  int Position;  // of the tick the label belongs to
  String Text;
};

struct Listener : TObject {
  int Paints = 0;
  int UnitChanges = 0;
  TObject* HiddenBy = nullptr;
  IppDeviceResolution* Printer = nullptr;
  void Painted(TObject*) { ++Paints; }
  void UnitsSet(TObject*) { ++UnitChanges; }
  void Hidden(TObject* Sender) { HiddenBy = Sender; }
  void GetPrinter(TObject*, IppDeviceResolution*& aPrinter) { aPrinter = Printer; }
};

class RulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 300, 200);
    panel_ = new TPanel(form_.get());
    panel_->SetParent(form_.get());
    panel_->SetBevelOuter(bvNone);
    panel_->SetBounds(0, 0, 300, 200);
    ruler_ = new TppRuler(form_.get());
    ruler_->SetParent(panel_);
    ruler_->SetBounds(0, 0, 100, 25);
    ruler_->OnPaint = TNotifyEvent(&listener_, &Listener::Painted);
    ruler_->OnSetUnits = TNotifyEvent(&listener_, &Listener::UnitsSet);
    ruler_->OnHide = TNotifyEvent(&listener_, &Listener::Hidden);
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }

  // The ruler as its parent shows it now.
  QImage Shown() {
    ruler_->Repaint();
    TestKit::ProcessMessages();
    return Current();
  }
  QImage Current() const {
    return panel_->BackingImage()->copy(ruler_->Left(), ruler_->Top(), ruler_->Width(), ruler_->Height());
  }

  // What a ruler of this size must show: button face, the strip in the window colour from o to
  // the far side less o (o = (25 - 13) / 2 = 6, as 0.1354 in is 13 pixels), black tick lines
  // from the strip's near edge and the labels in 6-point "Small Fonts".
  QImage Expected(const std::vector<Tick>& ticks, const std::vector<Label>& labels) const {
    const int w = ruler_->Width(), h = ruler_->Height();
    const bool horizontal = ruler_->Orientation() == roHorizontal;
    TBitmap bitmap(w, h);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, w, h));
    c->Brush()->SetColor(clWindow);
    c->FillRect(horizontal ? Rect(0, 6, w, h - 6) : Rect(6, 0, w - 6, h));
    c->Pen()->SetColor(clBlack);
    for (const Tick& t : ticks) {
      if (horizontal) {
        c->MoveTo(t.Position, 6);
        c->LineTo(t.Position, 6 + t.Length);
      } else {
        c->MoveTo(6, t.Position);
        c->LineTo(6 + t.Length, t.Position);
      }
    }
    c->Font()->SetName("Small Fonts");
    c->Font()->SetSize(6);
    c->Font()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    const int tw = c->TextWidth("0"), th = c->TextHeight("0");
    for (const Label& l : labels) {
      if (horizontal) {
        c->TextOut(l.Position + 2, h - 6 - th, l.Text);
        continue;
      }
      const int x = w - 6 - tw - 2;
      int y = l.Position + 2;
      for (char ch : l.Text) {
        c->TextRect(Rect(x, y, x + tw, y + th), x, y, String(1, ch));
        y += th - 2;
      }
    }
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
  }

  static int Differences(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++count;
    return count;
  }

  std::unique_ptr<TForm> form_;
  TPanel* panel_ = nullptr;
  TppRuler* ruler_ = nullptr;
  Listener listener_;
};

// Inches: 96 / 8 = 12 pixels a tick; a full tick (13, the strip) each inch, a half one
// (13 / 2 = 6) at each half inch, quarter ones (13 / 4 = 3) between.
std::vector<Tick> InchTicks(int from, int to, int offset) {
  std::vector<Tick> ticks;
  for (int k = 1; 12 * k - offset < to; ++k)
    if (12 * k - offset >= from) ticks.push_back({12 * k - offset, k % 8 == 0 ? 13 : k % 4 == 0 ? 6 : 3});
  return ticks;
}

TEST_F(RulerTest, EachUnitDrawsItsTicksAndLabels) {
  struct Case {
    TppUnitType Unit;
    std::vector<Tick> Ticks;
    std::vector<Label> Labels;
  };
  // Millimetres: 96 / 2.54 / 4 = 9.4488 pixels a tick, rounded from the running sum; a label
  // every four ticks (a centimetre), no half ticks. Thousandths: 7.559 pixels, five to the
  // centimetre, labels in thousands. Screen and printer pixels: 9.6 pixels a tick, ten to the
  // inch, half ticks at five; without a printer both label the screen's 96 per inch.
  const std::vector<Case> cases{
      {utInches, InchTicks(0, 100, 0), {{0, "0"}, {96, "1"}}},
      {utMillimeters,
       {{9, 3}, {19, 3}, {28, 3}, {38, 13}, {47, 3}, {57, 3}, {66, 3}, {76, 13}, {85, 3}, {94, 3}},
       {{0, "0"}, {38, "10"}, {76, "20"}}},
      {utMMThousandths,
       {{8, 3}, {15, 3}, {23, 3}, {30, 3}, {38, 13}, {45, 3}, {53, 3}, {60, 3}, {68, 3}, {76, 13}, {83, 3},
        {91, 3}, {98, 3}},
       {{0, "0"}, {38, "10k"}, {76, "20k"}}},
      {utScreenPixels,
       {{10, 3}, {19, 3}, {29, 3}, {38, 3}, {48, 6}, {58, 3}, {67, 3}, {77, 3}, {86, 3}, {96, 13}},
       {{0, "0"}, {96, "96"}}},
      {utPrinterPixels,
       {{10, 3}, {19, 3}, {29, 3}, {38, 3}, {48, 6}, {58, 3}, {67, 3}, {77, 3}, {86, 3}, {96, 13}},
       {{0, "0"}, {96, "96"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Unit));
    ruler_->ApplyUnits(c.Unit);
    EXPECT_EQ(Differences(Shown(), Expected(c.Ticks, c.Labels)), 0);
  }
  EXPECT_EQ(listener_.UnitChanges, 0) << "ApplyUnits fires no event";
}

TEST_F(RulerTest, PrinterPixelsLabelThePrintersResolutionAlongTheRuler) {
  TppFixedResolution printer(600, 300);
  listener_.Printer = &printer;
  ruler_->OnGetPrinter = TppGetPrinterEvent(&listener_, &Listener::GetPrinter);
  ruler_->SetWidth(200);
  ruler_->ApplyUnits(utPrinterPixels);
  // Ticks stay at 9.6 pixels; each is 60 printer pixels, so the inch at 96 reads 600.
  EXPECT_FLOAT_EQ(ruler_->UnitsPerTick(), 60.0f);
  std::vector<Tick> ticks{{10, 3}, {19, 3}, {29, 3}, {38, 3}, {48, 6}, {58, 3}, {67, 3}, {77, 3}, {86, 3}, {96, 13},
                          {106, 3}, {115, 3}, {125, 3}, {134, 3}, {144, 6}, {154, 3}, {163, 3}, {173, 3}, {182, 3},
                          {192, 13}};
  EXPECT_EQ(Differences(Shown(), Expected(ticks, {{0, "0"}, {96, "600"}, {192, "1200"}})), 0);

  // An upright ruler reads the vertical resolution.
  ruler_->ApplyUnits(utInches);
  ruler_->SetOrientation(roVertical);
  ruler_->ApplyUnits(utPrinterPixels);
  EXPECT_FLOAT_EQ(ruler_->UnitsPerTick(), 30.0f);
}

TEST_F(RulerTest, ScrollingShiftsTheScaleAndNeverGoesBelowZero) {
  ruler_->ScrollBy(30);
  // Ticks at 12k - 30 from k = 3 on; the "1" of the inch at 96 - 30 = 66; the "0" lies at
  // -28, out of sight.
  EXPECT_EQ(Differences(Shown(), Expected(InchTicks(0, 100, 30), {{66, "1"}, {-30, "0"}})), 0);

  const int paints = listener_.Paints;
  ruler_->ScrollBy(-50);
  EXPECT_EQ(ruler_->ScrollOffset(), 0);
  ruler_->Update();
  EXPECT_EQ(listener_.Paints, paints + 1);
  ruler_->ScrollBy(-5);
  ruler_->Update();
  EXPECT_EQ(listener_.Paints, paints + 1) << "an unchanged offset does not repaint";
  ruler_->ScrollBy(12);
  ruler_->ResetScroll();
  EXPECT_EQ(ruler_->ScrollOffset(), 0);
}

TEST_F(RulerTest, AnUprightRulerStacksItsLabelCharacters) {
  ruler_->SetBounds(0, 0, 25, 100);
  ruler_->SetOrientation(roVertical);
  ruler_->ApplyUnits(utMillimeters);
  const std::vector<Tick> ticks{{9, 3}, {19, 3}, {28, 3}, {38, 13}, {47, 3}, {57, 3}, {66, 3}, {76, 13}, {85, 3}, {94, 3}};
  EXPECT_EQ(Differences(Shown(), Expected(ticks, {{0, "0"}, {38, "10"}, {76, "20"}})), 0);
}

TEST_F(RulerTest, GuidesAreXorLinesKeptInsideTheStrip) {
  const QImage plain = Shown();
  const auto column = [](const QImage& image, int x) {
    std::vector<bool> black;
    for (int y = 0; y < image.height(); ++y) black.push_back((image.pixel(x, y) & 0xFFFFFF) == 0);
    return black;
  };
  // A horizontal guide runs 13 pixels down from the strip's top (rows 6 to 18); over the white
  // strip at x = 50, which has no tick, it shows black.
  std::vector<bool> guide(25, false);
  for (int y = 6; y <= 18; ++y) guide[static_cast<size_t>(y)] = true;
  ruler_->MoveGuides(50, 0);
  EXPECT_EQ(column(Current(), 50), guide);
  EXPECT_EQ(ruler_->Guide1().X, 50);
  // A negative place is drawn at the strip's left edge; the old guide is gone.
  ruler_->MoveGuides(-10, 0);
  EXPECT_EQ(column(Current(), 50), column(plain, 50));
  EXPECT_EQ(column(Current(), 0), guide);
  ruler_->HideGuides();
  EXPECT_EQ(Differences(Current(), plain), 0);
  EXPECT_EQ(ruler_->Guide1().X, -1);

  // The mouse over the ruler carries the guide with it.
  TestKit::MouseMove(ruler_, 40, 10);
  EXPECT_EQ(column(Current(), 40), guide);
  EXPECT_EQ(ruler_->Guide1().X, 40);
  ruler_->HideGuides();

  // Dual guides move together (the mouse no longer moves them); a repaint forgets both.
  ruler_->SetDualGuides(true);
  Shown();
  ruler_->MoveGuides(30, 70);
  TestKit::MouseMove(ruler_, 40, 10);
  EXPECT_EQ(ruler_->Guide1().X, 30);
  EXPECT_EQ(column(Current(), 30), guide);
  EXPECT_EQ(column(Current(), 70), guide);
  EXPECT_EQ(Differences(Shown(), plain), 0);
  EXPECT_EQ(ruler_->Guide2().X, -1);
}

TEST_F(RulerTest, AnUprightGuideAskedBelowTheRulerSitsOnItsBottomRow) {
  ruler_->SetBounds(0, 0, 25, 100);
  ruler_->SetOrientation(roVertical);
  const QImage plain = Shown();
  ruler_->MoveGuides(500, 0);
  // 0.1458 in is 14 pixels: columns 6 to 19 of the last row are inverted.
  const QImage shown = Current();
  for (int x = 0; x < 25; ++x) {
    const bool inverted = (shown.pixel(x, 99) & 0xFFFFFF) != (plain.pixel(x, 99) & 0xFFFFFF);
    EXPECT_EQ(inverted, x >= 6 && x <= 19) << x;
  }
  EXPECT_EQ(Differences(shown.copy(0, 0, 25, 99), plain.copy(0, 0, 25, 99)), 0);
}

TEST_F(RulerTest, TheMenuSwitchesTheUnitAndHides) {
  std::vector<String> captions;
  std::vector<bool> checks;
  String choose = "&Millimeters";
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind != mkMenu) return;
    captions.clear();
    checks.clear();
    TMenuItem* items = ruler_->Menu()->Items();
    for (int i = 0; i < items->Count(); ++i) {
      captions.push_back(items->Items(i)->Caption());
      checks.push_back(items->Items(i)->Checked());
      if (items->Items(i)->Caption() == choose) request.Result = items->Items(i)->Command();
    }
  });
  TestKit::Click(ruler_, 40, 10, mbRight);
  EXPECT_EQ(captions, (std::vector<String>{"&Screen Pixels", "&Printer Pixels", "&Inches", "&Millimeters",
                                           "&Thousandths of MM", "-", "&Hide"}));
  EXPECT_EQ(checks, (std::vector<bool>{false, false, true, false, false, false, false}));
  EXPECT_EQ(ruler_->Units(), utMillimeters);
  EXPECT_EQ(listener_.UnitChanges, 1);

  // The unit in force chosen again changes nothing.
  TestKit::Click(ruler_, 40, 10, mbRight);
  EXPECT_EQ(checks[3], true);
  EXPECT_EQ(listener_.UnitChanges, 1);

  choose = "&Hide";
  TestKit::Click(ruler_, 40, 10, mbRight);
  EXPECT_EQ(listener_.HiddenBy, ruler_->Menu()->Items()->Items(6));
}

TEST_F(RulerTest, ALanguageChangeRecaptionsEveryItemFromItsMessage) {
  // A German module of the test's own for the six captioned items (string id 43000 + message).
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-rulerlanguage-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43387=&Bildpunkte\r\n43388=&Druckerpunkte\r\n43152=&Zoll\r\n"
         "43153=&Millimeter\r\n43389=&Tausendstel mm\r\n43225=&Ausblenden\r\n";
  TppResourceManager& manager = ppGetResourceManager();
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  ruler_->SetLanguage(lgGerman);
  std::vector<String> captions;
  for (int i = 0; i < ruler_->Menu()->Items()->Count(); ++i) captions.push_back(ruler_->Menu()->Items()->Items(i)->Caption());
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(ruler_->Language(), lgGerman);
  EXPECT_EQ(captions, (std::vector<String>{"&Bildpunkte", "&Druckerpunkte", "&Zoll", "&Millimeter", "&Tausendstel mm",
                                           "-", "&Ausblenden"}));
}

TEST_F(RulerTest, AnInvisibleOrDisabledRulerDrawsNothing) {
  // What the panel shows where the ruler is when nothing is drawn there: its face.
  const auto blank = [this]() {
    QImage image(ruler_->Width(), ruler_->Height(), QImage::Format_RGB32);
    image.fill(ColorToPixel(ColorToRGB(clBtnFace)));
    return image;
  };
  struct Case {
    const char* Name;
    bool Visible;
    bool Enabled;
  };
  for (const Case& c : {Case{"invisible", false, true}, Case{"disabled", true, false}}) {
    SCOPED_TRACE(c.Name);
    ruler_->SetVisible(c.Visible);
    ruler_->SetEnabled(c.Enabled);
    const int paints = listener_.Paints;
    EXPECT_EQ(Differences(Shown(), blank()), 0);
    ruler_->MoveGuides(50, 0);
    EXPECT_EQ(ruler_->Guide1().X, -1);
    EXPECT_EQ(Differences(Current(), blank()), 0);
    EXPECT_EQ(listener_.Paints, paints);
    ruler_->SetVisible(true);
    ruler_->SetEnabled(true);
  }
}

}  // namespace
