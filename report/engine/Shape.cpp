/*
 * Draws a geometric shape in the designer and turns it into a draw command for printing. Both
 * paths take their geometry from GetShapeRect, which works in screen pixels relative to the
 * component's corner, so the two agree on pen inset, centring and corner rounding.
 * PaintDesignControl uses those pixels directly, while PropertiesToDrawCommand converts them to
 * thousandths of a millimetre and adds the print position. The script description at the end
 * exposes the shape type as a one-byte ordinal.
 */
#include "report/engine/Shape.h"

#include "platform/gui/Canvas.h"
#include "platform/runtime/StringList.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ResourceManager.h"

// The command class set here is what PropertiesToDrawCommand casts to; with a different class it
// would fill in no more than the inherited part.
TppShape::TppShape(TComponent* AOwner) : TppCustomGraphic(AOwner) {
  SetDrawCommandClass(TppDrawShape::StaticClass());
  SetDefaultProp("Shape", etValueList);
}

void TppShape::SetShape(TShapeType value) {
  if (shape_ == value) return;
  shape_ = value;
  GraphicChanged();
}

// Transparency follows the brush: a clear brush makes the component transparent, and any other
// style makes it opaque again, overriding a value set before.
void TppShape::GraphicChanged() {
  inherited::GraphicChanged();
  SetTransparent(Brush()->Style() == bsClear);
}

// When printing, the size comes from the print rectangle, converted to pixels so that the pen
// width can be subtracted in the same unit. Example: a 100 by 60 circle with a pen of 3 has half 1
// and side 60; X runs from 1 + 20 = 21 to 99 - 20 = 79 and Y from 1 to 59, a centred 58 by 58
// square, with XR and YR 15.
TppShape::TShapeRect TppShape::GetShapeRect() {
  Integer width = spWidth();
  Integer height = spHeight();
  if (IsPrinting()) {
    const TRect& r = PrintRect();
    width = ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, static_cast<Single>(r.Right - r.Left));
    height = ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, static_cast<Single>(r.Bottom - r.Top));
  }
  // The pen is drawn inside the rectangle: an odd width loses the same whole pixels on
  // every side.
  const Integer half = Pen()->Width() / 2;
  TShapeRect s;
  s.X1 = half;
  s.Y1 = half;
  s.X2 = width - half;
  s.Y2 = height - half;
  // Taken from the full size, before the pen inset, because the inset is already in the edges that
  // dx and dy move.
  const Integer side = std::min(width, height);
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    const Integer dx = (width - side) / 2;
    const Integer dy = (height - side) / 2;
    s.X1 += dx;
    s.X2 -= dx;
    s.Y1 += dy;
    s.Y2 -= dy;
  }
  s.XR = side / 4;
  s.YR = side / 4;
  return s;
}

void TppShape::PaintDesignControl(TCanvas* aCanvas) {
  if (!aCanvas) return;
  aCanvas->SetPen(Pen());
  aCanvas->SetBrush(Brush());
  const TShapeRect s = GetShapeRect();
  switch (shape_) {
    case stRectangle:
    case stSquare:
      aCanvas->Rectangle(s.X1, s.Y1, s.X2, s.Y2);
      break;
    case stRoundRect:
    case stRoundSquare:
      aCanvas->RoundRect(s.X1, s.Y1, s.X2, s.Y2, s.XR, s.YR);
      break;
    case stEllipse:
    case stCircle:
      aCanvas->Ellipse(s.X1, s.Y1, s.X2, s.Y2);
      break;
  }
}

void TppShape::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* shape = dynamic_cast<TppDrawShape*>(aDrawCommand);
  if (!shape) return;
  const TShapeRect s = GetShapeRect();
  auto mmX = [](Integer pixels) { return ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(pixels)); };
  auto mmY = [](Integer pixels) { return ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(pixels)); };
  const TRect& r = PrintRect();
  shape->SetLeft(r.Left + mmX(s.X1));
  shape->SetTop(r.Top + mmY(s.Y1));
  // Both edges are converted and then subtracted, so left plus width lands exactly on the
  // converted right edge; converting the pixel width by itself could round differently.
  shape->SetWidth(mmX(s.X2) - mmX(s.X1));
  shape->SetHeight(mmY(s.Y2) - mmY(s.Y1));
  shape->SetXCornerRound(mmX(s.XR));
  shape->SetYCornerRound(mmY(s.YR));
  shape->SetBrush(Brush());
  shape->SetPen(Pen());
  // The rectangle is already square.
  TShapeType type = shape_;
  if (type == stSquare) type = stRectangle;
  else if (type == stRoundSquare) type = stRoundRect;
  else if (type == stCircle) type = stEllipse;
  shape->SetShapeType(type);
}

String TppShape::GetDefaultPropHint() { return ppLoadStr(118); }

void TppShape::GetDefaultPropList(TStrings* aList) {
  if (!aList) return;
  aList->Clear();
  // Six strings, 318 to 323, as many as there are shape types in PaintDesignControl.
  for (Integer id = 318; id <= 323; ++id) aList->Add(ppLoadStr(id));
}

void TppShape::Publish(TPublisher<TppShape>& p) {
  p.Property("Brush", &TppShape::Brush, [](TppShape& s, TBrush* v) { s.SetBrush(v); });
  p.Property("Pen", &TppShape::Pen, [](TppShape& s, TPen* v) { s.SetPen(v); });
  p.Property("Shape", &TppShape::Shape, &TppShape::SetShape).Default(stRectangle);
  PublishParentSwitches(p);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

void TraTppShapeRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (list && list->IndexOf("Shape") < 0) list->AddProp("Shape");
}

bool TraTppShapeRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "Shape")) return inherited::GetPropRec(aClass, name, rec);
  EnumPropToRec("Shape", "TShapeType", false, rec);
  return true;
}

bool TraTppShapeRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* shape = dynamic_cast<TppShape*>(object);
  if (!shape || !value || !SameText(name, "Shape")) return inherited::GetPropValue(object, name, value);
  *static_cast<Byte*>(value) = static_cast<Byte>(shape->Shape());
  return true;
}

bool TraTppShapeRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* shape = dynamic_cast<TppShape*>(object);
  if (!shape || !value || !SameText(name, "Shape")) return inherited::SetPropValue(object, name, value);
  const Byte ordinal = *static_cast<const Byte*>(value);
  // Checked before the cast, so an ordinal above stCircle answers false and leaves the shape
  // unchanged.
  if (ordinal > stCircle) return false;
  shape->SetShape(static_cast<TShapeType>(ordinal));
  return true;
}

void RegisterShapeRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppShapeRTTI>());
}
