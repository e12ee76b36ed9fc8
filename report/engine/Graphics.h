// TppCustomGraphic: the base of the components that draw with a pen and a brush and no text
// (shapes and lines). A change of either tool repaints the design control and resets the
// report. The pen colour is what the designer shows as the component's fore colour.
//
// The graphic type registry: the picture type names a data image may read ("Bitmap",
// "MetaFile", "Icon", "GIF", "JPEG") with the graphic class that loads each.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Graphic.h"
#include "report/engine/CustomComponent.h"

class TCanvas;

class TppCustomGraphic : public TppCustomComponent {
  KOVAR_CLASS(TppCustomGraphic, TppCustomComponent)

  explicit TppCustomGraphic(TComponent* AOwner);
  ~TppCustomGraphic() override;

  TBrush* Brush() const { return brush_.get(); }
  TPen* Pen() const { return pen_.get(); }
  // Each copies the value, then GraphicChanged.
  virtual void SetBrush(TBrush* value);
  virtual void SetPen(TPen* value);
  // Unless reading or loading: the design control, the designer and the report hear of it.
  virtual void GraphicChanged();
  // Paints the component at (0, 0) of the canvas as the designer shows it.
  void PaintDesignControl(TCanvas* aCanvas) override = 0;

  bool HasFontColor() override { return false; }
  // Fill: the brush (transparent when clear); fore: the pen (transparent when clear).
  void GetFillColor(TColor& aColor, bool& aTransparent) override;
  void GetForeColor(TColor& aColor, bool& aTransparent) override;
  void SetFillColor(TColor aColor, bool aTransparent) override;
  void SetForeColor(TColor aColor, bool aClear) override;
  void SetLineWidth(Single value) override;

 protected:
  void BeforeDestruction() override;

 private:
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
};

// Describes TppCustomGraphic to scripts: Brush and Pen.
class TraTppCustomGraphicRTTI : public TraTppComponentRTTI {
  KOVAR_CLASS(TraTppCustomGraphicRTTI, TraTppComponentRTTI)

  TraTppCustomGraphicRTTI() = default;

  TClass RefClass() const override { return TppCustomGraphic::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// ---- the graphic type registry ----

struct TppGraphicType {
  String Name;
  TGraphicClass Class = nullptr;
};

// The registered types sorted by name (ignoring case), the list built on the first call.
// "GIF" and "JPEG" are there only when the class registry holds a graphic class named
// "TGIFImage" or "TJPEGImage" at that moment.
std::vector<TppGraphicType> GraphicTypes();
// An existing name (ignoring case) takes the new class; otherwise the pair is added.
void RegisterGraphicType(const String& aName, TGraphicClass aClass);
// The class of a type name, ignoring case; null when the name is not registered.
TGraphicClass GraphicClassOf(const String& aName);
// Drops the list, as the program does when it ends; the next call builds it again.
void FreeGraphicTypes();
