// The toolbars' actions on the selection: the Align, Size and Nudge buttons, the Format bar on
// the selected text components, the Draw bar on the others, bring to front, send to back and
// select all.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <memory>

#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerToolWindows.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Graphics.h"
#include "report/engine/Line.h"
#include "report/engine/Memo.h"
#include "report/engine/Text.h"
#include "report/foundation/MessageDialog.h"

namespace {

// Decides which toolbar a component answers to: ApplyToTextComponents takes those that pass,
// ApplyToOtherComponents takes the rest, so no component is handled by both.
bool IsTextComponent(TppPrintable* aComponent) {
  return dynamic_cast<TppCustomText*>(aComponent) || dynamic_cast<TppCustomMemo*>(aComponent);
}

// Gives null both when the window has no component of that name and when it has one of another
// type, so callers test the result before use. The const_cast lets the lookup run on a const
// window.
template <class T>
T* Bar(const TppDesignerWindow& aWindow, const char* aName) {
  return dynamic_cast<T*>(const_cast<TppDesignerWindow&>(aWindow).FindComponent(aName));
}

}  // namespace

// Connects each toolbar only if the window has it, so a missing bar leaves its handlers unused.
// Several controls share one handler, which tells them apart by comparing Sender or by casting it
// to the button type it needs.
void TppDesignerToolWindows::ConnectToolbarActions() {
  if (auto* align = Bar<TppAlignToolbar>(window_, "Align"))
    align->OnAction = TppToolbarActionEvent(this, &TppDesignerToolWindows::AlignToolbarAction);
  if (auto* size = Bar<TppSizeToolbar>(window_, "Size"))
    size->OnAction = TppToolbarActionEvent(this, &TppDesignerToolWindows::SizeToolbarAction);
  if (auto* nudge = Bar<TppNudgeToolbar>(window_, "Nudge"))
    nudge->OnAction = TppToolbarActionEvent(this, &TppDesignerToolWindows::NudgeToolbarAction);
  if (auto* format = Bar<TppFormatToolbar>(window_, "Format")) {
    format->FontComboBox()->OnChange = TNotifyEvent(this, &TppDesignerToolWindows::FontNameChange);
    format->FontNameButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::FontNameChange);
    // A size can arrive in three ways: picked from the list, typed and confirmed with Enter, or
    // typed and left. All three end in FontSizeChange.
    format->FontSizeComboBox()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::FontSizeChange);
    format->FontSizeComboBox()->OnKeyPress = TKeyPressEvent(this, &TppDesignerToolWindows::FontSizeKeyPress);
    format->FontSizeComboBox()->OnExit = TNotifyEvent(this, &TppDesignerToolWindows::FontSizeExit);
    format->FontSizeButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::FontSizeChange);
    for (TppToolbarButton* button : {format->BoldButton(), format->ItalicButton(), format->UnderlineButton()})
      button->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::FontStyleClick);
    for (TppToolbarButton* button :
         {format->AlignLeftButton(), format->CenterButton(), format->AlignRightButton(), format->JustifyButton()})
      button->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::TextAlignmentClick);
    // Clicking the button and picking another color lead to the same handler, which asks the
    // button for its current color and so needs no other argument.
    format->TextColorButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::FontColorChange);
    format->TextColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerToolWindows::FontColorChange);
    format->HighlightColorButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::HighlightColorChange);
    format->HighlightColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerToolWindows::HighlightColorChange);
    // These two buttons are tested because a Format bar may come without them; the other buttons
    // are used without a test and must exist.
    if (format->BringToFrontButton())
      format->BringToFrontButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::EditBringToFrontClick);
    if (format->SendToBackButton())
      format->SendToBackButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::EditSendToBackClick);
  }
  if (auto* draw = Bar<TppDrawToolbar>(window_, "Draw")) {
    draw->FillColorButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::FillColorChange);
    draw->FillColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerToolWindows::FillColorChange);
    draw->LineColorButton()->OnClick = TNotifyEvent(this, &TppDesignerToolWindows::LineColorChange);
    draw->LineColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerToolWindows::LineColorChange);
    draw->LineThicknessButton()->OnPaletteButtonClick = TNotifyEvent(this, &TppDesignerToolWindows::LineThicknessChange);
    draw->LineStyleButton()->OnPaletteButtonClick = TNotifyEvent(this, &TppDesignerToolWindows::LineStyleChange);
  }
  if (auto* edit = Bar<TppEditToolbar>(window_, "Edit")) {
    edit->Edit()->OnEnter = TNotifyEvent(this, &TppDesignerToolWindows::EditBoxEnter);
    edit->Edit()->OnExit = TNotifyEvent(this, &TppDesignerToolWindows::EditBoxExit);
    edit->Edit()->OnChange = TNotifyEvent(this, &TppDesignerToolWindows::EditBoxChange);
    edit->Edit()->OnKeyPress = TKeyPressEvent(this, &TppDesignerToolWindows::EditBoxKeyPress);
    edit->PanelComboBox()->OnChange = TNotifyEvent(this, &TppDesignerToolWindows::ValueComboChange);
    edit->FirstComboBox()->OnChange = TNotifyEvent(this, &TppDesignerToolWindows::PipelineComboChange);
  }
}

// The action byte becomes the command's kind without translation, so the toolbar's numbering and
// the workspace's kinds have to agree. The workspace ignores kinds outside its range.
void TppDesignerToolWindows::AlignToolbarAction(TObject*, Byte aAction) { window_.Design().AlignSelection(aAction); }
void TppDesignerToolWindows::SizeToolbarAction(TObject*, Byte aAction) { window_.Design().SizeSelection(aAction); }
// The action is an index from 0 to 3, not a key code. The cast makes the argument match the
// overload that looks up the arrow key.
void TppDesignerToolWindows::NudgeToolbarAction(TObject*, Byte aAction) { window_.Design().NudgeSelection(static_cast<Integer>(aAction)); }

// Runs the change on each selected text component. Afterwards it brings the selection rectangle
// and the objects' bounds up to date, since a new font can change a component's size. If the
// selection holds no text component, the report is not marked as modified.
void TppDesignerToolWindows::ApplyToTextComponents(const std::function<void(TppPrintable*)>& aChange) {
  bool changed = false;
  // Loops over a copy of the selection, so a change that alters the selection cannot upset the
  // loop.
  for (TppComponent* component : std::vector<TppComponent*>(window_.Design().Selection()))
    if (IsTextComponent(component)) {
      aChange(component);
      changed = true;
    }
  if (!changed) return;
  window_.Design().UpdateSelectionRect();
  for (TppSelectionObject* object : window_.Design().SelectionObjects()) object->UpdateBounds();
  window_.NotifyModified();
}

// The counterpart for components that are not text. The changes run inside one refresh, which the
// catch block also ends before rethrowing; the window hears of the modification only after the
// refresh is over.
void TppDesignerToolWindows::ApplyToOtherComponents(const std::function<void(TppPrintable*)>& aChange) {
  bool changed = false;
  window_.Design().BeginRefresh();
  try {
    for (TppComponent* component : std::vector<TppComponent*>(window_.Design().Selection()))
      if (!IsTextComponent(component)) {
        aChange(component);
        changed = true;
      }
  } catch (...) {
    window_.Design().EndRefresh();
    throw;
  }
  window_.Design().EndRefresh();
  if (changed) window_.NotifyModified();
}

// ---- Format toolbar ----

void TppDesignerToolWindows::FontNameChange(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(window_, "Format");
  if (!format) return;
  // The button and the box can hold different fonts, so the sender decides which one is read. Any
  // sender other than the button means the box.
  TFont* chosen = Sender == format->FontNameButton() ? format->FontNameButton()->Font()
                                                      : format->FontComboBox()->GetFont();
  const String name = chosen->Name();
  const TFontCharset charset = chosen->Charset();
  // The window's default font takes the choice even when no text component is selected.
  window_.DefaultFont()->SetCharset(charset);
  window_.DefaultFont()->SetName(name);
  // Starts from a copy of the component's own font and replaces only name and charset, so each
  // component keeps its size, style and color.
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetCharset(charset);
    font.SetName(name);
    component->SetFont(&font);
  });
}

void TppDesignerToolWindows::FontSizeChange(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(window_, "Format");
  if (!format) return;
  if (Sender == format->FontSizeButton()) {
    window_.DefaultFont()->SetSize(format->FontSizeButton()->Font()->Size());
  } else {
    Integer size = 0;
    // Text that is not a valid size returns before the default font or any component is touched.
    if (!TppCustomFormatToolbar::TryFontSize(format->FontSizeComboBox()->Text(), size)) {
      // No font size: the box shows the size in force again, and says why.
      format->FontSizeComboBox()->SetText(IntToStr(window_.DefaultFont()->Size()));
      ppShowMessageDialog(String(), TppCustomFormatToolbar::FontSizeRefusal(), mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
    window_.DefaultFont()->SetSize(size);
  }
  // Read back from the default font, so the button and the box go on with the same value, the one
  // the font now holds.
  const Integer size = window_.DefaultFont()->Size();
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetSize(size);
    component->SetFont(&font);
  });
}

// Enter applies the size and is then cleared, so that the box does not process the key as well.
// Other keys pass through untouched.
void TppDesignerToolWindows::FontSizeKeyPress(TObject* Sender, char& Key) {
  if (Key != '\r') return;
  Key = 0;
  FontSizeChange(Sender);
}

// Applies a size that was typed and then left without Enter. If the default is 10 and the user
// types 12 and presses Enter, the default is already 12 on leaving, so the size is not applied a
// second time.
void TppDesignerToolWindows::FontSizeExit(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(window_, "Format");
  // Leaving the box on the size it showed changes nothing.
  if (!format || format->FontSizeComboBox()->Text() == IntToStr(window_.DefaultFont()->Size())) return;
  FontSizeChange(Sender);
}

void TppDesignerToolWindows::FontStyleClick(TObject* Sender) {
  auto* button = dynamic_cast<TppToolbarButton*>(Sender);
  auto* format = Bar<TppCustomFormatToolbar>(window_, "Format");
  if (!button || !format) return;
  // A sender that is neither the bold nor the italic button counts as underline, so a fourth
  // button connected to this handler would need its own case here.
  const TFontStyle style = button == format->BoldButton()     ? fsBold
                           : button == format->ItalicButton() ? fsItalic
                                                              : fsUnderline;
  // Worked out before the next line changes the default font, and then kept for the whole
  // selection. Of one bold and one plain component, both therefore end up bold or both plain,
  // instead of each being flipped. The operators << and >> put a style into the set and take it
  // out.
  const bool add = button->Down() && !window_.DefaultFont()->Style().Contains(style);
  window_.DefaultFont()->SetStyle(add ? window_.DefaultFont()->Style() << style : window_.DefaultFont()->Style() >> style);
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetStyle(add ? font.Style() << style : font.Style() >> style);
    component->SetFont(&font);
  });
}

void TppDesignerToolWindows::TextAlignmentClick(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(window_, "Format");
  if (!format) return;
  // Left is the answer for any sender not matched below, which includes the left button itself.
  TppTextAlignment alignment = taLeftJustified;
  if (Sender == format->CenterButton()) alignment = taCentered;
  else if (Sender == format->AlignRightButton()) alignment = taRightJustified;
  else if (Sender == format->JustifyButton()) alignment = taFullJustified;
  // The window's default uses another enumeration than the components, and the mapping here has no
  // justified case: justified text is remembered as left, while the selected components do get
  // full justification.
  window_.DefaultAlignment = alignment == taCentered         ? taCenter
                     : alignment == taRightJustified ? taRightJustify
                                                     : taLeftJustify;
  ApplyToTextComponents([&](TppPrintable* component) { component->SetTextAlignment(alignment); });
}

// Changes the selected text components only; unlike name, size and style, the color is not stored
// in the window's default font.
void TppDesignerToolWindows::FontColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clBlack;
  bool clear = false;
  // Fills both variables, and the values set above are only starting values. The font takes just
  // the color, so the clear flag plays no part here.
  button->GetColor(color, clear);
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetColor(color);
    component->SetFont(&font);
  });
}

void TppDesignerToolWindows::HighlightColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clWhite;
  bool clear = false;
  button->GetColor(color, clear);
  // Highlighting is the fill color of a text component. FillColorChange makes the same call for
  // the other components, so the two buttons never color the same one.
  ApplyToTextComponents([&](TppPrintable* component) { component->SetFillColor(color, clear); });
}

// ---- Draw toolbar ----

void TppDesignerToolWindows::FillColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clWhite;
  bool clear = false;
  button->GetColor(color, clear);
  // Color and clear flag are passed on together, so the component learns whether the fill is to be
  // clear as well as which color was chosen.
  ApplyToOtherComponents([&](TppPrintable* component) { component->SetFillColor(color, clear); });
}

void TppDesignerToolWindows::LineColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clBlack;
  bool clear = false;
  button->GetColor(color, clear);
  ApplyToOtherComponents([&](TppPrintable* component) { component->SetForeColor(color, clear); });
}

void TppDesignerToolWindows::LineThicknessChange(TObject* Sender) {
  auto* button = dynamic_cast<TppLineThicknessButton*>(Sender);
  if (!button) return;
  ApplyToOtherComponents([&](TppPrintable* component) {
    // Only lines have a weight, so other selected components are passed over. The button supplies
    // weight and style as a pair, and both are set so that the line matches the chosen entry.
    if (auto* line = dynamic_cast<TppLine*>(component)) {
      line->SetWeight(button->LineThickness());
      line->SetStyle(button->LineStyle());
    }
  });
}

void TppDesignerToolWindows::LineStyleChange(TObject* Sender) {
  auto* button = dynamic_cast<TppLineStyleButton*>(Sender);
  if (!button) return;
  ApplyToOtherComponents([&](TppPrintable* component) {
    if (auto* graphic = dynamic_cast<TppCustomGraphic*>(component)) {
      // Works on a copy of the shape's pen and replaces only the style, so that its color and
      // width are kept.
      TPen pen;
      pen.Assign(graphic->Pen());
      pen.SetStyle(button->LineStyle());
      graphic->SetPen(&pen);
    }
  });
}

// ---- Edit menu ----

void TppDesignerToolWindows::EditBringToFrontClick(TObject*) {
  // Without a primary component there is nothing to reorder, and the report is not marked as
  // modified.
  if (!window_.Design().PrimaryComponent()) return;
  for (TppComponent* component : std::vector<TppComponent*>(window_.Design().Selection())) component->BringToFront();
  // The handles go above the controls again.
  for (TppSelectionObject* object : window_.Design().SelectionObjects()) object->ShowHandles(true);
  window_.NotifyModified();
}

void TppDesignerToolWindows::EditSendToBackClick(TObject*) {
  if (!window_.Design().PrimaryComponent()) return;
  for (TppComponent* component : std::vector<TppComponent*>(window_.Design().Selection())) component->SendToBack();
  // Runs after the whole selection has been sent back, so the handles are shown over the final
  // order.
  for (TppSelectionObject* object : window_.Design().SelectionObjects()) object->ShowHandles(true);
  window_.NotifyModified();
}

// Select all goes to the first target that fits: the edit box if it has the focus, then an
// editable combo box, then the report. The early returns keep the report's selection as it is
// while the user is working in a box.
void TppDesignerToolWindows::EditSelectAllClick(TObject*) {
  if (auto* edit = Bar<TppEditToolbar>(window_, "Edit"); edit && window_.ActiveControl() == edit->Edit()) {
    edit->Edit()->SelectAll();
    return;
  }
  // Ctrl+A in a box of the toolbars (the font size box) is the box's own.
  if (auto* box = dynamic_cast<TCustomComboBox*>(window_.ActiveControl()); box && box->Style() == csDropDown) {
    // The box may have no widget yet, and a Qt combo box has a line edit only while it is
    // editable, so both are tested. The return below happens either way, so the command does not
    // fall through to the report.
    if (auto* combo = qobject_cast<QComboBox*>(box->WidgetIfAllocated()); combo && combo->lineEdit())
      combo->lineEdit()->selectAll();
    return;
  }
  if (!window_.CurrentReport()) return;
  // Clearing and refilling happen inside one refresh, which the catch block ends too. Nothing in
  // the report changes, so there is no call to NotifyModified.
  window_.Design().BeginRefresh();
  try {
    window_.Design().ClearSelection(false);
    // Adds objects band by band, each band in its own object order. A band without objects adds
    // nothing.
    for (int b = 0; b < window_.CurrentReport()->GetBandCount(); ++b) {
      TppBand* band = window_.CurrentReport()->GetBand(b);
      for (int i = 0; i < band->GetObjectCount(); ++i) window_.Design().AddToSelection(band->GetObject(i));
    }
  } catch (...) {
    window_.Design().EndRefresh();
    throw;
  }
  window_.Design().EndRefresh();
}
