// TCustomPanel and TPanel: a container with bevels, a border and a centred caption.
#pragma once

#include "platform/gui/Edit.h"
#include "platform/gui/WinControl.h"

// bvNone takes no room, while bvSpace takes the bevel's width without drawing lines.
KOVAR_ENUM_TYPE(TPanelBevel, bvNone, bvLowered, bvRaised, bvSpace)

class TCustomPanel : public TCustomControl {
  KOVAR_CLASS(TCustomPanel, TCustomControl)

  explicit TCustomPanel(TComponent* AOwner);
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel value);
  Integer BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(Integer value);
  Integer BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(Integer value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool value) { fullRepaint_ = value; }

  static void Publish(TPublisher<TCustomPanel>& p);

 protected:
  void Paint() override;
  // Takes FrameWidth off each side of Rect before the base class aligns the children.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // The width of all the frames together.
  Integer FrameWidth() const;

 private:
  TPanelBevel bevelInner_ = bvNone;
  // With the other initial values this makes FrameWidth 1. Publish names the same values as
  // defaults, so change both together.
  TPanelBevel bevelOuter_ = bvRaised;
  // Shared by both bevels and kept at 1 or more by its setter.
  Integer bevelWidth_ = 1;
  // The strip between the outer and inner bevels, filled with the panel's own colour.
  Integer borderWidth_ = 0;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
  bool fullRepaint_ = true;
};

// Adds no fields or drawing of its own, so changes to TCustomPanel show here too.
class TPanel : public TCustomPanel {
  KOVAR_CLASS(TPanel, TCustomPanel)
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};
