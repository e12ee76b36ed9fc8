// Memo and rich-text cells: the text a cell shows ("(Memo)", the memo's text, or the plain text
// of rich text read by a hidden rich edit) and the memo dialog that edits the current one.
#include <memory>

#include "controls/foundation/CompositeClassSlots.h"
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The hidden editor of rich-text cells: of the class the composite library put in the slot,
// else the platform's.
TCustomRichEdit* CreateCellRichEdit(TwwDBGrid* Grid) {
  TCustomRichEdit* editor = nullptr;
  if (TClass slotClass = CompositeClassSlots().GridRichEdit) {
    std::unique_ptr<TObject> made(slotClass->NewInstance(Grid));
    if ((editor = dynamic_cast<TCustomRichEdit*>(made.get()))) made.release();
  }
  if (!editor) editor = new TRichEdit(Grid);
  editor->SetBorderStyle(bsNone);
  editor->SetVisible(false);
  editor->SetParent(Grid);
  return editor;
}

void LoadWholeRichText(TCustomRichEdit* Editor, TField* Field) {
  TMemoryStream stream;
  if (std::unique_ptr<TStream> blob = Field->DataSet()->CreateBlobStream(Field, bmRead)) stream.CopyFrom(*blob, 0);
  stream.SetPosition(0);
  Editor->SetPlainText(false);
  Editor->Lines()->LoadFromStream(stream);
}

}  // namespace

void TwwDBGrid::AllowProtectedChange(TObject*, Integer, Integer, bool& AllowChange) { AllowChange = true; }

String TwwDBGrid::RichTextOf(TField* Field) {
  if (!richEdit_) richEdit_ = CreateCellRichEdit(this);
  // Text marked protected is the document's own: loading it must not be refused.
  const TRichEditProtectChange saved = richEdit_->OnProtectChange;
  richEdit_->OnProtectChange = TRichEditProtectChange(this, &TwwDBGrid::AllowProtectedChange);
  try {
    char head[5] = {};
    if (std::unique_ptr<TStream> blob = Field->DataSet()->CreateBlobStream(Field, bmRead))
      blob->Read(head, sizeof head);
    if (String(head, sizeof head) == "{\\rtf") {
      // A plain-text cell painted before leaves the editor in plain-text mode.
      richEdit_->SetPlainText(false);
      if (auto* reader = dynamic_cast<IwwGridRichTextReader*>(richEdit_))
        reader->ReadGridRichText(Field);
      else
        LoadWholeRichText(richEdit_, Field);
    } else {
      richEdit_->SetPlainText(true);
      richEdit_->Lines()->SetText(Field->AsString());
    }
  } catch (...) {
    richEdit_->OnProtectChange = saved;
    throw;
  }
  richEdit_->OnProtectChange = saved;
  return richEdit_->Text();
}

void TwwDBGrid::GetCellText(Integer DataCol, String& Text) {
  TField* field = GetColumnField(DataCol);
  if (!field) {
    Text.clear();
    return;
  }
  String type, parameter;
  GetControlInfo(field->FieldName(), type, parameter);
  if (field->IsBlob() && type == "RichEdit") {
    Text = RichTextOf(field);
  } else if (field->DataType() == ftMemo) {
    TDataSet* dataSet = field->DataSet();
    if (dataSet->IsEmpty() && dataSet->State() != dsInsert) {
      Text.clear();
    } else if (!memoAttributes_.Contains(mGridShow)) {
      Text = "(Memo)";
    } else {
      try {
        Text = field->AsString();
      } catch (const std::exception&) {
        Text = "(Memo)";
      }
    }
  } else if (auto* edit = dynamic_cast<TwwDBCustomEdit*>(NamedEditControl(field));
             edit && edit->MapStoredToDisplay(field->AsString(), Text)) {
    // The control's display text for a stored code reads from the left, as the control shows it.
    leftAlignText_ = true;
  } else {
    Text = field->DisplayText();
  }
}

void TwwDBGrid::ShowMemoDialog() {
  if (memoAttributes_.Contains(mDisableDialog)) return;
  TField* field = SelectedField();
  if (!field) return;
  auto dialog = std::make_unique<TwwMemoDialog>(this);
  struct AfterDialog {
    TwwDBGrid* grid;
    ~AfterDialog() {
      grid->InvalidateCell(grid->Col(), grid->Row());
      grid->SetEditorMode(false);
    }
  } after{this};
  dialog->SetDataSource(DataSource());
  dialog->SetDataField(field->FieldName());
  TwwMemoAttributes attributes = memoAttributes_;
  if (!Editable() || field->ReadOnly()) attributes.Include(mViewOnly);
  dialog->SetMemoAttributes(attributes);
  dialog->SetCaption(StringReplace(field->DisplayLabel(), "~", " ", TReplaceFlags() << rfReplaceAll));
  dialog->SetFont(Font());
  dialog->DlgLeft = -1;
  if (OnMemoOpen) OnMemoOpen(this, dialog.get());
  const bool ok = dialog->Execute();
  if (OnMemoClose) OnMemoClose(this, !ok);
}
