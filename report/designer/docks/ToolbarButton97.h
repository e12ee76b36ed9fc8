// TppToolbarButton97: the flat button of the designer's toolbars and palettes. Windowless; a
// glyph (its state images built once and shared by size, TppButtonGlyph) and/or a caption, a
// thin border while the mouse is over it, exclusive groups, and a drop-down menu opened from the
// whole button or from an arrow part on its right (combo). TDropdownList is the one hidden
// window that owns every drop-down menu while it is open and routes its messages.
//
// `TppToolbarButton97` (`ToolbarButton97.h`) is a graphic control painted over its parent's picture
// (opaque or not flat: through a bitmap of its own). One button in the program is hot at a time; a
// 125 ms timer takes the state off when the control under the cursor is another, and a hook on the
// application's window takes it off when the program loses the activation (installed once for the
// process; it idles while no button exists). Group members hear of a press through CM_BUTTONPRESSED
// sent to the parent's buttons of this class only, since the message's sender is read as one of
// them. A drop-down menu is tracked for the one `TDropdownList` window (made by the library's
// start-up), which dispatches its commands, submenus, hints and help; presses queued while the menu
// was open are posted again unless they fell on the button itself, so clicking the button closes
// its menu without opening it again.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/WinControl.h"
#include "report/designer/pictures/ButtonGlyph.h"

KOVAR_ENUM_TYPE(TppButtonDisplayMode, ppdmBoth, ppdmGlyphOnly, ppdmTextOnly)

// The help command that shows a context's help in a popup window.
constexpr Word ppHelpContextPopup = 8;

class TppToolbarButton97 : public TGraphicControl {
  KOVAR_CLASS(TppToolbarButton97, TGraphicControl)

  explicit TppToolbarButton97(TComponent* AOwner);
  ~TppToolbarButton97() override;

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  Integer GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(Integer value);
  TppButtonDisplayMode DisplayMode() const { return displayMode_; }
  void SetDisplayMode(TppButtonDisplayMode value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool DropdownArrow() const { return dropdownArrow_; }
  void SetDropdownArrow(bool value);
  bool DropdownCombo() const { return dropdownCombo_; }
  void SetDropdownCombo(bool value);
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  // The glyph's own strip and mask: loading into them keeps NumGlyphs.
  TBitmap* Glyph() const { return glyph_->Glyph(); }
  void SetGlyph(TBitmap* value) { glyph_->SetGlyph(value); }
  TBitmap* GlyphMask() const { return glyph_->GlyphMask(); }
  void SetGlyphMask(TBitmap* value) { glyph_->SetGlyphMask(value); }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  Integer Margin() const { return margin_; }
  // Below -1 is ignored.
  void SetMargin(Integer value);
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  bool NoBorder() const { return noBorder_; }
  void SetNoBorder(bool value);
  Integer NumGlyphs() const { return glyph_->NumGlyphs(); }
  // 0 gives 1, above 5 gives 5.
  void SetNumGlyphs(Integer value);
  bool OldDisabledStyle() const { return oldDisabledStyle_; }
  void SetOldDisabledStyle(bool value);
  bool Opaque() const { return opaque_; }
  void SetOpaque(bool value);
  bool ShowBorderWhenInactive() const { return showBorderWhenInactive_; }
  void SetShowBorderWhenInactive(bool value) { showBorderWhenInactive_ = value; }
  Integer Spacing() const { return spacing_; }
  void SetSpacing(Integer value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

  TNotifyEvent OnMouseExit;

  TppButtonState97 State() const { return state_; }
  bool MouseIn() const { return mouseIn_; }
  TppButtonGlyph* ButtonGlyph() const { return glyph_.get(); }
  const std::vector<std::uint32_t>& GetPalette() const { return glyph_->Glyph()->Palette(); }

  void Click() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Slot order of the virtual operations this class adds.
  virtual void MouseEntered();
  virtual void MouseLeft();
  // A repaint; EraseBehind repaints the parent behind a transparent flat button.
  void Redraw(bool EraseBehind);

  // The button the mouse is over, in the whole program, or null.
  static TppToolbarButton97* MouseInButton();

  static void Publish(TPublisher<TppToolbarButton97>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_BUTTONPRESSED, CMButtonPressed)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeaveButton)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
    KOVAR_MESSAGE(CM_SYSCOLORCHANGE, CMSysColorChange)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChangedButton)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMRepaint)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMRepaint)
    KOVAR_MESSAGE(WM_CANCELMODE, WMCancelModeButton)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDblClkButton)
  KOVAR_END_MESSAGE_MAP

  void CMButtonPressed(TMessage& Message);
  void CMMouseLeaveButton(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void CMEnabledChangedButton(TMessage& Message);
  void CMRepaint(TMessage& Message);
  void WMCancelModeButton(TMessage& Message);
  void WMLButtonDblClkButton(TMessage& Message);

  // For descendants that open panels of their own: the look of a pressed arrow and the state.
  bool ArrowPressed() const { return arrowPressed_; }
  void SetArrowPressed(bool value) { arrowPressed_ = value; }
  void SetButtonState(TppButtonState97 value) { state_ = value; }

 private:
  bool ComboWithMenu() const { return dropdownCombo_ && usesDropdown_; }
  bool PointInside(Integer X, Integer Y) const;
  void UpdateMouseIn();
  void UpdateTracking(Integer X, Integer Y);
  void GroupChanged();
  void PopupDropdownMenu();
  void DropQueuedPressesOnThis();
  void PaintOnto(TCanvas* Canvas);
  void GlyphChanged(TObject* Sender);

  std::unique_ptr<TppButtonGlyph> glyph_;
  bool allowAllUp_ = false;
  Integer groupIndex_ = 0;
  TppButtonDisplayMode displayMode_ = ppdmBoth;
  bool down_ = false;
  bool dropdownArrow_ = true;
  bool dropdownCombo_ = false;
  TPopupMenu* dropdownMenu_ = nullptr;
  bool flat_ = true;
  TButtonLayout layout_ = blGlyphLeft;
  Integer margin_ = -1;
  TModalResult modalResult_ = mrNone;
  bool noBorder_ = false;
  bool oldDisabledStyle_ = false;
  bool opaque_ = true;
  bool showBorderWhenInactive_ = false;
  Integer spacing_ = 4;
  bool wordWrap_ = false;

  TppButtonState97 state_ = ppbsUp;
  bool mouseIn_ = false;
  bool tracking_ = false;
  bool arrowPressed_ = false;
  bool usesDropdown_ = false;
  bool inClick_ = false;
  bool hooked_ = false;
};

// The one hidden window that owns the drop-down menus while they are open: commands, submenus,
// hints and help of their items go through it.
class TDropdownList : public TComponent {
  KOVAR_CLASS(TDropdownList, TComponent)

  explicit TDropdownList(TComponent* AOwner);
  ~TDropdownList() override;

  void AddMenu(TPopupMenu* Menu);
  HWND Window() const { return window_; }
  const std::vector<TPopupMenu*>& Menus() const { return menus_; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void WndProc(TMessage& Message);
  void HandleMessage(TMessage& Message);

  std::vector<TPopupMenu*> menus_;
  HWND window_ = nullptr;
};

// The program's drop-down list: made at the library's start-up, freed at its end.
TDropdownList* ppDropdownList();
