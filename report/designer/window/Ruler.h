// TppRuler: the designer's measuring strip. One runs above the workspace, one beside each band; it
// draws a scale in the unit the user chose, follows the workspace's horizontal scroll and marks the
// mouse or a dragged component's edges with one or two XOR guide lines. Its context menu switches
// the unit and hides the rulers.
#pragma once

#include "platform/gui/Menus.h"
#include "platform/gui/WinControl.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportTypes.h"

KOVAR_ENUM_TYPE(TppRulerOrientationType, roHorizontal, roVertical)

class TppRuler : public TGraphicControl {
  KOVAR_CLASS(TppRuler, TGraphicControl)

  explicit TppRuler(TComponent* AOwner);
  ~TppRuler() override;

  Byte BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(Byte value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  // Two guides (both edges of a component) instead of one at the mouse.
  bool DualGuides() const { return dualGuides_; }
  void SetDualGuides(bool value);
  TppRulerOrientationType Orientation() const { return orientation_; }
  void SetOrientation(TppRulerOrientationType value);
  TppLanguageType Language() const { return language_; }
  // Captions of the menu items come from the message texts their tags name.
  void SetLanguage(TppLanguageType value);

  TppUnitType Units() const { return units_; }
  // The user's choice: applies the unit, then tells OnSetUnits.
  void SetUnits(TppUnitType value);
  // Brings the ruler to a unit chosen elsewhere, without an event.
  void ApplyUnits(TppUnitType value);

  // The scale of the unit in force.
  double PixelsPerTick() const { return pixelsPerTick_; }
  Integer TicksPerLabel() const { return ticksPerLabel_; }
  float UnitsPerTick() const { return unitsPerTick_; }
  bool HalfTicks() const { return halfTicks_; }

  // How far the workspace is scrolled along the ruler; never negative.
  Integer ScrollOffset() const { return scrollOffset_; }
  void ResetScroll();
  void ScrollBy(Integer delta);

  // Guide 1 to a, and with dual guides guide 2 to b: the old lines are XORed away first.
  // The scale is painted on the parent's window image at every paint, the guides outside the paint
  // with the canvas's `pmNot` pen on what the parent shows at that moment, so a repaint (which
  // forgets the guides) and a guide move never work on stale pixels.
  void MoveGuides(Integer a, Integer b);
  void HideGuides();
  // (-1, -1) while the guide is not shown.
  TPoint Guide1() const { return guide1_; }
  TPoint Guide2() const { return guide2_; }

  // The unit menu (owned).
  TPopupMenu* Menu() const { return menu_; }

  // Asks for the printer whose resolution labels the printer-pixel scale.
  // The printer-pixel scale asks it for any `IppDeviceResolution`.
  TppGetPrinterEvent OnGetPrinter;
  TNotifyEvent OnHide;
  TNotifyEvent OnPaint;
  TNotifyEvent OnSetUnits;

  static void Publish(TPublisher<TppRuler>& p);

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

 private:
  void ComputeGeometry();
  void PaintScale();
  void DrawLabel(Integer position, double value, Integer textWidth, Integer textHeight);
  void DrawGuide(TPoint position);
  TPoint GuidePosition(Integer a) const;
  Integer PrinterPixelsPerInch();
  void BuildMenu();
  void MenuPopup(TObject* Sender);
  void UnitItemClick(TObject* Sender);
  void HideItemClick(TObject* Sender);

  Byte borderStyle_ = 1;
  bool ctl3D_ = true;
  bool dualGuides_ = false;
  // The strip the ticks stand in, worked out at each paint.
  TRect scale_;
  TPoint guide1_{-1, -1};
  TPoint guide2_{-1, -1};
  Integer horizontalGuideLength_ = 0;
  Integer verticalGuideLength_ = 0;
  bool halfTicks_ = true;
  TppLanguageType language_ = lgDefault;
  // From the control's edge across to the strip.
  Integer bandOffset_ = 0;
  TPopupMenu* menu_ = nullptr;
  TppRulerOrientationType orientation_ = roHorizontal;
  double pixelsPerTick_ = 0;
  Integer scrollOffset_ = 0;
  Integer ticksPerLabel_ = 8;
  float unitsPerTick_ = 0.125f;
  TppUnitType units_ = utInches;
};
