// TppShape: a rectangle, square, rounded rectangle or square, ellipse or circle drawn with
// its pen and brush inside its rectangle. Square figures are centred in the rectangle; a
// clear brush makes the shape transparent.
#pragma once

#include "platform/gui/Shapes.h"
#include "report/engine/Graphics.h"

class TppShape : public TppCustomGraphic {
  KOVAR_CLASS(TppShape, TppCustomGraphic)
  using OwnerType = TComponent;

  explicit TppShape(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;

  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType value);

  // The figure's rectangle and corner radii in screen pixels, the pen drawn inside it.
  struct TShapeRect {
    Integer X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Integer XR = 0, YR = 0;
  };
  TShapeRect GetShapeRect();

  void GraphicChanged() override;
  void PaintDesignControl(TCanvas* aCanvas) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  String GetDefaultPropHint() override;
  void GetDefaultPropList(TStrings* aList) override;

  static void Publish(TPublisher<TppShape>& p);

 private:
  TShapeType shape_ = stRectangle;
};

// Describes TppShape to scripts: Shape.
class TraTppShapeRTTI : public TraTppCustomGraphicRTTI {
  KOVAR_CLASS(TraTppShapeRTTI, TraTppCustomGraphicRTTI)

  TraTppShapeRTTI() = default;

  TClass RefClass() const override { return TppShape::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
