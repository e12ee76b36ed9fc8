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

bool IsTextComponent(TppPrintable* aComponent) {
  return dynamic_cast<TppCustomText*>(aComponent) || dynamic_cast<TppCustomMemo*>(aComponent);
}

template <class T>
T* Bar(const TppDesignerWindow& aWindow, const char* aName) {
  return dynamic_cast<T*>(const_cast<TppDesignerWindow&>(aWindow).FindComponent(aName));
}

}  // namespace

void TppDesignerWindow::ConnectToolbarActions() {
  if (auto* align = Bar<TppAlignToolbar>(*this, "Align"))
    align->OnAction = TppToolbarActionEvent(this, &TppDesignerWindow::AlignToolbarAction);
  if (auto* size = Bar<TppSizeToolbar>(*this, "Size"))
    size->OnAction = TppToolbarActionEvent(this, &TppDesignerWindow::SizeToolbarAction);
  if (auto* nudge = Bar<TppNudgeToolbar>(*this, "Nudge"))
    nudge->OnAction = TppToolbarActionEvent(this, &TppDesignerWindow::NudgeToolbarAction);
  if (auto* format = Bar<TppFormatToolbar>(*this, "Format")) {
    format->FontComboBox()->OnChange = TNotifyEvent(this, &TppDesignerWindow::FontNameChange);
    format->FontNameButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::FontNameChange);
    format->FontSizeComboBox()->OnClick = TNotifyEvent(this, &TppDesignerWindow::FontSizeChange);
    format->FontSizeComboBox()->OnKeyPress = TKeyPressEvent(this, &TppDesignerWindow::FontSizeKeyPress);
    format->FontSizeComboBox()->OnExit = TNotifyEvent(this, &TppDesignerWindow::FontSizeExit);
    format->FontSizeButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::FontSizeChange);
    for (TppToolbarButton* button : {format->BoldButton(), format->ItalicButton(), format->UnderlineButton()})
      button->OnClick = TNotifyEvent(this, &TppDesignerWindow::FontStyleClick);
    for (TppToolbarButton* button :
         {format->AlignLeftButton(), format->CenterButton(), format->AlignRightButton(), format->JustifyButton()})
      button->OnClick = TNotifyEvent(this, &TppDesignerWindow::TextAlignmentClick);
    format->TextColorButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::FontColorChange);
    format->TextColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerWindow::FontColorChange);
    format->HighlightColorButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::HighlightColorChange);
    format->HighlightColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerWindow::HighlightColorChange);
    if (format->BringToFrontButton())
      format->BringToFrontButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::EditBringToFrontClick);
    if (format->SendToBackButton())
      format->SendToBackButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::EditSendToBackClick);
  }
  if (auto* draw = Bar<TppDrawToolbar>(*this, "Draw")) {
    draw->FillColorButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::FillColorChange);
    draw->FillColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerWindow::FillColorChange);
    draw->LineColorButton()->OnClick = TNotifyEvent(this, &TppDesignerWindow::LineColorChange);
    draw->LineColorButton()->OnColorChange = TNotifyEvent(this, &TppDesignerWindow::LineColorChange);
    draw->LineThicknessButton()->OnPaletteButtonClick = TNotifyEvent(this, &TppDesignerWindow::LineThicknessChange);
    draw->LineStyleButton()->OnPaletteButtonClick = TNotifyEvent(this, &TppDesignerWindow::LineStyleChange);
  }
  if (auto* edit = Bar<TppEditToolbar>(*this, "Edit")) {
    edit->Edit()->OnEnter = TNotifyEvent(this, &TppDesignerWindow::EditBoxEnter);
    edit->Edit()->OnExit = TNotifyEvent(this, &TppDesignerWindow::EditBoxExit);
    edit->Edit()->OnChange = TNotifyEvent(this, &TppDesignerWindow::EditBoxChange);
    edit->Edit()->OnKeyPress = TKeyPressEvent(this, &TppDesignerWindow::EditBoxKeyPress);
    edit->PanelComboBox()->OnChange = TNotifyEvent(this, &TppDesignerWindow::ValueComboChange);
    edit->FirstComboBox()->OnChange = TNotifyEvent(this, &TppDesignerWindow::PipelineComboChange);
  }
}

void TppDesignerWindow::AlignToolbarAction(TObject*, Byte aAction) { AlignSelection(aAction); }
void TppDesignerWindow::SizeToolbarAction(TObject*, Byte aAction) { SizeSelection(aAction); }
void TppDesignerWindow::NudgeToolbarAction(TObject*, Byte aAction) { NudgeSelection(static_cast<Integer>(aAction)); }

void TppDesignerWindow::ApplyToTextComponents(const std::function<void(TppPrintable*)>& aChange) {
  bool changed = false;
  for (TppComponent* component : std::vector<TppComponent*>(selection_))
    if (IsTextComponent(component)) {
      aChange(component);
      changed = true;
    }
  if (!changed) return;
  UpdateSelectionRect();
  for (TppSelectionObject* object : selectionObjects_) object->UpdateBounds();
  NotifyModified();
}

void TppDesignerWindow::ApplyToOtherComponents(const std::function<void(TppPrintable*)>& aChange) {
  bool changed = false;
  BeginRefresh();
  try {
    for (TppComponent* component : std::vector<TppComponent*>(selection_))
      if (!IsTextComponent(component)) {
        aChange(component);
        changed = true;
      }
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
  if (changed) NotifyModified();
}

// ---- Format toolbar ----

void TppDesignerWindow::FontNameChange(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(*this, "Format");
  if (!format) return;
  TFont* chosen = Sender == format->FontNameButton() ? format->FontNameButton()->Font()
                                                      : format->FontComboBox()->GetFont();
  const String name = chosen->Name();
  const TFontCharset charset = chosen->Charset();
  defaultFont_->SetCharset(charset);
  defaultFont_->SetName(name);
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetCharset(charset);
    font.SetName(name);
    component->SetFont(&font);
  });
}

void TppDesignerWindow::FontSizeChange(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(*this, "Format");
  if (!format) return;
  if (Sender == format->FontSizeButton()) {
    defaultFont_->SetSize(format->FontSizeButton()->Font()->Size());
  } else {
    Integer size = 0;
    if (!TppCustomFormatToolbar::TryFontSize(format->FontSizeComboBox()->Text(), size)) {
      // No font size: the box shows the size in force again, and says why.
      format->FontSizeComboBox()->SetText(IntToStr(defaultFont_->Size()));
      ppShowMessageDialog(String(), TppCustomFormatToolbar::FontSizeRefusal(), mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
    defaultFont_->SetSize(size);
  }
  const Integer size = defaultFont_->Size();
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetSize(size);
    component->SetFont(&font);
  });
}

void TppDesignerWindow::FontSizeKeyPress(TObject* Sender, char& Key) {
  if (Key != '\r') return;
  Key = 0;
  FontSizeChange(Sender);
}

void TppDesignerWindow::FontSizeExit(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(*this, "Format");
  // Leaving the box on the size it showed changes nothing.
  if (!format || format->FontSizeComboBox()->Text() == IntToStr(defaultFont_->Size())) return;
  FontSizeChange(Sender);
}

void TppDesignerWindow::FontStyleClick(TObject* Sender) {
  auto* button = dynamic_cast<TppToolbarButton*>(Sender);
  auto* format = Bar<TppCustomFormatToolbar>(*this, "Format");
  if (!button || !format) return;
  const TFontStyle style = button == format->BoldButton()     ? fsBold
                           : button == format->ItalicButton() ? fsItalic
                                                              : fsUnderline;
  const bool add = button->Down() && !defaultFont_->Style().Contains(style);
  defaultFont_->SetStyle(add ? defaultFont_->Style() << style : defaultFont_->Style() >> style);
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetStyle(add ? font.Style() << style : font.Style() >> style);
    component->SetFont(&font);
  });
}

void TppDesignerWindow::TextAlignmentClick(TObject* Sender) {
  auto* format = Bar<TppCustomFormatToolbar>(*this, "Format");
  if (!format) return;
  TppTextAlignment alignment = taLeftJustified;
  if (Sender == format->CenterButton()) alignment = taCentered;
  else if (Sender == format->AlignRightButton()) alignment = taRightJustified;
  else if (Sender == format->JustifyButton()) alignment = taFullJustified;
  DefaultAlignment = alignment == taCentered         ? taCenter
                     : alignment == taRightJustified ? taRightJustify
                                                     : taLeftJustify;
  ApplyToTextComponents([&](TppPrintable* component) { component->SetTextAlignment(alignment); });
}

void TppDesignerWindow::FontColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clBlack;
  bool clear = false;
  button->GetColor(color, clear);
  ApplyToTextComponents([&](TppPrintable* component) {
    TFont font;
    font.Assign(component->Font());
    font.SetColor(color);
    component->SetFont(&font);
  });
}

void TppDesignerWindow::HighlightColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clWhite;
  bool clear = false;
  button->GetColor(color, clear);
  ApplyToTextComponents([&](TppPrintable* component) { component->SetFillColor(color, clear); });
}

// ---- Draw toolbar ----

void TppDesignerWindow::FillColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clWhite;
  bool clear = false;
  button->GetColor(color, clear);
  ApplyToOtherComponents([&](TppPrintable* component) { component->SetFillColor(color, clear); });
}

void TppDesignerWindow::LineColorChange(TObject* Sender) {
  auto* button = dynamic_cast<TppColorButton*>(Sender);
  if (!button) return;
  TColor color = clBlack;
  bool clear = false;
  button->GetColor(color, clear);
  ApplyToOtherComponents([&](TppPrintable* component) { component->SetForeColor(color, clear); });
}

void TppDesignerWindow::LineThicknessChange(TObject* Sender) {
  auto* button = dynamic_cast<TppLineThicknessButton*>(Sender);
  if (!button) return;
  ApplyToOtherComponents([&](TppPrintable* component) {
    if (auto* line = dynamic_cast<TppLine*>(component)) {
      line->SetWeight(button->LineThickness());
      line->SetStyle(button->LineStyle());
    }
  });
}

void TppDesignerWindow::LineStyleChange(TObject* Sender) {
  auto* button = dynamic_cast<TppLineStyleButton*>(Sender);
  if (!button) return;
  ApplyToOtherComponents([&](TppPrintable* component) {
    if (auto* graphic = dynamic_cast<TppCustomGraphic*>(component)) {
      TPen pen;
      pen.Assign(graphic->Pen());
      pen.SetStyle(button->LineStyle());
      graphic->SetPen(&pen);
    }
  });
}

// ---- Edit menu ----

void TppDesignerWindow::EditBringToFrontClick(TObject*) {
  if (!primary_) return;
  for (TppComponent* component : std::vector<TppComponent*>(selection_)) component->BringToFront();
  // The handles go above the controls again.
  for (TppSelectionObject* object : selectionObjects_) object->ShowHandles(true);
  NotifyModified();
}

void TppDesignerWindow::EditSendToBackClick(TObject*) {
  if (!primary_) return;
  for (TppComponent* component : std::vector<TppComponent*>(selection_)) component->SendToBack();
  for (TppSelectionObject* object : selectionObjects_) object->ShowHandles(true);
  NotifyModified();
}

void TppDesignerWindow::EditSelectAllClick(TObject*) {
  if (auto* edit = Bar<TppEditToolbar>(*this, "Edit"); edit && ActiveControl() == edit->Edit()) {
    edit->Edit()->SelectAll();
    return;
  }
  // Ctrl+A in a box of the toolbars (the font size box) is the box's own.
  if (auto* box = dynamic_cast<TCustomComboBox*>(ActiveControl()); box && box->Style() == csDropDown) {
    if (auto* combo = qobject_cast<QComboBox*>(box->WidgetIfAllocated()); combo && combo->lineEdit())
      combo->lineEdit()->selectAll();
    return;
  }
  if (!currentReport_) return;
  BeginRefresh();
  try {
    ClearSelection(false);
    for (int b = 0; b < currentReport_->GetBandCount(); ++b) {
      TppBand* band = currentReport_->GetBand(b);
      for (int i = 0; i < band->GetObjectCount(); ++i) AddToSelection(band->GetObject(i));
    }
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
}
