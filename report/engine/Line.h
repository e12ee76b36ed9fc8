// TppLine: a single or double rule along one edge of its rectangle. Its thickness is a
// weight in points; the pen width follows it in screen pixels, and a pen width set directly
// becomes the weight.
#pragma once

#include "report/engine/Graphics.h"

class TppLine : public TppCustomGraphic {
  KOVAR_CLASS(TppLine, TppCustomGraphic)
  using OwnerType = TComponent;

  explicit TppLine(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void StyleSingleClick(TObject* Sender);
  void StyleDoubleClick(TObject* Sender);

  TppLinePositionType Position() const { return position_; }
  void SetPosition(TppLinePositionType value);
  TppLineStyleType Style() const { return style_; }
  void SetStyle(TppLineStyleType value);
  Single Weight() const { return weight_; }
  // Also sets the pen width: the weight in screen pixels, rounded.
  void SetWeight(Single value);
  // The pen width the weight was last taken from or given to.
  Integer LastPenWidth() const { return lastPenWidth_; }
  // Painted straight onto the design surface when white (it would vanish on the buffer).
  bool PaintBuffered() override { return Pen()->Color() != clWhite; }

  void GraphicChanged() override;
  void PaintDesignControl(TCanvas* aCanvas) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  void ConvertFromVersion(Integer aVersion) override;
  bool HasColor() override { return false; }
  String GetDefaultPropHint() override;
  void GetDefaultPropList(TStrings* aList) override;

  static void Publish(TPublisher<TppLine>& p);

 private:
  TppLinePositionType position_ = lpTop;
  TppLineStyleType style_ = lsSingle;
  Single weight_ = 0.75f;
  Integer lastPenWidth_ = 0;
  bool applyingWeight_ = false;
};

// Describes TppLine to scripts: Position and Style.
class TraTppLineRTTI : public TraTppCustomGraphicRTTI {
  KOVAR_CLASS(TraTppLineRTTI, TraTppCustomGraphicRTTI)

  TraTppLineRTTI() = default;

  TClass RefClass() const override { return TppLine::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
