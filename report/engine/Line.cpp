/*
 * Keeps a line's thickness in two forms, a weight in points and a pen width in screen pixels, and
 * paints and prints from the weight. SetWeight pushes the weight into the pen; GraphicChanged goes
 * the other way and derives the weight when the pen width no longer equals lastPenWidth_. The flag
 * applyingWeight_ separates the two directions, so that a weight being applied is not overwritten
 * by its own rounded pixels. PropertiesToDrawCommand copies the result to the printed command, and
 * the RTTI class at the end gives scripts Position and Style by name.
 */
#include "report/engine/Line.h"

#include <cmath>

#include "platform/gui/Canvas.h"
#include "platform/runtime/StringList.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Rounds to whole pixels, so small differences vanish: at 96 pixels per inch 0.75 points gives 1
// pixel, and 1 point (1.33) also gives 1.
Integer PenWidthForWeight(Single points) {
  return static_cast<Integer>(std::lround(points * ppScreenPixelsPerInch() / 72.0));
}

Single WeightForPenWidth(Integer pixels) {
  return static_cast<Single>(pixels / static_cast<double>(ppScreenPixelsPerInch()) * 72.0);
}

}  // namespace

TppLine::TppLine(TComponent* AOwner) : TppCustomGraphic(AOwner) {
  // A new line measures 50 by 15 screen pixels, converted to thousandths of a millimetre.
  StoreBounds(mmLeft(), mmTop(), ppToMMThousandths(utScreenPixels, 0, nullptr, 50),
              ppToMMThousandths(utScreenPixels, 1, nullptr, 15));
  SetTransparent(true);
  SetDrawCommandClass(TppDrawLine::StaticClass());
  SetDefaultProp("Position", etValueList);
  // The flag is up while the pen takes the default weight, so a change notification cannot replace
  // that weight with one derived from the pen.
  applyingWeight_ = true;
  Pen()->SetWidth(PenWidthForWeight(weight_));
  lastPenWidth_ = Pen()->Width();
  applyingWeight_ = false;
}

void TppLine::SetPosition(TppLinePositionType value) {
  if (position_ == value) return;
  position_ = value;
  GraphicChanged();
}

void TppLine::SetStyle(TppLineStyleType value) {
  if (style_ == value) return;
  style_ = value;
  GraphicChanged();
}

void TppLine::SetWeight(Single value) {
  // Must be raised before the pen is touched: a notification during SetWidth would still find the
  // old lastPenWidth_ and turn a weight of 1 point into 0.75 at 96 pixels per inch.
  applyingWeight_ = true;
  weight_ = value;
  Pen()->SetWidth(PenWidthForWeight(value));
  lastPenWidth_ = Pen()->Width();
  // The printed thickness follows the weight even when the screen pen stays the same.
  GraphicChanged();
  applyingWeight_ = false;
}

void TppLine::GraphicChanged() {
  inherited::GraphicChanged();
  // An unchanged width means that something else changed, such as the position or style, and the
  // weight keeps its unrounded value.
  if (applyingWeight_ || Pen()->Width() == lastPenWidth_) return;
  lastPenWidth_ = Pen()->Width();
  weight_ = WeightForPenWidth(lastPenWidth_);
}

void TppLine::PaintDesignControl(TCanvas* aCanvas) {
  if (!aCanvas) return;
  // At least one pixel, so a weight of 0 still shows in the designer.
  const Integer thickness = std::max<Integer>(1, PenWidthForWeight(weight_));
  aCanvas->SetPen(Pen());
  // Thickness comes from repeating one-pixel strokes side by side, so the canvas pen itself has to
  // be one pixel wide.
  aCanvas->Pen()->SetWidth(1);
  aCanvas->Brush()->SetStyle(bsCross);
  const Integer width = spWidth();
  const Integer height = spHeight();
  const int strokes = style_ == lsDouble ? 2 : 1;
  for (int stroke = 0; stroke < strokes; ++stroke) {
    // The gap of a double line equals its thickness: with thickness 2 the strokes cover rows 0 and
    // 1, then 4 and 5, counted inward from the edge.
    const Integer offset = stroke * 2 * thickness;
    for (Integer i = 0; i < thickness; ++i) {
      const Integer d = offset + i;
      switch (position_) {
        case lpTop:
          aCanvas->MoveTo(0, d);
          aCanvas->LineTo(width, d);
          break;
        case lpBottom:
          aCanvas->MoveTo(0, height - 1 - d);
          aCanvas->LineTo(width, height - 1 - d);
          break;
        case lpLeft:
          aCanvas->MoveTo(d, 0);
          aCanvas->LineTo(d, height);
          break;
        case lpRight:
          aCanvas->MoveTo(width - 1 - d, 0);
          aCanvas->LineTo(width - 1 - d, height);
          break;
      }
    }
  }
}

void TppLine::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* line = dynamic_cast<TppDrawLine*>(aDrawCommand);
  if (!line) return;
  line->SetLineStyle(style_);
  line->SetLinePosition(position_);
  line->SetBoundsRect(PrintRect());
  line->SetPen(Pen());
  // The weight goes over in points, free of the rounding to screen pixels.
  line->SetWeight(weight_);
}

void TppLine::ConvertFromVersion(Integer aVersion) {
  inherited::ConvertFromVersion(aVersion);
  // Older layouts kept only the pen width.
  if (aVersion < 3000) {
    lastPenWidth_ = Pen()->Width();
    weight_ = WeightForPenWidth(lastPenWidth_);
  }
}

String TppLine::GetDefaultPropHint() { return ppLoadStr(117); }

void TppLine::GetDefaultPropList(TStrings* aList) {
  if (!aList) return;
  aList->Clear();
  for (int id : {182, 325, 181, 327}) aList->Add(ppLoadStr(id));
}

void TppLine::Publish(TPublisher<TppLine>& p) {
  p.Property("Pen", &TppLine::Pen, [](TppLine& l, TPen* v) { l.SetPen(v); });
  p.Property("Position", &TppLine::Position, &TppLine::SetPosition).Default(lpTop);
  p.Property("Style", &TppLine::Style, &TppLine::SetStyle).Default(lsSingle);
  // Always stored: a weight of 0 is a hairline, not "unset".
  p.Property("Weight", &TppLine::Weight, &TppLine::SetWeight);
  PublishParentSwitches(p);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

void TraTppLineRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : {"Position", "Style"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppLineRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Position")) EnumPropToRec("Position", "TppLinePositionType", false, rec);
  else if (SameText(name, "Style")) EnumPropToRec("Style", "TppLineStyleType", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTppLineRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* line = dynamic_cast<TppLine*>(object);
  if (!line || !value) return inherited::GetPropValue(object, name, value);
  // Writes a single byte, so the caller's buffer is read back as a byte-sized ordinal.
  if (SameText(name, "Position")) *static_cast<Byte*>(value) = static_cast<Byte>(line->Position());
  else if (SameText(name, "Style")) *static_cast<Byte*>(value) = static_cast<Byte>(line->Style());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppLineRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* line = dynamic_cast<TppLine*>(object);
  if (!line || !value) return inherited::SetPropValue(object, name, value);
  const Byte ordinal = *static_cast<const Byte*>(value);
  if (SameText(name, "Position")) {
    // Byte is unsigned, so checking the upper end is enough; an ordinal out of range is refused
    // and the line stays as it was.
    if (ordinal > lpRight) return false;
    line->SetPosition(static_cast<TppLinePositionType>(ordinal));
  } else if (SameText(name, "Style")) {
    if (ordinal > lsDouble) return false;
    line->SetStyle(static_cast<TppLineStyleType>(ordinal));
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

void RegisterLineRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppLineRTTI>());
}
