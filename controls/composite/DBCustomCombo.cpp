// The combo base of DBCustomCombo.h: construction, layout, the button's faces, the drop-down
// protocol, keys, mouse and focus.
#include "controls/composite/DBCustomCombo.h"

#include "controls/foundation/CellPainting.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"

// --- construction ----------------------------------------------------------------------------

TwwDBCustomCombo::TwwDBCustomCombo(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {
  CreateComboButton(this, new TwwComboDlgButton(this));
  button_->OnClick = TNotifyEvent(this, &TwwDBCustomCombo::ButtonClick);
  buttonGlyph_ = std::make_unique<TBitmap>();
  buttonGlyph_->OnChange = [this](TObject*) { RefreshButtonGlyph(); };
  buttonEffects_ = std::make_unique<TwwComboButtonEffects>(this, button_);
  SetButtonGlyphHandle(GetButtonGlyphHandle());
}

TwwDBCustomCombo::~TwwDBCustomCombo() {
  Destroying();
  buttonEffects_.reset();
  delete button_;
  button_ = nullptr;
  buttonGlyph_->OnChange = nullptr;
  buttonGlyph_.reset();
}

void TwwDBCustomCombo::Loaded() {
  if (buttonWidth_ == 0) button_->SetWidth(ComboButtonSystemWidth());
  if (Parent() || Owner()) PositionButton();
  TwwDBCustomEdit::Loaded();
}

void TwwDBCustomCombo::CreateParams(TCreateParams& Params) {
  TwwDBCustomEdit::CreateParams(Params);
  Params.Style = (Params.Style & ~(ES_AUTOVSCROLL | ES_WANTRETURN)) | WS_CLIPCHILDREN;
  if (UseRightToLeftAlignment() || limitEditRect_) Params.Style |= ES_MULTILINE;
}

void TwwDBCustomCombo::CreateWindowHandleDone() {
  TwwDBCustomEdit::CreateWindowHandleDone();
  PositionButton();
}

// --- button settings -------------------------------------------------------------------------

void TwwDBCustomCombo::SetButtonStyle(TwwComboButtonStyle Value) {
  if (buttonStyle_ == Value) return;
  buttonStyle_ = Value;
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  button_->Invalidate();
}

void TwwDBCustomCombo::SetButtonGlyph(TBitmap* Value) {
  buttonGlyph_->Assign(Value);
  Invalidate();
}

void TwwDBCustomCombo::SetButtonWidth(Integer Value) {
  Value = std::max<Integer>(Value, 0);
  if (buttonWidth_ == Value) return;
  buttonWidth_ = Value;
  button_->SetWidth(Value == 0 ? ComboButtonSystemWidth() : Value);
  PositionButton();
}

void TwwDBCustomCombo::SetLimitEditRect(bool Value) {
  if (limitEditRect_ == Value) return;
  limitEditRect_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

bool TwwDBCustomCombo::GetShowButton() { return btnControl_ && btnControl_->Visible(); }

void TwwDBCustomCombo::SetShowButton(bool Value) {
  if (btnControl_->Visible() == Value) return;
  btnControl_->SetVisible(Value);
  if (!(Owner() && Owner()->ComponentState().Contains(csLoading))) SetEditRect();
  Invalidate();
}

void TwwDBCustomCombo::RefreshButtonGlyph() {
  if (IsDestroying()) return;
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  Invalidate();
}

TBitmap* TwwDBCustomCombo::GetButtonGlyphHandle() {
  return ComboGlyphForStyle(buttonStyle_, buttonGlyph_.get(), ButtonShowsBackground());
}

// --- layout ----------------------------------------------------------------------------------

void TwwDBCustomCombo::PositionButton() {
  if (!btnControl_ || !button_ || IsDestroying()) return;
  LayoutComboButton(this, btnControl_, button_, BorderStyle(), Frame()->IsFrameActive());
  SetEditRect();
}

void TwwDBCustomCombo::SetEditRect() {
  TwwDBCustomEdit::SetEditRect();
  if (!btnControl_) return;
  TRect r;
  r.Bottom = ClientHeight() + 1;
  r.Right = btnControl_->Visible() ? btnControl_->Left() - 2 : ClientWidth() - 2;
  if (Frame()->IsFrameActive()) Frame()->AdjustEditRect(r);
  else if (BorderStyle() == bsNone) r.Left = r.Top = IsInDataInspector(this) ? 1 : 2;
  else r.Left = r.Top = 0;
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

Integer TwwDBCustomCombo::GetButtonWidth() { return btnControl_ ? btnControl_->Width() : 0; }

Integer TwwDBCustomCombo::GetButtonLeft() { return btnControl_ ? btnControl_->Left() - 1 : ClientWidth() - 1; }

void TwwDBCustomCombo::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  PositionButton();
}

// --- the button's face -----------------------------------------------------------------------

void TwwDBCustomCombo::DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState ButtonState,
                                  const TControlState& ControlState, bool& DefaultPaint) {
  if (buttonStyle_ == cbsCustom) return;
  DefaultPaint = false;
  const bool pressed = ButtonState == bsDown;
  if (buttonStyle_ == cbsDownArrow) {
    DrawComboArrowButton(Canvas, Rect, pressed, ControlState, Enabled());
  } else {
    const bool noEdge = buttonEffects_->Flat() && !mouseInButton_ && !Focused();
    DrawEllipsisButton(Canvas, Rect, pressed ? kEllipsisPressed : 0, ControlState, buttonEffects_->Transparent(),
                       noEdge);
  }
}

TwwDBCustomCombo* TwwComboDlgButton::Combo() const {
  return Parent() ? dynamic_cast<TwwDBCustomCombo*>(Parent()->Parent()) : nullptr;
}

void TwwComboDlgButton::Paint() {
  if (TwwDBCustomCombo* combo = Combo()) PaintComboButton(combo, this, {true, true}, [this] { TSpeedButton::Paint(); });
  else TSpeedButton::Paint();
}

// --- opening and closing ---------------------------------------------------------------------

void TwwDBCustomCombo::CloseUp(bool Accept) {
  if (Accept) SetModified(true);
}

void TwwDBCustomCombo::DropDown() {
  if (!OnDropDownDialog) return;
  droppedDown_ = true;
  Repaint();
  struct Finish {
    TwwDBCustomCombo* combo;
    ~Finish() {
      if (!combo->HasCaret()) combo->SetCaretHidden(true);
      combo->Repaint();
      combo->droppedDown_ = false;
    }
  } finish{this};
  if (DataSource() && DataSource()->DataSet()) DataLink()->Edit();
  OnDropDownDialog(this);
}

void TwwDBCustomCombo::ButtonClick(TObject*) {
  if (!ExtensionFlags()[2].AsBoolean()) return;
  if (GetDroppedDown()) {
    CloseUp(true);
    return;
  }
  if (CanFocus()) SetFocus();
  const TCustomForm* form = GetParentForm(this);
  const bool activeInMdiChild = form && form->FormStyle() == fsMDIChild && form->ActiveControl() == this;
  if (Focused() || activeInMdiChild) DropDown();
}

void TwwComboDlgButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TwwDBCustomCombo* combo = Combo();
  if (!combo || combo->ExtensionFlags()[2].AsBoolean()) {
    TSpeedButton::MouseDown(Button, Shift, X, Y);
    if (combo) combo->RefreshButtonBackground();
    return;
  }
  const bool wasDropped = combo->GetDroppedDown();
  if (wasDropped && !combo->Focused()) {
    if (combo->CanFocus()) combo->SetFocus();
    if (!combo->Focused()) return;
  }
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  Repaint();
  if (!wasDropped && combo->GetDroppedDown()) return;
  if (combo->GetDroppedDown()) combo->CloseUp(true);
  else combo->DropDown();
}

void TwwComboDlgButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (TwwDBCustomCombo* combo = Combo()) combo->RefreshButtonBackground();
}

// --- keys ------------------------------------------------------------------------------------

void TwwDBCustomCombo::ComboKeyDown(Word& Key, TShiftState Shift) {
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && GetDroppedDown() && !Shift.Contains(ssAlt)) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
  } else if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
    if (GetDroppedDown()) CloseUp(true);
    else DropDown();
    Key = 0;
  }
}

void TwwDBCustomCombo::KeyDown(Word& Key, TShiftState Shift) {
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  ComboKeyDown(Key, Shift);
  if (Key != 0) TwwDBCustomEdit::KeyDown(Key, Shift);
  if (Key != 0 && IsEditKey(Key) && !HasCaret()) Key = 0;
}

void TwwDBCustomCombo::KeyPress(char& Key) {
  if (Key == '\t' && !EditMask().empty()) {
    Key = 0;
    return;
  }
  TwwDBCustomEdit::KeyPress(Key);
}

// --- mouse -----------------------------------------------------------------------------------

void TwwDBCustomCombo::WMLButtonDown(TMessage& Message) {
  if (IsEditStyle()) {
    KOVAR_INHERITED_MESSAGE(Message);
    return;
  }
  if (!(Parent() && InheritsFromClassName(Parent(), "TwwCustomDBGrid")) && CanFocus()) SetFocus();
  if (GetDroppedDown()) CloseUp(true);
  else DropDown();
  if (ControlStyle().Contains(csClickEvents)) SetControlState(ControlState() + TControlState{csClicked});
  const TShiftState shift = KeysToShiftState(Message.Keys());
  MouseDown(mbLeft, shift, Message.XPos(), Message.YPos());
}

void TwwDBCustomCombo::WMLButtonUp(TMessage& Message) {
  if (!IsEditStyle()) SetMouseCapture(false);
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- focus and state -------------------------------------------------------------------------

void TwwDBCustomCombo::CMEnabledChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (button_) button_->SetEnabled(Enabled());
}

void TwwDBCustomCombo::WMSetFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  Invalidate();
}

void TwwDBCustomCombo::CMEnter(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (buttonEffects_ && buttonEffects_->Flat()) {
    PositionButton();
    button_->Invalidate();
  }
}

void TwwDBCustomCombo::CMExit(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (buttonEffects_ && buttonEffects_->Flat()) button_->Invalidate();
}

// The button is a window of its own over the edit's: it paints after the edit (never from inside
// the edit's paint, which would paint it recursively).
void TwwDBCustomCombo::WMPaint(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (button_) button_->Invalidate();
}
