// What the designer shows of a report: a panel per band, a graphic control per component
// (painted by its component) and the selection object that marks a selected component with
// the XOR rectangle while it is dragged, the four corner marks in a multiple selection or the
// workspace's shared sizing handles when it is the only selection.
#pragma once

#include "platform/gui/Panel.h"
#include "platform/gui/WinControl.h"

class TppBoundsRect;
class TppSelectionHandles;
class TppSizingHandles;
class TppComponent;

using TppDesignPaintEvent = TMethodRef<void(TObject* Sender)>;
using TppDesignControlPaintEvent = TMethodRef<void(TCanvas* aCanvas)>;

// Sizing locks of a design control's option bits: the component's width or height follows
// its parent, so the designer does not size it on that axis.
constexpr Byte ppdcLockWidth = 1 | 4;
constexpr Byte ppdcLockHeight = 2 | 8;

// The height of a band's divider panel: the designer's band layout, its vertical snapping and
// the workspace grid all count bands this far apart.
constexpr Integer ppDesignBandDividerHeight = 16;

class TppDesignBand : public TPanel {
  KOVAR_CLASS(TppDesignBand, TPanel)
  using OwnerType = TComponent;

  // 16 high at the left, sizing cursors north-south, caption on the left, no frame, Arial 8.
  explicit TppDesignBand(TComponent* AOwner);

  // Called with the panel after its own painting.
  TppDesignPaintEvent OnPaint;

 protected:
  void Paint() override;
};

class TppDesignControl : public TGraphicControl {
  KOVAR_CLASS(TppDesignControl, TGraphicControl)
  using OwnerType = TComponent;

  explicit TppDesignControl(TComponent* AOwner);
  ~TppDesignControl() override;

  // The component shown; forgotten when it is freed.
  TComponent* Component() const { return component_; }
  void SetComponent(TComponent* aComponent);
  // Paints the whole control; the control paints nothing of its own.
  TppDesignControlPaintEvent OnPaint;
  Byte Options() const { return options_; }
  void SetOptions(Byte value) { options_ = value; }
  // Where the last mouse button went down, for the designer to start dragging from.
  TPoint MouseDownPoint() const { return mouseDownPoint_; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* component_ = nullptr;
  Byte options_ = 0;
  TPoint mouseDownPoint_{0, 0};
};

class TppSelectionObject : public TComponent {
  KOVAR_CLASS(TppSelectionObject, TComponent)
  using OwnerType = TComponent;

  // The bounds rectangle and the four marks belong to AOwner, as the designer's other shapes.
  explicit TppSelectionObject(TComponent* AOwner);
  ~TppSelectionObject() override;

  bool Enabled() const { return enabled_; }
  // Only while enabled does the selection object move its component and follow its control.
  void SetEnabled(bool value) { enabled_ = value; }
  TWinControl* Workspace() const { return workspace_; }
  // The window the rectangle and the marks are drawn in.
  void SetWorkspace(TWinControl* aWorkspace);
  TppComponent* Component() const { return component_; }
  TControl* DesignControl() const { return designControl_; }
  // The component and its design control; the rectangle goes over the control at the
  // component's size.
  void SetComponent(TppComponent* aComponent);
  TppSizingHandles* SizingHandles() const { return sizingHandles_; }
  // The workspace's shared handles while this is the only selection; nil gives the four
  // marks back.
  void SetSizingHandles(TppSizingHandles* aHandles);
  TppBoundsRect* BoundsRect() const { return boundsRect_; }
  TppSelectionHandles* SelectionHandles() const { return selectionHandles_; }

  void ShowHandles(bool aShow);
  void ShowBoundsRect(bool aShow);
  // The component takes the rectangle's place and size.
  void ApplyBounds();
  // The rectangle goes back over the design control after the component moved otherwise.
  void UpdateBounds();
  // The design control's option bits, 0 without one.
  Byte GetControlOptions() const;

  void SetOnDragOver(const TDragOverEvent& aHandler);
  void SetOnEndDrag(const TEndDragEvent& aHandler);
  void SetOnMouseUp(const TMouseEvent& aHandler);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // White on a black or navy control, else black.
  void SetHandleColor();
  TRect Bounds() const;

  bool enabled_ = true;
  TppBoundsRect* boundsRect_ = nullptr;
  TppSelectionHandles* selectionHandles_ = nullptr;
  TppSizingHandles* sizingHandles_ = nullptr;
  TWinControl* workspace_ = nullptr;
  TppComponent* component_ = nullptr;
  TControl* designControl_ = nullptr;
};
