/*
 * Keeps a text field and its button working as one control. Mouse clicks and the shortcut key meet
 * in one handler, which checks the read-only flag before the overridable click runs. Layout flows
 * one way: the button's width places the panel, and the panel's width then limits the text
 * rectangle, so size, border and width changes come back to the same layout routine. The glyph
 * kind decides the picture, how many images it holds and, for some kinds, the button's width.
 */
#include "controls/foundation/ComboEdit.h"

#include <algorithm>

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"

namespace {

// The plain window the button sits in, at the edit's right edge.
class TComboButtonPanel : public TWinControl {
 public:
  TComboButtonPanel() : TWinControl(nullptr) { controlStyle_.Include(csReplicatable); }
};

// A one-pixel bitmap lends its canvas for measuring, so the height can be had before the edit has
// a window.
Integer TextHeightOf(TFont* Font) {
  TBitmap bitmap(1, 1);
  bitmap.Canvas()->SetFont(Font);
  return bitmap.Canvas()->TextMetrics().tmHeight;
}

}  // namespace

TCustomComboEdit::TCustomComboEdit(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), clickKey_(ShortCut(VK_DOWN, TShiftState{ssAlt})) {
  controlStyle_.Include(csCaptureMouse);
  SetAutoSize(false);
  // Neither part is owned by the edit's owner, so a form never writes them; the edit frees them
  // as its child controls.
  panel_ = new TComboButtonPanel;
  panel_->SetBounds(0, 0, DefEditBtnWidth, 17);
  panel_->SetParent(this);
  button_ = new TEditButton(nullptr);
  button_->SetBounds(0, 0, DefEditBtnWidth, 17);
  button_->SetParent(panel_);
  button_->OnClick = TNotifyEvent(this, &TCustomComboEdit::EditButtonClick);
  SetHeight(21);
}

TCustomComboEdit::~TCustomComboEdit() = default;

void TCustomComboEdit::Publish(TPublisher<TCustomComboEdit>& p) {
  p.Property("ButtonHint", &TCustomComboEdit::ButtonHint, &TCustomComboEdit::SetButtonHint);
  p.Property("ClickKey", &TCustomComboEdit::ClickKey, &TCustomComboEdit::SetClickKey)
      .Default(ShortCut(VK_DOWN, TShiftState{ssAlt}));
  p.Property("DirectInput", &TCustomComboEdit::DirectInput, &TCustomComboEdit::SetDirectInput).Default(true);
  p.Property("GlyphKind", &TCustomComboEdit::GlyphKind, &TCustomComboEdit::SetGlyphKind);
  // After GlyphKind, so that a custom glyph read from a form stays custom.
  p.Property("Glyph", &TCustomComboEdit::Glyph, &TCustomComboEdit::SetGlyph).Stored(&TCustomComboEdit::IsGlyphStored);
  p.Property("ButtonWidth", &TCustomComboEdit::ButtonWidth, &TCustomComboEdit::SetButtonWidth)
      .Stored(&TCustomComboEdit::IsButtonWidthStored);
  p.Property("NumGlyphs", &TCustomComboEdit::NumGlyphs, &TCustomComboEdit::SetNumGlyphs).NoDefault();
  p.Property("OnButtonClick", &TCustomComboEdit::OnButtonClick);
}

// --- Properties ----------------------------------------------------------------------------

void TCustomComboEdit::SetAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  // Alignment reaches the window as a style bit set in CreateParams, so a new value needs a new
  // window.
  RecreateWnd();
}

String TCustomComboEdit::ButtonHint() const { return button_->Hint(); }
void TCustomComboEdit::SetButtonHint(const String& Value) { button_->SetHint(Value); }

Integer TCustomComboEdit::ButtonWidth() const { return button_->Width(); }

void TCustomComboEdit::SetButtonWidth(Integer Value) {
  if (Value == ButtonWidth()) return;
  // The button would leave no room for the text.
  if (Value >= ClientWidth()) return;
  // A width of 0 or 1 hides the whole panel, and the button with it.
  panel_->SetVisible(Value > 1);
  button_->SetWidth(Value);
  // Setting a width lifts the fixed-width mark; SetGlyphKind puts it back afterwards for the
  // drop-down arrow, so its order of calls matters.
  button_->SetControlStyle(button_->ControlStyle() - csFixedWidth);
  // The panel takes the button's width; a recreated window would only do the same.
  UpdateBtnBounds();
  // The ellipsis picture is made for a given button width, so it has to be made again.
  RecreateGlyph();
}

void TCustomComboEdit::SetDirectInput(bool Value) {
  directInput_ = Value;
  // The base setter is named outright because this class's own would overwrite readOnly_. Keeping
  // the two flags apart lets DirectInput be turned on again without losing a read-only setting
  // made meanwhile.
  TCustomMaskEdit::SetReadOnly(readOnly_ || !directInput_);
}

void TCustomComboEdit::SetReadOnly(bool Value) {
  readOnly_ = Value;
  TCustomMaskEdit::SetReadOnly(readOnly_ || !directInput_);
}

// The window's own read-only state, which DirectInput sets too: a mask edit types its
// characters itself, so it must be asked here.
bool TCustomComboEdit::EditCanModify() { return !TCustomMaskEdit::ReadOnly(); }

TBitmap* TCustomComboEdit::Glyph() const { return button_->Glyph(); }

void TCustomComboEdit::SetGlyph(TBitmap* Value) {
  button_->SetGlyph(Value);
  // The field is set directly, since SetGlyphKind would go on to rebuild the picture. For the same
  // reason RecreateGlyph hands its pictures to the button and not to this method, which would turn
  // each kind into gkCustom.
  glyphKind_ = gkCustom;
}

Integer TCustomComboEdit::NumGlyphs() const { return button_->NumGlyphs(); }

void TCustomComboEdit::SetNumGlyphs(Integer Value) {
  // Value counts only for a custom glyph; the other kinds keep the number of images that belongs
  // to their own picture.
  switch (glyphKind_) {
    case gkDropDown: case gkEllipsis: button_->SetNumGlyphs(1); break;
    case gkDefault: button_->SetNumGlyphs(defNumGlyphs_); break;
    case gkCustom: button_->SetNumGlyphs(Value); break;
  }
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind Value) {
  if (glyphKind_ == Value) return;
  glyphKind_ = Value;
  // During loading the previous kind's picture is emptied, so it does not pass for a custom glyph
  // if the form holds none.
  if (glyphKind_ == gkCustom && IsLoading()) {
    TBitmap empty;
    button_->SetGlyph(&empty);
  }
  // The picture and its image count must be in place before the width is worked out from them.
  RecreateGlyph();
  TBitmap* glyph = Glyph();
  if (glyphKind_ == gkDefault && glyph && !glyph->Empty()) {
    // A picture 32 wide holding 2 images needs 32 / 2 + 6 = 22 pixels, so a button of 21 grows to
    // 22; a wider button keeps its width.
    SetButtonWidth(std::max<Integer>(glyph->Width() / NumGlyphs() + 6, ButtonWidth()));
  } else if (glyphKind_ == gkDropDown) {
    SetButtonWidth(GetSystemMetrics(SM_CXVSCROLL));
    button_->SetControlStyle(button_->ControlStyle() + csFixedWidth);
  }
}

bool TCustomComboEdit::IsButtonWidthStored() const {
  // This repeats the width rules of SetGlyphKind, but starts from the standard width instead of
  // the current one. A change to either must be made in both, or a form would store a natural
  // width or lose a chosen one.
  Integer natural = DefEditBtnWidth;
  const TBitmap* glyph = Glyph();
  if (glyphKind_ == gkDefault && glyph && !glyph->Empty())
    natural = std::max<Integer>(glyph->Width() / NumGlyphs() + 6, DefEditBtnWidth);
  else if (glyphKind_ == gkDropDown)
    natural = GetSystemMetrics(SM_CXVSCROLL);
  return ButtonWidth() != natural;
}

TBitmap* TCustomComboEdit::GetDefaultBitmap(Integer&) { return nullptr; }

void TCustomComboEdit::RecreateGlyph() {
  switch (glyphKind_) {
    case gkDefault: {
      // The count goes in as the current default and may be changed by the override. Without a
      // picture the button keeps the glyph it had.
      Integer count = defNumGlyphs_;
      if (TBitmap* picture = GetDefaultBitmap(count)) button_->SetGlyph(picture);
      defNumGlyphs_ = count;
      button_->SetNumGlyphs(count);
      break;
    }
    case gkDropDown: {
      TBitmap arrow;
      arrow.LoadFromResourceName("RXDROPDOWN");
      button_->SetGlyph(&arrow);
      button_->SetNumGlyphs(1);
      break;
    }
    case gkEllipsis: {
      const auto dots = CreateEllipsisGlyph(ButtonWidth());
      button_->SetGlyph(dots.get());
      button_->SetNumGlyphs(1);
      break;
    }
    case gkCustom:
      break;
  }
}

// --- The button ----------------------------------------------------------------------------

void TCustomComboEdit::EditButtonClick(TObject*) {
  // The edit's own flag is tested, not the window's state, so with DirectInput off the button
  // still works and can be the way to change the text.
  if (readOnly_ && !alwaysEnable_) return;
  ButtonClick();
}

void TCustomComboEdit::ButtonClick() { OnButtonClick.CallIfAssigned(this); }

// --- Keys and focus ------------------------------------------------------------------------

void TCustomComboEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // The inherited handler runs first and may clear Key, in which case the shortcut is not tried. A
  // shortcut that matches is cleared in turn, even if the read-only check then stops the click.
  if (Key != 0 && clickKey_ == ShortCut(Key, Shift) && ButtonWidth() > 0) {
    EditButtonClick(this);
    Key = 0;
  }
}

void TCustomComboEdit::KeyPress(char& Key) {
  if (Key == '\r' || Key == '\x1b') {
    // The form's default and cancel buttons hear them first.
    if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_DIALOGKEY, static_cast<Byte>(Key), 0);
    // Enter gets its inherited handling here and is then cleared for the caller. Escape goes on to
    // the last line and keeps its value unless the inherited handler changes it.
    if (Key == '\r') {
      TCustomMaskEdit::KeyPress(Key);
      Key = 0;
      return;
    }
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TCustomComboEdit::WMPaste(TMessage& Message) {
  // Without the inherited call the paste is dropped, so the clipboard cannot get round DirectInput
  // or the read-only flag.
  if (directInput_ && !readOnly_) {
    KOVAR_INHERITED_MESSAGE(Message);
  }
}

void TCustomComboEdit::WMCut(TMessage& Message) {
  if (directInput_ && !readOnly_) {
    KOVAR_INHERITED_MESSAGE(Message);
  }
}

void TCustomComboEdit::CMEnter(TMessage& Message) {
  // A negative key state means the left button is down: the focus came by a click, and selecting
  // all would override the place clicked.
  if (AutoSelect() && directInput_ && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  // The entry's selection is decided above: the plain edit would select all on its own, even
  // with DirectInput off.
  const bool autoSelect = AutoSelect();
  SetAutoSelect(false);
  try {
    KOVAR_INHERITED_MESSAGE(Message);
  } catch (...) {
    // The setting is put back on both ways out, so an exception does not leave AutoSelect off for
    // good.
    SetAutoSelect(autoSelect);
    throw;
  }
  SetAutoSelect(autoSelect);
}

void TCustomComboEdit::WMSetFocus(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // The width is worked out at each focus, so a font made bold in the meantime gets its wider
  // caret.
  SetShowCaret();
}

void TCustomComboEdit::SetShowCaret() { SetCaretWidth(Font()->Style().Contains(fsBold) ? 2 : 1); }

void TCustomComboEdit::CMEnabledChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  button_->SetEnabled(Enabled());
  UpdateDisabledTextColor();
}

// A disabled edit's text is grey, unless grey is the edit's own colour.
void TCustomComboEdit::UpdateDisabledTextColor() {
  QWidget* w = WidgetIfAllocated();
  // Before the window exists there is no palette to change; CreateWindowHandleDone calls this
  // again once it does.
  if (!w) return;
  QPalette palette = w->palette();
  palette.setColor(QPalette::Disabled, QPalette::Text, ToQColor(Color() == clGrayText ? Font()->Color() : clGrayText));
  w->setPalette(palette);
}

// --- Layout --------------------------------------------------------------------------------

void TCustomComboEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // The edit stays single-line: here the single-line edit keeps to its formatting rectangle,
  // and a multi-line one would wrap a long name.
  static constexpr Cardinal alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  // The table is indexed by the alignment's value, so its order must match TAlignment: left,
  // right, centre. WS_CLIPCHILDREN keeps the edit from painting over the button panel.
  Params.Style |= WS_CLIPCHILDREN | alignments[alignment_];
}

void TCustomComboEdit::CreateWindowHandleDone() {
  TCustomMaskEdit::CreateWindowHandleDone();
  UpdateDisabledTextColor();
  UpdateBtnBounds();
}

void TCustomComboEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  if (HandleAllocated()) UpdateBtnBounds();
}

TPoint TCustomComboEdit::ClientOffset() const {
  if (BorderStyle() != bsSingle) return {0, 0};
  return Ctl3D() ? TPoint{2, 2} : TPoint{1, 1};
}

void TCustomComboEdit::SetEditRect() {
  // With a client width of 100 and a panel of 21 the text ends at 77, leaving a 2-pixel gap before
  // the button.
  TRect r{0, 0, ClientWidth() - panel_->Width() - 2, ClientHeight() + 1};
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TCustomComboEdit::UpdateBtnBounds() {
  const Integer bw = ButtonWidth();
  TRect r{Width() - bw, 0, bw, Height()};  // Left, Top, width, height
  if (BorderStyle() == bsSingle) {
    // For an edit 121 wide and a button of 21, the 3D panel runs from 96 to 117, the full client
    // width inside two 2-pixel borders. With the plain 1-pixel border it runs from 98 to 119.
    if (Ctl3D()) r = {Width() - bw - 4, 0, bw, Height() - 4};
    else r = {Width() - bw - 2, 2, bw, Height() - 4};
  }
  panel_->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
  button_->SetHeight(panel_->Height());
  // This comes last because the text rectangle is measured from the panel's new width.
  if (HandleAllocated()) SetEditRect();
}

Integer TCustomComboEdit::GetMinHeight() {
  TFont system;
  system.SetName("System");
  system.SetSize(10);
  // With text heights of 16 and 13 and a 1-pixel border this gives 13 + 4 + 1 = 18.
  return std::min(TextHeightOf(&system), TextHeightOf(Font())) + 4 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomComboEdit::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Sizes read from a form are not corrected while it loads; Loaded lays the button out
  // afterwards.
  if (IsLoading()) return;
  const Integer minHeight = GetMinHeight();
  if (Height() < minHeight) SetHeight(minHeight);  // sizes again, and lays the button out then
  else UpdateBtnBounds();
}

void TCustomComboEdit::CMCtl3DChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  UpdateBtnBounds();
}

void TCustomComboEdit::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // A new font changes neither the button nor the panel, so only the text rectangle is set again.
  if (HandleAllocated()) SetEditRect();
}
