/*
 * Draws a horizontal or vertical ruler strip with ticks and labels, inverted guide lines on top of
 * it, and a popup menu that picks the unit or asks to hide the ruler. A chosen unit passes through
 * SetUnits to ApplyUnits, which turns it into tick spacing, label interval and value per tick;
 * PaintScale combines these with the scroll offset. Painting starts with ComputeGeometry, whose
 * strip rectangle and guide lengths the guide methods also use. A guide is erased by drawing it a
 * second time, so the stored guide positions must match what is on the screen.
 */
#include "report/designer/window/Ruler.h"

#include <algorithm>
#include <array>

#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

Integer ScreenPixelsPerInch() { return Screen->PixelsPerInch(); }

// The unit items of the menu in their order; the tag is the caption's message number.
struct TUnitItem {
  Integer Tag;
  TppUnitType Unit;
};
// Tags must differ from each other, from kHideTag and from the separator's 0, since the menu
// handlers find an item's unit by its tag alone.
constexpr std::array<TUnitItem, 5> kUnitItems{{{387, utScreenPixels},
                                               {388, utPrinterPixels},
                                               {152, utInches},
                                               {153, utMillimeters},
                                               {389, utMMThousandths}}};
constexpr Integer kHideTag = 225;

// Across the strip, 0.1354 in for the scale and a horizontal guide, 0.1458 in for a vertical guide.
Integer StripThickness(Integer ppi) { return static_cast<Integer>(Round(ppi * 0.1354)); }
// At 96 pixels per inch the strip comes to 13 pixels and a vertical guide to 14.
Integer VerticalGuideLength(Integer ppi) { return static_cast<Integer>(Round(ppi * 0.1458)); }

// From 10000 on, values are shown in thousands: 9999 stays "9999", 20000 becomes "20k".
String LabelText(double value) {
  String text = value >= 10000 ? IntToStr(Round(value / 1000)) + "k" : IntToStr(Round(value));
  if (text.size() > 10) text.resize(10);
  return text;
}

}  // namespace

TppRuler::TppRuler(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetColor(clBtnFace);
  Font()->SetColor(clBtnText);
  // ApplyUnits returns at once for the unit already set, so the starting tick width is given here:
  // an eighth of an inch, 12 pixels at 96 per inch.
  pixelsPerTick_ = static_cast<double>(Round(ScreenPixelsPerInch() / 8.0));
  BuildMenu();
  // Comes after BuildMenu, whose items have no captions until this loads them.
  SetLanguage(language_);
}

TppRuler::~TppRuler() {
  // The menu goes with the ruler's components; it must not be shown for a ruler going away.
  SetPopupMenu(nullptr);
}

void TppRuler::Publish(TPublisher<TppRuler>& p) {
  p.Property("BorderStyle", &TppRuler::BorderStyle, &TppRuler::SetBorderStyle).Default(1);
  p.Property("Ctl3D", &TppRuler::Ctl3D, &TppRuler::SetCtl3D).Default(true);
  p.Property("DualGuides", &TppRuler::DualGuides, &TppRuler::SetDualGuides).Default(false);
  p.Property("Orientation", &TppRuler::Orientation, &TppRuler::SetOrientation).Default(roHorizontal);
  p.Property("Units", &TppRuler::Units, &TppRuler::SetUnits).Default(utInches);
  p.Property("Language", &TppRuler::Language, &TppRuler::SetLanguage).Default(lgDefault);
  p.Property("OnGetPrinter", &TppRuler::OnGetPrinter);
  p.Property("OnHide", &TppRuler::OnHide);
  p.Property("OnPaint", &TppRuler::OnPaint);
  p.Property("OnSetUnits", &TppRuler::OnSetUnits);
}

// --- Settings -----------------------------------------------------------------------------

void TppRuler::SetBorderStyle(Byte value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  Invalidate();
}

void TppRuler::SetCtl3D(bool value) {
  if (value == ctl3D_) return;
  ctl3D_ = value;
  Invalidate();
}

void TppRuler::SetDualGuides(bool value) {
  if (value == dualGuides_) return;
  dualGuides_ = value;
  Invalidate();
}

void TppRuler::SetOrientation(TppRulerOrientationType value) {
  if (value == orientation_) return;
  orientation_ = value;
  Invalidate();
}

// Has no early return for an unchanged value, because the constructor passes the current language
// to fill the captions. The separator's tag 0 keeps its "-" from being replaced.
void TppRuler::SetLanguage(TppLanguageType value) {
  language_ = value;
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    TMenuItem* item = menu_->Items()->Items(i);
    if (item->Tag() > 0) item->SetCaption(ppLoadStr(item->Tag()));
  }
}

// Raises OnSetUnits once the new unit is in force; ApplyUnits alone changes the unit without the
// event.
void TppRuler::SetUnits(TppUnitType value) {
  if (value == units_) return;
  ApplyUnits(value);
  OnSetUnits.CallIfAssigned(this);
}

// Without a handler, or when the handler leaves the pointer null, the screen's resolution stands
// in.
Integer TppRuler::PrinterPixelsPerInch() {
  IppDeviceResolution* printer = nullptr;
  if (OnGetPrinter) OnGetPrinter(this, printer);
  if (!printer) return ScreenPixelsPerInch();
  return printer->PixelsPerInch(orientation_ == roHorizontal ? 0 : 1);
}

void TppRuler::ApplyUnits(TppUnitType value) {
  if (value == units_) return;
  units_ = value;
  const double ppi = ScreenPixelsPerInch();
  const double perCentimetre = ppi / 2.54;
  switch (value) {
    case utScreenPixels: {
      // At 96 pixels per inch n is 10: ticks lie 9.6 pixels apart and each tenth one is labelled,
      // at 96, 192 and so on. The resolution must be high enough that n does not round to 0, as it
      // divides below.
      const auto n = static_cast<Integer>(Round(ppi / 10));
      pixelsPerTick_ = ppi / n;
      ticksPerLabel_ = n;
      unitsPerTick_ = static_cast<float>(ppi / n);
      halfTicks_ = true;
      break;
    }
    case utInches:
      pixelsPerTick_ = ppi / 8;
      ticksPerLabel_ = 8;
      unitsPerTick_ = 0.125f;
      halfTicks_ = true;
      break;
    case utMillimeters:
      // A tick is a quarter of a centimetre, 2.5 mm, so the labels read 10, 20, 30.
      pixelsPerTick_ = perCentimetre / 4;
      ticksPerLabel_ = 4;
      unitsPerTick_ = 2.5f;
      halfTicks_ = false;
      break;
    case utPrinterPixels:
      pixelsPerTick_ = ppi / 10;
      ticksPerLabel_ = 10;
      // Ticks are a tenth of an inch on the screen but count printer dots: at 600 per inch a tick
      // is worth 60 and labels go up by 600.
      unitsPerTick_ = static_cast<float>(PrinterPixelsPerInch() / 10.0);
      halfTicks_ = true;
      break;
    case utMMThousandths:
      // A tick is a fifth of a centimetre, 2 mm or 2000 thousandths, so labels fall at each 10000
      // and read "10k", "20k".
      pixelsPerTick_ = perCentimetre / 5;
      ticksPerLabel_ = 5;
      unitsPerTick_ = 2000.0f;
      halfTicks_ = false;
      break;
  }
  Invalidate();
}

void TppRuler::ResetScroll() {
  scrollOffset_ = 0;
  Invalidate();
}

void TppRuler::ScrollBy(Integer delta) {
  // The offset stops at 0, so the ruler never scrolls to before its origin; there is no upper
  // limit here.
  const Integer offset = std::max<Integer>(scrollOffset_ + delta, 0);
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  Invalidate();
}

// --- Painting -----------------------------------------------------------------------------

void TppRuler::ComputeGeometry() {
  const Integer ppi = ScreenPixelsPerInch();
  const Integer across = orientation_ == roHorizontal ? Height() : Width();
  // Centres the strip across the control. The halving drops a remainder: at 96 pixels per inch a
  // height of 21 gives offset 4 and a scale of 13, a height of 20 gives offset 3 and a scale of
  // 14.
  bandOffset_ = (across - StripThickness(ppi)) / 2;
  horizontalGuideLength_ = StripThickness(ppi);
  verticalGuideLength_ = VerticalGuideLength(ppi);
  if (orientation_ == roHorizontal)
    scale_ = Rect(0, bandOffset_, Width(), Height() - bandOffset_);
  else
    scale_ = Rect(bandOffset_, 0, Width() - bandOffset_, Height());
  // The repaint wiped whatever guides were drawn.
  guide1_ = TPoint{-1, -1};
  // -1 stands for no guide. With the old positions kept, the next move would invert lines that are
  // no longer there and so draw stray ones.
  guide2_ = TPoint{-1, -1};
}

void TppRuler::Paint() {
  if (!Visible() || !Enabled()) return;
  ComputeGeometry();
  TCanvas* c = Canvas();
  c->Pen()->SetMode(pmCopy);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Brush()->SetColor(clWindow);
  c->FillRect(scale_);
  PaintScale();
  OnPaint.CallIfAssigned(this);
}

void TppRuler::PaintScale() {
  TCanvas* c = Canvas();
  c->Font()->SetName("Small Fonts");
  c->Font()->SetSize(6);
  c->Font()->SetStyle({});
  c->Font()->SetColor(Font()->Color());
  c->Pen()->SetColor(Font()->Color());
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  // A clear brush keeps a label's background from covering the ticks; solid is restored at the
  // end.
  c->Brush()->SetStyle(bsClear);
  const Integer textWidth = c->TextWidth("0"), textHeight = c->TextHeight("0");
  const bool horizontal = orientation_ == roHorizontal;
  const Integer full = horizontal ? scale_.Height() : scale_.Width();
  const Integer along = horizontal ? Width() : Height();
  // Tick places come from a running sum of the tick width, so one may lie a pixel off
  // i * pixels per tick.
  double sum = 0;
  // Counting starts at the origin even when scrolled, so a tick keeps its number and length
  // wherever it appears. The tick width must be above 0 or the loop would not end.
  for (Integer i = 0;; ++i, sum += pixelsPerTick_) {
    const auto b = static_cast<Integer>(Round(sum));
    if (b >= scrollOffset_ + along) break;
    const Integer p = b - scrollOffset_;
    // In inches, on a strip of 13, every eighth tick is 13 long, the fourth between them 6 and the
    // rest 3.
    Integer length = full / 4;
    if (i % ticksPerLabel_ == 0) length = full;
    else if (halfTicks_ && ticksPerLabel_ / 2 > 0 && i % (ticksPerLabel_ / 2) == 0) length = full / 2;
    // Drawn before the test for p below 0, so the label of a tick just scrolled off still shows
    // the part that reaches into view. The origin gets a label but no line.
    if (length == full) DrawLabel(p, static_cast<double>(i) * unitsPerTick_, textWidth, textHeight);
    if (i == 0 || p < 0) continue;
    if (horizontal) {
      c->MoveTo(p, bandOffset_);
      c->LineTo(p, bandOffset_ + length);
    } else {
      c->MoveTo(bandOffset_, p);
      c->LineTo(bandOffset_ + length, p);
    }
  }
  c->Brush()->SetStyle(bsSolid);
}

void TppRuler::DrawLabel(Integer position, double value, Integer textWidth, Integer textHeight) {
  TCanvas* c = Canvas();
  const String text = LabelText(value);
  if (orientation_ == roHorizontal) {
    c->TextOut(position + 2, Height() - bandOffset_ - textHeight, text);
    return;
  }
  // Upright characters one below the other, each clipped to its own box.
  const Integer x = Width() - bandOffset_ - textWidth - 2;
  Integer y = position + 2;
  for (char ch : text) {
    c->TextRect(Rect(x, y, x + textWidth, y + textHeight), x, y, String(1, ch));
    // The boxes overlap by two pixels to keep the characters close: with a text height of 11 they
    // start 9 apart.
    y += textHeight - 2;
  }
}

// --- Guides -------------------------------------------------------------------------------

void TppRuler::DrawGuide(TPoint position) {
  TCanvas* c = Canvas();
  const bool horizontal = orientation_ == roHorizontal;
  if ((horizontal ? position.X : position.Y) == -1) return;
  // Inverting makes drawing reversible: a second pass over the same line restores the pixels. The
  // pen goes back to pmCopy afterwards because painting uses the same canvas.
  c->Pen()->SetMode(pmNot);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  if (horizontal) {
    c->MoveTo(position.X, bandOffset_);
    c->LineTo(position.X, bandOffset_ + horizontalGuideLength_);
  } else {
    c->MoveTo(bandOffset_, position.Y);
    c->LineTo(bandOffset_ + verticalGuideLength_, position.Y);
  }
  c->Pen()->SetMode(pmCopy);
}

TPoint TppRuler::GuidePosition(Integer a) const {
  // The unused coordinate is -1, and so is the mark for no guide, so a position left of the strip
  // is raised to its left edge, 0, rather than being taken for none.
  if (orientation_ == roHorizontal) return TPoint{std::max(a, scale_.Left), -1};
  // The strip's bottom is the row below the control: its last row is the lowest one shown.
  return TPoint{-1, std::min(a, scale_.Bottom - 1)};
}

void TppRuler::MoveGuides(Integer a, Integer b) {
  if (!Visible() || !Enabled()) return;
  // Guides are drawn over what the parent shows now, not over the pixels of the last paint.
  Canvas()->SetDevice(nullptr);
  // The order matters for each guide: erase at the stored place, store the new one, draw there. b
  // is used only with dual guides.
  DrawGuide(guide1_);
  guide1_ = GuidePosition(a);
  DrawGuide(guide1_);
  if (!dualGuides_) return;
  DrawGuide(guide2_);
  guide2_ = GuidePosition(b);
  DrawGuide(guide2_);
}

// Erases and forgets the guides. A repeated call draws nothing, since positions of -1 are skipped.
void TppRuler::HideGuides() {
  Canvas()->SetDevice(nullptr);
  DrawGuide(guide1_);
  guide1_ = TPoint{-1, -1};
  if (!dualGuides_) return;
  DrawGuide(guide2_);
  guide2_ = TPoint{-1, -1};
}

void TppRuler::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // With dual guides the mouse over the ruler moves nothing; both positions then come from callers
  // of MoveGuides.
  if (!dualGuides_) MoveGuides(orientation_ == roHorizontal ? X : Y, 0);
  TGraphicControl::MouseMove(Shift, X, Y);
}

// --- Menu ---------------------------------------------------------------------------------

void TppRuler::BuildMenu() {
  menu_ = new TPopupMenu(this);
  menu_->OnPopup = TNotifyEvent(this, &TppRuler::MenuPopup);
  auto add = [this](Integer tag, const String& caption, TNotifyEvent click) {
    auto* item = new TMenuItem(menu_);
    item->SetTag(tag);
    item->SetCaption(caption);
    item->OnClick = click;
    menu_->Items()->Add(item);
  };
  for (const TUnitItem& unit : kUnitItems) add(unit.Tag, "", TNotifyEvent(this, &TppRuler::UnitItemClick));
  add(0, "-", nullptr);
  add(kHideTag, "", TNotifyEvent(this, &TppRuler::HideItemClick));
  SetPopupMenu(menu_);
}

// Check marks are worked out as the menu opens, so changes of unit need not touch the menu. The
// separator and the hide item match no unit's tag.
void TppRuler::MenuPopup(TObject*) {
  for (int i = 0; i < menu_->Items()->Count(); ++i) {
    TMenuItem* item = menu_->Items()->Items(i);
    for (const TUnitItem& unit : kUnitItems)
      if (item->Tag() == unit.Tag) item->SetChecked(unit.Unit == units_);
  }
}

// Goes through SetUnits, so a choice from the menu raises OnSetUnits, while picking the current
// unit does nothing.
void TppRuler::UnitItemClick(TObject* Sender) {
  const auto* item = static_cast<TMenuItem*>(Sender);
  for (const TUnitItem& unit : kUnitItems)
    if (item->Tag() == unit.Tag) SetUnits(unit.Unit);
}

// Only passes the request on, with the menu item rather than the ruler as Sender.
void TppRuler::HideItemClick(TObject* Sender) { OnHide.CallIfAssigned(Sender); }
