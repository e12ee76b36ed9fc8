// TppRuler: the designer's measuring strip. One runs above the workspace, one beside each
// band; it draws a scale in the unit the user chose, follows the workspace's horizontal scroll
// and marks the mouse or a dragged component's edges with one or two XOR guide lines. Its
// context menu switches the unit and hides the rulers.
//
// The report designer (`report/designer/`, library `report_designer`) is built up from its small
// parts. `TppRuler` (`report/designer/window/Ruler.h`) is a graphic control that paints its scale on its
// parent's window image at every paint and draws its guides outside the paint with the canvas's
// `pmNot` pen on what the parent shows at that moment, so a repaint (which forgets the guides) and
// a guide move never work on stale pixels; the printer-pixel scale asks `OnGetPrinter` for any
// `IppDeviceResolution`. `TppWorkspace` (`report/designer/window/Workspace.h`) is a panel that adds the
// grid's one-pixel dots band by band over its background and shading. `TppDocHistory`
// (`report/designer/window/DocHistory.h`) keeps the recent layouts in the settings storage
// (`TppIniStoragePlugIn`); the menu items it makes belong to the designer window, and a private
// component of the history takes their free notices, so a menu item freed by its owner is never
// touched again. An entry's items are joined by "," as stored lists have always been, but an item
// holding a "," (or starting with a quote) is written quoted, so such a layout name reads back
// whole; unquoted values read as before. `TppButtonGlyph` (`report/designer/pictures/ButtonGlyph.h`) cuts
// each state's image from the strip once and keeps it in a `TppGlyphList`, an image list of the
// platform whose slots are handed out and taken back; the lists of each size are shared through one
// `TppGlyphCache` that lives while any glyph holds a slot. The disabled looks are made with the
// same ternary raster operations the platform's canvas runs in software, from monochrome maps
// worked out pixel by pixel.
//
// `Ruler.h`: `TppRuler`, the measuring strips with their XOR guides and unit menu.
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
  void MoveGuides(Integer a, Integer b);
  void HideGuides();
  // (-1, -1) while the guide is not shown.
  TPoint Guide1() const { return guide1_; }
  TPoint Guide2() const { return guide2_; }

  // The unit menu (owned).
  TPopupMenu* Menu() const { return menu_; }

  // Asks for the printer whose resolution labels the printer-pixel scale.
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
