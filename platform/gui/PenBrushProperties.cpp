// The published properties of pens and brushes: colour, width and style, with the styles
// written by name as stored forms have them.
#include "platform/gui/GraphicsObjects.h"

#include <algorithm>

#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/Strings.h"

namespace {

// A name's position is its stored number, and Publish casts that number to the enum, so both
// tables must follow the order of their enums. Here psDot is 2.
const char* const kPenStyles[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"};
const char* const kBrushStyles[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                    "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};

// Finds the name without regard to case and returns its index; an unknown name returns false and
// leaves value as it was.
template <size_t N>
bool IdentToValue(const char* const (&names)[N], const String& ident, Int64& value) {
  for (size_t i = 0; i < N; ++i)
    if (SameText(ident, names[i])) {
      value = static_cast<Int64>(i);
      return true;
    }
  return false;
}

template <size_t N>
bool ValueToIdent(const char* const (&names)[N], Int64 value, String& ident) {
  // The check comes before the array access, so a negative or too large number returns false and
  // leaves ident alone.
  if (value < 0 || value >= static_cast<Int64>(N)) return false;
  ident = names[value];
  return true;
}

const TTypeInfo* TypeInfoPenStyle() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // and callers must not free it.
  static const TTypeInfo info = MakeIntegerType(
      "TPenStyle", [](const String& i, Int64& v) { return IdentToValue(kPenStyles, i, v); },
      [](Int64 v, String& i) { return ValueToIdent(kPenStyles, v, i); });
  return &info;
}

const TTypeInfo* TypeInfoBrushStyle() {
  static const TTypeInfo info = MakeIntegerType(
      "TBrushStyle", [](const String& i, Int64& v) { return IdentToValue(kBrushStyles, i, v); },
      [](Int64 v, String& i) { return ValueToIdent(kBrushStyles, v, i); });
  return &info;
}

}  // namespace

void TPen::Publish(TPublisher<TPen>& p) {
  p.Property("Color", &TPen::Color, &TPen::SetColor).Type(TypeInfoColor()).Default(clBlack);
  p.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
  // The style travels as an Integer to match the integer type that carries the names. The clamp
  // keeps the cast within the enum: 9 becomes psInsideFrame and -1 becomes psSolid.
  p.Property("Style", [](TPen& pen) { return static_cast<Integer>(pen.Style()); },
             [](TPen& pen, Integer v) { pen.SetStyle(static_cast<TPenStyle>(std::clamp<Integer>(v, psSolid, psInsideFrame))); })
      .Type(TypeInfoPenStyle())
      .Default(psSolid);
}

void TBrush::Publish(TPublisher<TBrush>& p) {
  p.Property("Color", &TBrush::Color, &TBrush::SetColor).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Style", [](TBrush& brush) { return static_cast<Integer>(brush.Style()); },
             [](TBrush& brush, Integer v) {
               // Numbers outside the brush styles go to the nearest end, so 9 is stored as
               // bsDiagCross.
               brush.SetStyle(static_cast<TBrushStyle>(std::clamp<Integer>(v, bsSolid, bsDiagCross)));
             })
      .Type(TypeInfoBrushStyle())
      .Default(bsSolid);
}
