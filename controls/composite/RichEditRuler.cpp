/*
 * Draws a measuring scale for a rich edit and converts between marker pixels and paragraph indents
 * in twips. The scale and the marker limits both come from area_, so SetArea has to run after a
 * change of size and before CreateMarkers. PlaceMarkers goes from the edit's indents to marker
 * positions; MarkerDropped goes the other way, through Snapped, and ends in a paragraph format.
 * The left and first-line markers stand for the point under their centre, which is why half a
 * width is taken off their Left.
 */
#include "controls/composite/RichEditRuler.h"

#include <algorithm>
#include <cmath>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/TrackIcon.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Printer.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr Double kRulerCentimetresPerInch = 2.54;
// The least distance between the right marker and the other two.
constexpr Integer kRulerMarkerGap = 48;

// The printer page's width in inches; a letter page without a printer.
Double RulerPageWidthInches() {
  // An exception or a zero reading falls through to the 8.5 inches below. A page 2480 pixels wide
  // at 300 per inch gives about 8.27; the cast keeps the fraction.
  try {
    TCanvas* printer = Printer()->Canvas();
    const Integer width = GetDeviceCaps(printer, PHYSICALWIDTH);
    const Integer perInch = GetDeviceCaps(printer, LOGPIXELSX);
    if (width > 0 && perInch > 0) return static_cast<Double>(width) / perInch;
  } catch (const Exception&) {
  }
  return 8.5;
}

// The margins are held in the edit's own unit, so centimetres are divided down: 2 + 2 cm gives 4 /
// 2.54, about 1.57 inches.
Double RulerMarginsInches(const TwwCustomRichEdit* edit) {
  const Double margins = edit->PrintMargins()->Left() + edit->PrintMargins()->Right();
  return edit->MeasurementUnits() == muCentimeters ? margins / kRulerCentimetresPerInch : margins;
}

}  // namespace

TwwRulerPanel::TwwRulerPanel(TComponent* AOwner) : TPanel(AOwner) {
  SetBevelOuter(bvNone);
  SetArea();
}

// Unlinking takes back the free notification, so the edit keeps no reference to a ruler that is
// gone.
TwwRulerPanel::~TwwRulerPanel() { SetRichEdit(nullptr); }

void TwwRulerPanel::Publish(TPublisher<TwwRulerPanel>&) {}

void TwwRulerPanel::SetRichEdit(TwwCustomRichEdit* Edit) {
  if (richEdit_ == Edit) return;
  if (richEdit_) richEdit_->RemoveFreeNotification(this);
  richEdit_ = Edit;
  if (richEdit_) richEdit_->FreeNotification(this);
}

// The markers are cleared as well as the edit, since each can be freed separately; PlaceMarkers
// and MarkerDropped then return early.
void TwwRulerPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == richEdit_) richEdit_ = nullptr;
  if (AComponent == leftMarker_) leftMarker_ = nullptr;
  if (AComponent == rightMarker_) rightMarker_ = nullptr;
  if (AComponent == firstLineMarker_) firstLineMarker_ = nullptr;
}

void TwwRulerPanel::SetArea() { area_ = Rect(6, 4, Width() - 6, Height() - 4); }

Integer TwwRulerPanel::HalfWidth(const TwwTrackIcon* Marker) const { return Marker->Width() / 2; }
Integer TwwRulerPanel::Centre(const TwwTrackIcon* Marker) const { return Marker->Left() + HalfWidth(Marker); }

void TwwRulerPanel::CreateMarkers() {
  const auto make = [this](const char* picture) {
    auto* marker = new TwwTrackIcon(this);
    marker->SetBitmapName(picture);
    marker->SetParent(this);
    marker->OnIconEndDrag = TNotifyEvent(this, &TwwRulerPanel::MarkerDropped);
    const Integer half = marker->Width() / 2;
    // Half a width is taken off so that the centre can reach both ends of the scale: with a
    // 9-pixel picture and area_.Left at 6, the lowest Left is 6 - 4 = 2. The picture must be
    // loaded first, because it gives the marker its width.
    marker->SetMinValue(area_.Left - half);
    marker->SetMaxValue(area_.Right - half);
    return marker;
  };
  leftMarker_ = make("wwRulerUp");
  leftMarker_->SetLeft(leftMarker_->MinValue());
  leftMarker_->SetTop(area_.Bottom - leftMarker_->Height() + 4);
  rightMarker_ = make("wwRulerUp");
  rightMarker_->SetLeft(rightMarker_->MaxValue());
  rightMarker_->SetTop(area_.Bottom - rightMarker_->Height() + 4);
  firstLineMarker_ = make("wwRulerDown");
  firstLineMarker_->SetLeft(firstLineMarker_->MinValue() + 10);
  firstLineMarker_->SetTop(area_.Top - 2);
}

Double TwwRulerPanel::Scale() const {
  const Double perInch = richEdit_ ? richEdit_->ScreenPixelsPerInch() : 96;
  return richEdit_ && richEdit_->MeasurementUnits() == muCentimeters ? perInch / kRulerCentimetresPerInch : perInch;
}

Double TwwRulerPanel::LengthInUnits() const {
  if (!richEdit_) return 0;
  if (richEdit_->EditWidth() == rewPrinterSize) {
    const Double inches = RulerPageWidthInches() - RulerMarginsInches(richEdit_);
    return richEdit_->MeasurementUnits() == muCentimeters ? inches * kRulerCentimetresPerInch : inches;
  }
  // The 12 is the 6-pixel inset on both sides: an edit 588 pixels wide at 96 per inch has a 6-inch
  // scale.
  return (richEdit_->Width() - 12) / Scale();
}

void TwwRulerPanel::LayoutForPage() {
  if (!richEdit_) return;
  const Double inches = RulerPageWidthInches() - RulerMarginsInches(richEdit_);
  // Adds the 12 pixels that SetArea takes off again: 6.5 inches of text at 96 per inch gives 624 +
  // 12 = 636. The upper marker limits depend on the new area_, so they come last; the lower ones
  // hold, as the left edge does not move.
  SetWidth(static_cast<Integer>(std::trunc(richEdit_->ScreenPixelsPerInch() * inches)) + 12);
  SetArea();
  for (TwwTrackIcon* marker : {leftMarker_, rightMarker_, firstLineMarker_})
    if (marker) marker->SetMaxValue(area_.Right - HalfWidth(marker));
}

void TwwRulerPanel::Paint() {
  TPanel::Paint();
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(area_);
  const auto line = [canvas](TColor colour, Integer x1, Integer y1, Integer x2, Integer y2) {
    canvas->Pen()->SetColor(colour);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  line(clBtnShadow, area_.Left, area_.Bottom - 1, area_.Left, area_.Top);
  line(clBtnShadow, area_.Left, area_.Top, area_.Right, area_.Top);
  line(clBlack, area_.Left + 1, area_.Bottom - 2, area_.Left + 1, area_.Top + 1);
  line(clBlack, area_.Left + 1, area_.Top + 1, area_.Right - 1, area_.Top + 1);
  line(clBtnFace, area_.Left + 1, area_.Bottom - 2, area_.Right - 1, area_.Bottom - 2);
  line(clBtnHighlight, area_.Left, area_.Bottom - 1, area_.Right, area_.Bottom - 1);
  if (!richEdit_) return;

  const Double scale = Scale(), length = LengthInUnits();
  const Integer steps = richEdit_->MeasurementUnits() == muCentimeters ? 4 : 8;
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetColor(clBlack);
  // Only marks short of the length are drawn. At 6.5 inches the units run from 0 to 6 and the last
  // eighth is 6.375; a length of zero or less draws none.
  for (Integer unit = 0; unit <= static_cast<Integer>(std::trunc(length)) + 1 && unit < length; ++unit) {
    const Double at = area_.Left + unit * scale;
    if (unit > 0) {
      const String number = IntToStr(unit);
      canvas->TextOut(static_cast<Integer>(at) - canvas->TextWidth(number) / 2, area_.Top + 3, number);
    }
    for (Integer step = 1; step < steps; ++step) {
      if (unit + static_cast<Double>(step) / steps >= length) break;
      const Integer x = static_cast<Integer>(at + step * scale / steps);
      const bool middle = step * 2 == steps;
      canvas->MoveTo(x, area_.Top + (middle ? 7 : 8));
      canvas->LineTo(x, area_.Bottom - (middle ? 5 : 7));
    }
  }
}

void TwwRulerPanel::PlaceMarkers() {
  if (!richEdit_ || !leftMarker_ || !rightMarker_ || !firstLineMarker_) return;
  Integer offset = 0, right = 0, start = 0;
  richEdit_->GetParagraphIndents(offset, right, start);
  const Integer perInch = richEdit_->ScreenPixelsPerInch();
  const auto pixels = [perInch](Integer twips) { return twips * perInch / 1440; };
  // offset counts from the first line, not from the margin, so the left marker needs the sum:
  // start 720 and offset 720 make 1440 twips, or 96 pixels at 96 per inch.
  leftMarker_->SetLeft(area_.Left + pixels(start + offset) - HalfWidth(leftMarker_));
  firstLineMarker_->SetLeft(area_.Left + pixels(start) - HalfWidth(firstLineMarker_));
  rightMarker_->SetLeft(Width() - pixels(right) - rightMarker_->Width());
}

// A marker's left edge lowered to the nearest grid line left of its centre (1/8 inch or 1/4
// centimetre) and kept within its limits.
Integer TwwRulerPanel::Snapped(const TwwTrackIcon* Marker) const {
  const Double scale = Scale();
  const Integer grid = richEdit_->MeasurementUnits() == muCentimeters ? 250 : 125;
  // At 96 pixels per inch, a centre 130 pixels along is 1354 thousandths; 1354 % 125 is 104, which
  // leaves 1250, or 120 pixels.
  auto thousandths = static_cast<Int64>(std::trunc((Centre(Marker) - area_.Left) / scale * 1000));
  Int64 below = thousandths % grid;
  // A negative number has a negative remainder in C++, so one grid step is added to keep rounding
  // leftwards: -10 goes to -125, not to 0.
  if (below < 0) below += grid;
  thousandths -= below;
  const Integer left = area_.Left + static_cast<Integer>(std::lround(thousandths * scale / 1000)) - HalfWidth(Marker);
  return std::clamp(left, Marker->MinValue(), Marker->MaxValue());
}

void TwwRulerPanel::MarkerDropped(TObject* Sender) {
  if (!richEdit_ || !leftMarker_ || !rightMarker_ || !firstLineMarker_) return;
  auto* marker = static_cast<TwwTrackIcon*>(Sender);
  Integer left = Snapped(marker);
  // The gap is applied after snapping and so wins over the grid: with the right marker at 200,
  // this one stops at 152.
  if (marker == leftMarker_) left = std::min(left, rightMarker_->Left() - kRulerMarkerGap);
  if (marker == firstLineMarker_) left = std::min(left, rightMarker_->Left() - kRulerMarkerGap);
  if (marker == rightMarker_)
    left = std::max(left, std::max(leftMarker_->Left(), firstLineMarker_->Left()) + kRulerMarkerGap);
  marker->SetLeft(left);

  const Integer perInch = richEdit_->ScreenPixelsPerInch();
  const auto twips = [perInch](Integer pixels) { return pixels * 1440 / perInch; };
  if (marker == rightMarker_) {
    // The right indent is measured back from the page's right edge. In printer-width mode that
    // edge comes from the marker's upper limit, so LayoutForPage must have run for the current
    // page.
    const Integer pageRight = richEdit_->EditWidth() == rewPrinterSize
                                  ? rightMarker_->MaxValue() + 2 * HalfWidth(rightMarker_)
                                  : richEdit_->Width() + HalfWidth(rightMarker_);
    const Integer right = twips(pageRight - richEdit_->LeftTextMargin() - rightMarker_->Left() - 4);
    richEdit_->SetParagraphFormat(1 << 3, "", 0, 0, 0, 0, nullptr, 0, 0, right, 0, false);
    return;
  }
  const Integer start = twips(firstLineMarker_->Left() - firstLineMarker_->MinValue());
  const Integer leftIndent = twips(leftMarker_->Left() - leftMarker_->MinValue());
  // Turns the left indent into a distance from the first line, the reverse of the sum in
  // PlaceMarkers. Start 720 and left indent 1440 give 1440 - 720 = 720; a first line further in
  // than the rest gives a negative offset. Both values are sent whichever of the two markers
  // moved, because offset depends on start.
  const Integer offset = leftIndent + std::min(-start, leftIndent);
  richEdit_->SetParagraphFormat((1 << 4) | (1 << 2), "", 0, 0, 0, 0, nullptr, 0, start, 0, offset, false);
}
