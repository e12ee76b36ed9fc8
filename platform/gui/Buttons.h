// TSpeedButton, a windowless button drawn by us, and TBitBtn, a push button with a glyph. The speed
// button is grouped, sticky with Down, flat, with a glyph of up to four images; the bitmap button
// has standard kinds (OK, Cancel, Help …) that set its caption, modal result, default or cancel
// role and a glyph drawn in code. Both lay out glyph and caption by Layout, Margin and Spacing.
#pragma once

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/ButtonGlyph.h"

KOVAR_ENUM_TYPE(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
KOVAR_ENUM_TYPE(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort,
                bkRetry, bkIgnore, bkAll)

class TSpeedButton : public detail::TGlyphButton<TGraphicControl> {
  KOVAR_CLASS(TSpeedButton, TGraphicControl)

  explicit TSpeedButton(TComponent* AOwner);
  Integer GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Integer value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  bool Down() const { return down_; }
  // Only buttons of a group stay down; a group's other buttons come up.
  void SetDown(bool value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  TButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseIn_; }
  void Click() override;

  static void Publish(TPublisher<TSpeedButton>& p);

 protected:
  void Paint() override;
  void FaceChanged() override { Invalidate(); }
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_BUTTONPRESSED, CMButtonPressed)
    KOVAR_MESSAGE(CM_MOUSEENTER, CMMouseEnter)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeave)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
  KOVAR_END_MESSAGE_MAP
  void CMButtonPressed(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

 private:
  void UpdateExclusive();
  Integer groupIndex_ = 0;
  bool allowAllUp_ = false;
  bool down_ = false;
  bool flat_ = false;
  TButtonState state_ = bsUp;
  bool dragging_ = false;
  bool mouseIn_ = false;
};

class QPainter;
class QRect;

class TBitBtn : public detail::TGlyphButton<TButton> {
  KOVAR_CLASS(TBitBtn, TButton)

  explicit TBitBtn(TComponent* AOwner);
  // A kind other than bkCustom reads as bkCustom once the default or cancel role, the modal
  // result or the glyph no longer match it.
  TBitBtnKind Kind() const;
  // Sets the kind's caption (kept when a stream already gave one), modal result, default
  // and cancel roles, and its glyph strip (normal and disabled images).
  void SetKind(TBitBtnKind value);
  void Click() override;
  // Paints the glyph and caption inside Bounds (called by the button's widget).
  void PaintFace(QPainter* Painter, const QRect& Bounds, bool Pressed);

  static void Publish(TPublisher<TBitBtn>& p);

 protected:
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void FaceChanged() override;
  // A glyph given to the button makes it a custom one.
  void GlyphChanged() override;

 private:
  bool IsCustomCaption() const;
  bool IsCustomGlyph() const { return Kind() == bkCustom; }
  mutable TBitBtnKind kind_ = bkCustom;
  bool modifiedGlyph_ = false;
  bool settingKind_ = false;
};

// The strip of a kind's glyph: its normal and disabled images, 18 by 18 each, on olive (the
// strip's transparent colour). Empty for bkCustom.
void DrawKindGlyph(TBitBtnKind Kind, TBitmap* Strip);
