// The library's combo base: its data-aware edit with the drop-down button at the right edge.
// It lays out button and text, paints the button's three faces, and fixes the drop-down
// protocol (DropDown, CloseUp, GetDroppedDown, IsEditStyle, HasCaret) with the keys and mouse
// presses that open and close; its own drop-down only runs OnDropDownDialog. The combo box and
// the other combos descend from it and show a real drop-down.
#pragma once

#include <memory>
#include <optional>

#include "controls/composite/ComboButtonFamily.h"
#include "controls/foundation/DBEdit.h"

class TwwDBCustomCombo;

// The combo's button: the family's paint rules with a sunken edge while pressed, and presses
// that open and close when the combo does not leave that to the click.
class TwwComboDlgButton : public TSpeedButton {
  KOVAR_CLASS(TwwComboDlgButton, TSpeedButton)

  explicit TwwComboDlgButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
  // The panel's owner, or null before the button is placed in one.
  TwwDBCustomCombo* Combo() const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

class TwwDBCustomCombo : public TwwDBCustomEdit, public TComboButtonHost {
  KOVAR_CLASS(TwwDBCustomCombo, TwwDBCustomEdit)

  explicit TwwDBCustomCombo(TComponent* AOwner);
  ~TwwDBCustomCombo() override;

  TwwComboButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TwwComboButtonStyle Value);
  TBitmap* ButtonGlyph() const { return buttonGlyph_.get(); }
  // Copies Value (a bitmap; anything else is refused by the bitmap) and repaints.
  void SetButtonGlyph(TBitmap* Value);
  // 0 is the system width; a negative width counts as 0.
  Integer ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(Integer Value);
  TwwComboButtonEffects* ButtonEffects() const { return buttonEffects_.get(); }
  void SetButtonEffects(TwwButtonEffects* Value) { buttonEffects_->Assign(Value); }
  bool LimitEditRect() const { return limitEditRect_; }
  void SetLimitEditRect(bool Value);
  bool ShowButton() { return GetShowButton(); }
  TwwComboDlgButton* ComboButton() const { return static_cast<TwwComboDlgButton*>(Button()); }

  // Run by the base's drop-down with the combo as sender.
  TNotifyEvent OnDropDownDialog;

  // Places panel and button for the size, border and frame, then the text rectangle.
  void PositionButton();
  // A flat or transparent button has the combo's parent repaint behind it, then repaints.
  void RefreshButtonBackground() { RepaintComboButton(); }

  // The virtual operations, in slot order.
  virtual void RefreshButtonGlyph();
  virtual bool IsButtonGlyphStored() const { return buttonStyle_ == cbsCustom; }
  TBitmap* GetButtonGlyphHandle() override;
  void DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState ButtonState, const TControlState& ControlState,
                  bool& DefaultPaint) override;
  virtual bool IsEditStyle() { return editStyle_ != 1; }
  virtual bool GetDroppedDown() { return droppedDown_; }
  virtual void CloseUp(bool Accept);
  virtual void DropDown();

  bool HasCaret() override { return !(editStyle_ == 1 && !droppedDown_); }
  bool GetShowButton() override;
  void SetShowButton(bool Value) override;
  void SetEditRect() override;
  Integer GetButtonWidth() override;
  Integer GetButtonLeft() override;

  // The family's view of the combo.
  TWinControl* ButtonHostControl() override { return this; }
  TwwButtonEffects* HostButtonEffects() const override { return buttonEffects_.get(); }
  bool ButtonHostFocused() override { return Focused(); }
  bool ButtonHostTransparent() override { return IsEditTransparent(); }
  bool ButtonHostSingleBorder() override { return BorderStyle() == bsSingle; }
  TwwComboButtonStyle ButtonHostStyle() const override { return buttonStyle_; }
  bool ButtonHostDroppedDown() override { return GetDroppedDown(); }
  void ButtonHostDropDown() override { DropDown(); }
  void ButtonHostCloseUp(bool Accept) override { CloseUp(Accept); }
  QWidget* WindowAboveLook() override { return btnControl_ ? btnControl_->WidgetIfAllocated() : nullptr; }

 protected:
  // 0: the user may type (the base's), 1: list only. Descendants set it.
  Byte EditStyle() const { return editStyle_; }
  void SetEditStyle(Byte Value) { editStyle_ = Value; }
  bool DroppedDownMark() const { return droppedDown_; }
  void SetDroppedDownMark(bool Value) { droppedDown_ = Value; }

  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  // The new window lays out the button, as its first size notice would.
  void CreateWindowHandleDone() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Enter or Escape close an open drop-down (Enter accepting) unless Alt is held; Alt+Up and
  // Alt+Down toggle it. A key acted on becomes 0.
  void ComboKeyDown(Word& Key, TShiftState Shift);
  // The button's click: closes an open drop-down accepting; otherwise focuses the combo and
  // opens once it has the focus (in an MDI child form, also when it is the form's active control).
  void ButtonClick(TObject* Sender);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_SIZE, WMSize)
    KOVAR_MESSAGE(WM_PAINT, WMPaint)
    KOVAR_MESSAGE(WM_SETFOCUS, WMSetFocus)
    KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDown)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDown)
    KOVAR_MESSAGE(WM_LBUTTONUP, WMLButtonUp)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
  KOVAR_END_MESSAGE_MAP
  void WMSize(TMessage& Message);
  void WMPaint(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  // A list-only combo toggles its drop-down on a press of its text instead of placing a caret.
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);

 private:
  friend class TwwComboDlgButton;
  TwwComboButtonStyle buttonStyle_ = cbsEllipsis;
  Byte editStyle_ = 0;
  bool droppedDown_ = false;
  bool limitEditRect_ = false;
  Integer buttonWidth_ = 0;
  std::unique_ptr<TBitmap> buttonGlyph_;
  std::unique_ptr<TwwComboButtonEffects> buttonEffects_;
};

// The combo's published button properties, for the descendants that publish them; a descendant
// that starts with another style may declare it the default.
template <class T>
void PublishComboButtonProperties(TPublisher<T>& p, std::optional<TwwComboButtonStyle> StyleDefault = {}) {
  auto style = p.Property("ButtonStyle", &T::ButtonStyle, &T::SetButtonStyle);
  if (StyleDefault) style.Default(*StyleDefault);
  p.Property("ButtonEffects", &T::ButtonEffects, &T::SetButtonEffects);
  p.Property("ButtonGlyph", &T::ButtonGlyph, &T::SetButtonGlyph).Stored(&T::IsButtonGlyphStored);
  p.Property("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth).Default(0);
  p.Property(
      "ShowButton", [](T& c) { return c.GetShowButton(); }, [](T& c, bool v) { c.SetShowButton(v); });
  p.Property("LimitEditRect", &T::LimitEditRect, &T::SetLimitEditRect).Default(false);
}
