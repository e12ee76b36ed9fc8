// The drop-down button every combo-like control of the library shows: a small window
// (TBtnWinControl) inside the owner at its right edge, filled by a speed button that paints a
// combo arrow, a "..." face or a custom glyph in the owner's flat or transparent look
// (TwwComboButtonEffects). The owners differ in how they drop down, so the family reaches its owner
// through TComboButtonHost, and the sizing, placing and background rules all owners share are
// written here once.
//
// the drop-down button every combo-like control shows: the panel at the owner's right edge, its
// sizes from the scroll-bar width, its layout, the flat and transparent look and the shared
// "WWDROPDOWN" glyph. Owners implement `TComboButtonHost`.
#pragma once

#include <functional>

#include "controls/foundation/EditFrame.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Form.h"
#include "platform/gui/WinControl.h"

class QWidget;

class TBitmap;
class TBtnWinControl;

KOVAR_ENUM_TYPE(TwwComboButtonStyle, cbsEllipsis, cbsDownArrow, cbsCustom)

// What the family needs of its owner, and the state the owner keeps for it.
class TComboButtonHost {
 public:
  virtual ~TComboButtonHost() = default;

  virtual TWinControl* ButtonHostControl() = 0;
  virtual TwwButtonEffects* HostButtonEffects() const = 0;
  // The bitmap the button shows (not owned by the caller), or null for a face DrawButton paints.
  virtual TBitmap* GetButtonGlyphHandle() = 0;
  // The owner has the focus (between its focus entry and exit).
  virtual bool ButtonHostFocused() = 0;
  // The owner is see-through over its parent.
  virtual bool ButtonHostTransparent() = 0;
  virtual bool ButtonHostSingleBorder() = 0;
  virtual TwwComboButtonStyle ButtonHostStyle() const = 0;
  // Paints the face for the style (DefaultPaint false), or leaves it to the speed button.
  virtual void DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState ButtonState,
                          const TControlState& ControlState, bool& DefaultPaint) = 0;
  // The owner's drop-down, for the buttons that open and close it on the press.
  virtual bool ButtonHostDroppedDown() = 0;
  virtual void ButtonHostDropDown() = 0;
  virtual void ButtonHostCloseUp(bool Accept) = 0;
  // Before a press closes the drop-down (an owner with a list takes its row here).
  virtual void ButtonHostBeforePressCloses() {}
  // The left button dragged from the button while it holds the mouse (into an owner's list).
  virtual void ButtonHostMouseDragged(TShiftState, Integer, Integer) {}

  TBtnWinControl* BtnControl() const { return btnControl_; }
  TSpeedButton* Button() const { return button_; }
  // Set only while the panel has the owner's parent repaint the area behind the button.
  bool RepaintingParent() const { return repaintingParent_; }
  // The button's mouse-over state as of its last paint.
  bool MouseInButton() const { return mouseInButton_; }
  void SetMouseInButton(bool Value) { mouseInButton_ = Value; }

  // Both looks, flat or transparent, that show what lies behind the button.
  bool ButtonShowsBackground() const;
  // Invalidates the panel's rectangle on the owner's parent (in the parent's coordinates).
  void InvalidatePanelOnParent(bool Erase, Integer Offset = 0);
  // A flat or transparent button first has the parent repaint behind it; then it repaints.
  void RepaintComboButton();
  // The panel's erase: see TBtnWinControl.
  void EraseButtonBackground(TMessage& Message, bool& Handled);
  // The button takes Glyph's pixels, or none for null.
  void SetButtonGlyphHandle(TBitmap* Glyph);

 protected:
  // Makes the panel and the button in it (the constructor's part of the family).
  void CreateComboButton(TWinControl* Owner, TSpeedButton* NewButton);

  TBtnWinControl* btnControl_ = nullptr;
  TSpeedButton* button_ = nullptr;
  bool repaintingParent_ = false;
  bool mouseInButton_ = false;
};

// The family's painting, step by step: nothing while the parent repaints behind the button or for
// a copy in a grid; the owner's face (DrawButton) while the button has no glyph, the pointer is
// over it, the owner is focused or sits in the library's grid, unless transparent (for the rules
// that say so, only a transparent arrow); the speed button's own face and glyph when DrawButton
// left it; and an edge while the pointer is over it, it is not flat, the owner is focused or in a
// grid (for the rules that say so, whatever DrawButton did, and sunken while pressed).
struct TComboButtonPaintRules {
  bool SkipFaceOnlyForTransparentArrow = false;
  bool EdgeAlways = false;
};
void PaintComboButton(TComboButtonHost* Host, TSpeedButton* Button, const TComboButtonPaintRules& Rules,
                      const std::function<void()>& InheritedPaint);
// The owner of a button placed in the family's panel, or null.
TComboButtonHost* ComboButtonHostOf(const TControl* Button);

// The button's width for ButtonWidth 0: the system scroll bar's width, at least 15 pixels.
Integer ComboButtonSystemWidth();
// The panel's width before the first layout: the scroll-bar width + 4, at least 17 pixels.
Integer ComboPanelInitialWidth();
// Places panel and button inside Owner: w the button's width, d 2 with an active edit frame
// else 0; a single 3-D border puts the panel at Width - w - 4 from the top d down to the client
// bottom, any other border at Width - w - d with d left free top and bottom. Without a border
// the button starts a pixel above the panel and is a pixel taller.
void LayoutComboButton(TWinControl* Owner, TControl* Panel, TControl* Button, TFormBorderStyle Border,
                       bool FrameActive);
// The library's 10 x 8 monochrome down-pointing triangle ("WWDROPDOWN") a flat or transparent
// arrow button shows; one shared copy, loaded on first use.
TBitmap* ComboDropDownGlyph();
// The glyph an owner's button shows for its style: the owner's own bitmap for the custom style
// when it has pixels, the shared arrow for a flat or transparent down arrow, else none (the face
// is painted).
TBitmap* ComboGlyphForStyle(TwwComboButtonStyle Style, TBitmap* CustomGlyph, bool ShowsBackground);
// Registers the library's named pictures (the library's start-up calls it); a second call
// registers the same bytes again.
void RegisterComboButtonPictures();

// Drop-down windows (the combo box's list, the picker's calendar): top-level tool windows with a
// thin border, on top, never activated and never focused, so their owner keeps the focus.
void SetDropDownWindowParams(TCreateParams& Params);
void MakeDropDownWindowWidget(QWidget* Widget);

// The window that holds the button; its owner must be a TComboButtonHost (EInvalidCast
// otherwise).
class TBtnWinControl : public TWinControl {
  KOVAR_CLASS(TBtnWinControl, TWinControl)

  explicit TBtnWinControl(TComponent* AOwner);
  TComboButtonHost* Host() const { return host_; }

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_ERASEBKGND, WMEraseBkgnd)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeave)
  KOVAR_END_MESSAGE_MAP
  // Left unanswered while the parent repaints behind the button; the window's own erase unless
  // the owner is see-through or a copy in an inspector; otherwise handled, and a pressed flat or
  // transparent button first has the parent repaint behind it.
  void WMEraseBkgnd(TMessage& Message);
  // A flat button of an owner without the focus repaints (a see-through owner also has its
  // parent repaint behind the panel).
  void CMMouseLeave(TMessage& Message);

 private:
  TComboButtonHost* host_;
};

// Ties the owner's flat and transparent settings to the button's glyph.
class TwwComboButtonEffects : public TwwButtonEffects {
  KOVAR_CLASS(TwwComboButtonEffects, TwwButtonEffects)

  TwwComboButtonEffects(TComboButtonHost* Host, TControl* Button)
      : TwwButtonEffects(Host->ButtonHostControl(), Button), host_(Host) {}
  void UpdateGlyph() override { host_->SetButtonGlyphHandle(host_->GetButtonGlyphHandle()); }

 private:
  TComboButtonHost* host_;
};

// The lookup combo's button: the family's paint, and a press that opens or closes by itself
// (after focusing the owner; nothing when the focus does not arrive).
class TwwComboButton : public TSpeedButton {
  KOVAR_CLASS(TwwComboButton, TSpeedButton)

  explicit TwwComboButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

// The date-time picker's button: only the paint (the picker wires its presses itself).
class TwwDateComboButton : public TSpeedButton {
  KOVAR_CLASS(TwwDateComboButton, TSpeedButton)

  explicit TwwDateComboButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

 protected:
  void Paint() override;
};
