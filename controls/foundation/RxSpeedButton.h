// The library's speed button: a graphic button with up, disabled, down, exclusive and (flat,
// without the pointer over it) inactive looks, radio groups, auto-repeat while held, a drop-down
// popup menu with its mark, hot tracking while the program is active, and painting through an
// off-screen bitmap that may copy the parent's background. Glyph and caption are drawn by the
// glyph object (RxButtonGlyph.h).
//
// The speed button paints through an off-screen bitmap; transparent, it first copies what its
// canvas already holds, which for a graphic control is what the parent and the siblings before it
// painted there. Its drop-down menu's Popup returns once the menu closed, so the press that opened
// it ends there and a press waiting in the queue over the button (the one that closed the menu) is
// taken out.
#pragma once

#include <memory>

#include "controls/foundation/RxButtonGlyph.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Timer.h"
#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TRxDropDownMenuPos, dmpBottom, dmpRight)

class TRxSpeedButton : public TGraphicControl {
  KOVAR_CLASS(TRxSpeedButton, TGraphicControl)

  explicit TRxSpeedButton(TComponent* AOwner);
  ~TRxSpeedButton() override;

  TAlignment Alignment() const { return glyph_->Alignment(); }
  void SetAlignment(TAlignment Value);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool Value);
  bool AllowTimer() const { return allowTimer_; }
  void SetAllowTimer(bool Value);
  Integer GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Integer Value);
  bool Down() const { return down_; }
  void SetDown(bool Value);
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* Value);
  TRxDropDownMenuPos MenuPosition() const { return menuPosition_; }
  void SetMenuPosition(TRxDropDownMenuPos Value) { menuPosition_ = Value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return glyph_->Glyph(); }
  void SetGlyph(TBitmap* Value);
  bool GrayedInactive() const { return grayedInactive_; }
  void SetGrayedInactive(bool Value);
  Word InitPause() const { return initPause_; }
  void SetInitPause(Word Value) { initPause_ = Value; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  // -1 centres; a value below -1 is ignored.
  Integer Margin() const { return margin_; }
  void SetMargin(Integer Value);
  bool MarkDropDown() const { return markDropDown_; }
  void SetMarkDropDown(bool Value);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  // 1 to 5; more is stored as 5.
  Integer NumGlyphs() const { return glyph_->NumGlyphs(); }
  void SetNumGlyphs(Integer Value);
  Word RepeatInterval() const { return repeatInterval_; }
  void SetRepeatInterval(Word Value) { repeatInterval_ = Value; }
  Integer Spacing() const { return spacing_; }
  void SetSpacing(Integer Value);
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool WordWrap() const { return glyph_->WordWrap(); }
  void SetWordWrap(bool Value);

  TRxButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }
  TRxButtonGlyph* ButtonGlyph() const { return glyph_.get(); }
  // Gives the parent form the button's ModalResult, then clicks.
  void Click() override;
  // Opens the drop-down menu at a client point: false without a menu, or (not Manual) when
  // the menu does not pop up by itself.
  bool CheckMenuDropDown(TPoint Pos, bool Manual);
  // Where the drop-down menu opens, in client coordinates.
  TPoint GetDropDownMenuPos() const;
  // Sets MouseInControl from the pointer and the program's activation.
  void UpdateTracking();
  void Loaded() override;

  static void Publish(TPublisher<TRxSpeedButton>& p);

 protected:
  void Paint() override;
  // Besides the control's: a grouped button is down as the action is checked, and an empty
  // glyph takes the action's image from its action list.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  // Draws glyph, caption and mark through the glyph object.
  virtual TRect PaintGlyph(TCanvas* Canvas, const TRect& Client, bool PopupMark, TRxButtonState State);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  virtual void MouseEnter();
  virtual void MouseLeave();

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_BUTTONPRESSED, CMButtonPressed)
    KOVAR_MESSAGE(CM_MOUSEENTER, CMMouseEnter)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeave)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChanged)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
    KOVAR_MESSAGE(CM_SYSCOLORCHANGE, CMSysColorChange)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDblClk)
    KOVAR_MESSAGE(WM_RBUTTONDOWN, WMRButton)
    KOVAR_MESSAGE(WM_RBUTTONUP, WMRButton)
  KOVAR_END_MESSAGE_MAP
  void CMButtonPressed(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMRButton(TMessage& Message);

 private:
  void UpdateExclusive();
  void DoMouseUp(TMouseButton Button, Integer X, Integer Y);
  void RepeatTick(TObject* Sender);
  // Makes the glyph of the current look ready.
  void PrepareGlyph();

  std::unique_ptr<TRxButtonGlyph> glyph_;
  std::unique_ptr<TBitmap> drawImage_;
  std::unique_ptr<TTimer> repeatTimer_;
  TRxButtonState state_ = rbsUp;
  bool mouseInControl_ = false, dragging_ = false, menuTracking_ = false;
  bool allowAllUp_ = false, allowTimer_ = false, down_ = false, flat_ = false, grayedInactive_ = true;
  bool markDropDown_ = true, transparent_ = false;
  Integer groupIndex_ = 0, margin_ = -1, spacing_ = 1;
  TPopupMenu* dropDownMenu_ = nullptr;
  TRxDropDownMenuPos menuPosition_ = dmpBottom;
  Word initPause_ = 500, repeatInterval_ = 100;
  TButtonLayout layout_ = blGlyphTop;
  TModalResult modalResult_ = mrNone;
  TButtonStyle style_ = bsAutoDetect;
};

// Draws a button's bevels (the eight cases of down or up, new or old style, flat or not) and
// answers the face inside them.
TRect DrawButtonFrame(TCanvas* Canvas, const TRect& Client, bool IsDown, TButtonStyle Style, bool Flat);
