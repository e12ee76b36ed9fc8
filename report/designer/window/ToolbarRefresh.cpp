// The toolbars follow the selection: palettes enabled by what is selected, the format and draw
// controls showing the first text component's, line's or other component's values, and the
// edit toolbar offering the single selected component's own property with its editor.
#include <memory>

#include "platform/gui/Clipboard.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicsObjects.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerToolWindows.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Field.h"
#include "report/engine/Graphics.h"
#include "report/engine/Line.h"
#include "report/engine/Report.h"
#include "report/engine/Memo.h"
#include "report/engine/Text.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Text means either family here, custom text or custom memo. StyleSourcesOf relies on this split
// to decide whether a component feeds the format controls or the draw controls.
bool IsText(TppPrintable* aComponent) {
  return dynamic_cast<TppCustomText*>(aComponent) || dynamic_cast<TppCustomMemo*>(aComponent);
}

// Gives null both when the window owns nothing by that name and when what it finds is not a T, so
// callers test the result before using it.
template <class T>
T* RefreshBar(TppDesignerWindow& aWindow, const char* aName) {
  return dynamic_cast<T*>(aWindow.FindComponent(aName));
}

// The Report's pipelines by user name, the pipeline as object.
void FillPipelines(TComboBox* aCombo, TppCustomReport* aReport) {
  TppDataPipelineList pipelines(aReport);
  aCombo->Items()->Assign(&pipelines);
}

// The box shows a value without taking it for the user's typing.
void ShowEditText(TEdit* aEdit, const String& aText) {
  const TNotifyEvent change = aEdit->OnChange;
  aEdit->OnChange = nullptr;
  aEdit->SetText(aText);
  aEdit->OnChange = change;
}

// No editor: the box is emptied without that counting as typing.
void ShowNoEditor(TppEditToolbar* aBar) {
  const TNotifyEvent change = aBar->Edit()->OnChange;
  aBar->Edit()->OnChange = nullptr;
  aBar->ShowEditControl(nullptr);
  aBar->Edit()->OnChange = change;
}

// Null when the component has no pipeline, and also when its pipeline is some other kind of object
// than a TppDataPipeline. Callers treat both cases as having no fields to offer.
TppDataPipeline* PipelineOf(TppPrintable* aComponent) {
  return dynamic_cast<TppDataPipeline*>(aComponent->DataPipeline());
}

// What of the selection the style controls show: the first text component, the first line and
// graphic, and the first other component with a colour (any one, when several are selected).
struct TSelectionStyleSources {
  TppPrintable* text = nullptr;
  TppPrintable* other = nullptr;
  TppLine* line = nullptr;
  TppCustomGraphic* graphic = nullptr;
  bool justifies = false;
};

// One pass in selection order, where the first match of each kind wins. Each kind is tested
// separately, so one component can fill several slots: a line selected first among several
// components becomes other as well as line.
TSelectionStyleSources StyleSourcesOf(const std::vector<TppComponent*>& aSelection) {
  TSelectionStyleSources s;
  for (TppComponent* component : aSelection) {
    // With a single non-text component, other is set only if HasColor is true, so the fill palette
    // stays shut for a colourless one. With two or more selected, the first non-text component is
    // taken without that test.
    if (IsText(component)) {
      if (!s.text) s.text = component;
    } else if (!s.other && (aSelection.size() > 1 || component->HasColor())) {
      s.other = component;
    }
    // One component that allows full justification is enough to enable the button for the whole
    // selection.
    if (component->AllowsFullJustification()) s.justifies = true;
    if (!s.line) s.line = dynamic_cast<TppLine*>(component);
    if (!s.graphic) s.graphic = dynamic_cast<TppCustomGraphic*>(component);
  }
  return s;
}

// A palette is open only when the selection holds something it applies to.
void EnableStylePalettes(const TSelectionStyleSources& s, TppDrawToolbar* aDraw, TppCustomFormatToolbar* aFormat) {
  // Either toolbar may be null and is then skipped. The line colour palette opens for a line or
  // for another component, because ShowDrawStyle can fill that button from both.
  if (aDraw) {
    aDraw->LineThicknessButton()->SetPaletteEnabled(s.line != nullptr);
    aDraw->LineStyleButton()->SetPaletteEnabled(s.graphic != nullptr);
    aDraw->FillColorButton()->SetPaletteEnabled(s.other != nullptr);
    aDraw->LineColorButton()->SetPaletteEnabled(s.other != nullptr || s.line != nullptr);
  }
  if (aFormat) {
    aFormat->TextColorButton()->SetPaletteEnabled(s.text != nullptr);
    aFormat->HighlightColorButton()->SetPaletteEnabled(s.text != nullptr);
    aFormat->JustifyButton()->SetEnabled(s.justifies);
  }
}

// The line's, the graphic's and the other component's pens and fills.
void ShowDrawStyle(const TSelectionStyleSources& s, TppDrawToolbar* aDraw) {
  if (s.line) {
    aDraw->LineThicknessButton()->SetLineThickness(s.line->Weight());
    aDraw->LineThicknessButton()->SetLineStyle(s.line->Style());
    aDraw->LineColorButton()->SetColor(s.line->Pen()->Color(), false);
  }
  if (s.graphic) aDraw->LineStyleButton()->SetLineStyle(s.graphic->Pen()->Style());
  // This comes after the line's block on purpose of precedence: when both sources exist, the line
  // colour button ends up with this component's fore colour. With a black line and a red other
  // component it shows red.
  if (s.other) {
    TColor color = clWhite;
    bool clear = false;
    s.other->GetFillColor(color, clear);
    aDraw->FillColorButton()->SetColor(color, clear);
    TColor fore = clBlack;
    bool foreClear = false;
    s.other->GetForeColor(fore, foreClear);
    aDraw->LineColorButton()->SetColor(fore, foreClear);
  }
}

}  // namespace

void TppDesignerToolWindows::RestoreDefaultFont() {
  // Arial at 10 is the fallback twice over: it stands when no storage can be created, and it is
  // passed as the default for each value read from the storage.
  String name = "Arial";
  Integer size = 10;
  if (std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance()) {
    name = storage->ReadString("Format", "DefaultFontName", name);
    size = storage->ReadInteger("Format", "DefaultFontSize", size);
  }
  window_.DefaultFont()->SetName(name);
  window_.DefaultFont()->SetSize(size);
  window_.DefaultFont()->SetStyle(TFontStyles());
  if (auto* format = RefreshBar<TppCustomFormatToolbar>(window_, "Format")) format->SetFont(window_.DefaultFont());
}

void TppDesignerToolWindows::RefreshToolbars() {
  // Besides a window that is closing or has no report or toolbars, this turns away calls made
  // while the design is itself refreshing. Nothing below may run before these tests, since it uses
  // the report and the selection directly.
  if (window_.HasState(TppDesignerState::Destroying) || !window_.CurrentReport() || !window_.Report() || !window_.Toolbars() || window_.Design().Refreshing())
    return;
  auto* format = RefreshBar<TppCustomFormatToolbar>(window_, "Format");
  auto* draw = RefreshBar<TppDrawToolbar>(window_, "Draw");
  const TSelectionStyleSources sources = StyleSourcesOf(window_.Design().Selection());
  EnableStylePalettes(sources, draw, format);
  // Without a text component the format toolbar's font and alignment stay as they were; only its
  // buttons have been disabled above.
  if (sources.text) ShowTextStyle(sources.text, format);
  if (draw) ShowDrawStyle(sources, draw);
  if (auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit")) RefreshEditToolbar(edit);
}

// The first text component's font becomes the one new text components get.
void TppDesignerToolWindows::ShowTextStyle(TppPrintable* aText, TppCustomFormatToolbar* aFormat) {
  // Done before the toolbar test, so the default font follows the selection even when there is no
  // Format toolbar.
  window_.DefaultFont()->Assign(aText->Font());
  if (!aFormat) return;
  aFormat->SetTextAlignment(aText->TextAlignment());
  aFormat->SetFont(aText->Font());
  aFormat->TextColorButton()->SetColor(aText->Font()->Color(), false);
}

// The single selected component's own property, in the editor its kind asks for.
void TppDesignerToolWindows::RefreshEditToolbar(TppEditToolbar* edit) {
  TppComponent* single = window_.Design().SingleSelected();
  // The name is asked for only when there is a component; an empty name means the component offers
  // nothing to edit and is handled like no single selection.
  const String property = single ? single->DefaultPropName() : String();
  if (!single || property.empty()) {
    ShowNoEditor(edit);
    return;
  }
  TComboBox* values = edit->PanelComboBox();
  TComboBox* pipelines = edit->FirstComboBox();
  switch (single->DefaultPropEditType()) {
    // Both kinds look the same here but are stored differently: EditBoxChange writes etNone to the
    // component at each change, while etEdit waits for EditBoxExit, reached on leaving the box or
    // pressing Enter.
    case etNone:
    case etEdit:
      edit->ShowEditControl(edit->Edit());
      ShowEditText(edit->Edit(), ppGetStrProp(single, property));
      edit->Edit()->SetHint(single->GetDefaultPropHint());
      break;
    case etValueList: {
      edit->ShowEditControl(values);
      // FillFieldCombo leaves this same combo sorted. Here the position of an entry is the
      // property's ordinal value, so sorting must be off before the list is filled: ordinal 2 has
      // to select the third entry.
      values->SetSorted(false);
      values->Items()->Clear();
      single->GetDefaultPropList(values->Items());
      values->SetItemIndex(static_cast<Integer>(ppGetOrdProp(single, property)));
      values->SetHint(single->GetDefaultPropHint());
      break;
    }
    case etPipeline: {
      edit->ShowEditControl(values);
      values->SetSorted(false);
      FillPipelines(values, window_.Report());
      // A component without a pipeline, or with one that is not in the list, gives -1, which
      // leaves the combo with no selection.
      values->SetItemIndex(values->Items()->IndexOfObject(single->DataPipeline()));
      values->SetHint(ppLoadStr(606));
      break;
    }
    case etList: {
      // A component that is not data-aware has no pipeline or field to choose, so a value combo
      // still showing from an earlier selection is taken away.
      if (!single->IsDataAware()) {
        if (values->Visible()) ShowNoEditor(edit);
        break;
      }
      edit->ShowEditControl(pipelines);
      pipelines->SetHint(ppLoadStr(606));
      FillPipelines(pipelines, window_.Report());
      TppDataPipeline* pipeline = PipelineOf(single);
      pipelines->SetItemIndex(pipeline ? pipelines->Items()->IndexOf(pipeline->UserName()) : -1);
      // Runs last and fills the second combo, the fields, from the pipeline the component holds
      // now.
      FillFieldCombo(single);
      break;
    }
  }
}

// The value combo lists the component's pipeline's fields by display name, sorted, and selects
// the component's field.
void TppDesignerToolWindows::FillFieldCombo(TppPrintable* aComponent) {
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  if (!edit) return;
  TComboBox* values = edit->PanelComboBox();
  // Emptied before the pipeline is looked up, so a component without one shows an empty list
  // rather than the previous component's fields.
  values->Items()->Clear();
  values->SetSorted(true);
  TppDataPipeline* pipeline = PipelineOf(aComponent);
  if (!pipeline) return;
  for (Integer i = 0; i < pipeline->GetFieldCount(); ++i)
    if (TppField* field = pipeline->GetField(i)) values->Items()->AddObject(field->FieldAlias(), field);
  // Looked up by alias only after all entries are in. The list is sorted, so an entry's position
  // says nothing about the field's index in the pipeline.
  values->SetItemIndex(values->Items()->IndexOf(pipeline->GetFieldAlias(aComponent->DataField())));
}

// ---- edit toolbar ----

void TppDesignerToolWindows::EditBoxEnter(TObject*) {
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  if (!edit) return;
  // Starts the one-step text history for this visit to the box: the current text is recorded and
  // there is no previous one yet.
  editBoxCurrent_ = edit->Edit()->Text();
  editBoxPrevious_.clear();
  if (TMenuItem* paste = window_.MenuItemNamed("mniEditPaste")) paste->SetEnabled(Clipboard()->HasFormat(CF_TEXT));
}

void TppDesignerToolWindows::EditBoxExit(TObject*) {
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  TppComponent* single = window_.Design().SingleSelected();
  editBoxCurrent_.clear();
  editBoxPrevious_.clear();
  if (!edit || !single || single->DefaultPropName().empty()) return;
  // Only etEdit is stored at this point. An etNone property was already written by EditBoxChange
  // while the text changed, and the other kinds do not use the box.
  if (single->DefaultPropEditType() != etEdit) return;
  ppSetStrProp(single, single->DefaultPropName(), edit->Edit()->Text());
  // The new value may change the component's size, so each selection object takes its bounds again
  // first, and the selection rectangle is updated from them afterwards.
  for (TppSelectionObject* object : window_.Design().SelectionObjects()) object->UpdateBounds(), object->ShowHandles(true);
  window_.Design().UpdateSelectionRect();
  window_.NotifyModified();
}

void TppDesignerToolWindows::EditBoxKeyPress(TObject* Sender, char& Key) {
  if (Key != '\r') return;
  // Zeroing the key consumes the Enter, so the box does not handle it as a character as well.
  Key = 0;
  // Enter stores the text along the same path as leaving the box. The property is then read back,
  // so the box shows the value as the component holds it.
  EditBoxExit(Sender);
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  if (TppComponent* single = window_.Design().SingleSelected(); edit && single)
    ShowEditText(edit->Edit(), ppGetStrProp(single, single->DefaultPropName()));
}

void TppDesignerToolWindows::EditBoxChange(TObject*) {
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  TppComponent* single = window_.Design().SingleSelected();
  if (!edit || !single || !edit->Edit()->Enabled() || single->DefaultPropName().empty()) return;
  // The history moves on one step. If the box was entered with "ab" and a "c" is typed, previous
  // becomes "ab" and current "abc".
  editBoxPrevious_ = editBoxCurrent_;
  editBoxCurrent_ = edit->Edit()->Text();
  if (single->DefaultPropEditType() != etNone) return;
  const String property = single->DefaultPropName();
  ppSetStrProp(single, property, editBoxCurrent_);
  const String shown = ppGetStrProp(single, property);
  // The component may hold something other than what was typed. The box is rewritten only if the
  // two differ, as setting its text on each keystroke would disturb the caret.
  if (shown != edit->Edit()->Text()) ShowEditText(edit->Edit(), shown);
  for (TppSelectionObject* object : window_.Design().SelectionObjects()) object->UpdateBounds(), object->ShowHandles(true);
  window_.Design().UpdateSelectionRect();
  window_.NotifyModified();
}

void TppDesignerToolWindows::ValueComboChange(TObject*) {
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  TppComponent* single = window_.Design().SingleSelected();
  if (!edit || !single) return;
  TComboBox* values = edit->PanelComboBox();
  const Integer index = values->ItemIndex();
  switch (single->DefaultPropEditType()) {
    case etList: {
      TppDataPipeline* pipeline = PipelineOf(single);
      if (!pipeline) {
        values->SetItemIndex(-1);
        return;
      }
      if (index < 0) return;
      // The list shows aliases while the component stores the field's own name, so the chosen text
      // is translated back through the pipeline.
      TppField* field = pipeline->GetFieldForAlias(values->Items()->Strings(index));
      if (!field) return;
      single->SetDataField(field->FieldName());
      window_.OnAssignField.CallIfAssigned(single);
      break;
    }
    case etPipeline:
      if (index >= 0) single->SetDataPipeline(dynamic_cast<TppCommunicator*>(values->Items()->Objects(index)));
      break;
    case etValueList:
      // The index is stored directly as the ordinal, which holds because RefreshEditToolbar fills
      // this list unsorted.
      if (index >= 0) ppSetOrdProp(single, single->DefaultPropName(), index);
      break;
    default:
      return;
  }
  window_.NotifyModified();
}

void TppDesignerToolWindows::PipelineComboChange(TObject*) {
  auto* edit = RefreshBar<TppEditToolbar>(window_, "Edit");
  TppComponent* single = window_.Design().SingleSelected();
  if (!edit || !single || !single->IsDataAware()) return;
  TComboBox* pipelines = edit->FirstComboBox();
  const Integer index = pipelines->ItemIndex();
  if (index < 0) return;
  single->SetDataPipeline(dynamic_cast<TppCommunicator*>(pipelines->Items()->Objects(index)));
  // Must follow SetDataPipeline, because FillFieldCombo reads the pipeline from the component and
  // would otherwise list the old one's fields.
  FillFieldCombo(single);
  window_.NotifyModified();
}
