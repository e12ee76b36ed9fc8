/*
 * Edits text lines in a resizable form around one memo, which holds the whole working state:
 * SetLines copies the caller's lines in, loading replaces them, saving writes them out, and
 * GetLines hands back the memo's own list. OK and Cancel just set the modal result, so taking over
 * the edited lines after mrOk is up to the caller.
 */
#include "report/designer/dialogs/MemoDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileDialogs.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

constexpr const char* kFilter = "Text files (*.TXT)|*.TXT|All files (*.*)|*.*";

}  // namespace

TppMemoDialog::TppMemoDialog(TComponent* aOwner) : TppCustomMemoDialog(aOwner) {
  SetColor(clBtnFace);
  SetBorderStyle(bsSizeable);
  memLines = ppPlaceControl<TMemo>(this, this, 8, 8, 384, 220);
  memLines->SetAnchors({akLeft, akTop, akRight, akBottom});
  btnLoad = ppPlaceControl<TButton>(this, this, 8, 236, 75, 25);
  btnLoad->OnClick = TNotifyEvent(this, &TppMemoDialog::btnLoadClick);
  btnSave = ppPlaceControl<TButton>(this, this, 88, 236, 75, 25);
  btnSave->OnClick = TNotifyEvent(this, &TppMemoDialog::btnSaveClick);
  btnOK = ppPlaceControl<TButton>(this, this, 236, 236, 75, 25);
  btnOK->SetModalResult(mrOk);
  btnCancel = ppPlaceControl<TButton>(this, this, 317, 236, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // When the form is resized, the file buttons keep to the bottom left and the closing buttons to
  // the bottom right, while the memo's four anchors make it stretch.
  for (TButton* button : {btnLoad, btnSave}) button->SetAnchors({akLeft, akBottom});
  for (TButton* button : {btnOK, btnCancel}) button->SetAnchors({akRight, akBottom});
  dlgOpen = new TOpenDialog(this);
  dlgOpen->SetFilter(kFilter);
  dlgOpen->SetOptions(TOpenOptions{ofFileMustExist});
  dlgSave = new TSaveDialog(this);
  dlgSave->SetFilter(kFilter);
  // Added to a name typed without an extension: notes is saved as notes.TXT.
  dlgSave->SetDefaultExt("TXT");
  dlgSave->SetOptions(TOpenOptions{ofOverwritePrompt, ofPathMustExist, ofHideReadOnly});
  SetClientWidth(400);
  SetClientHeight(269);
  LanguageChanged();
}

void TppMemoDialog::LanguageChanged() {
  SetCaption(ppLoadStr(211));
  btnLoad->SetCaption(ppLoadStr(266));
  btnSave->SetCaption(ppLoadStr(268));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

TStrings* TppMemoDialog::GetLines() { return memLines->Lines(); }

void TppMemoDialog::SetLines(TStrings* aLines) {
  if (aLines) memLines->Lines()->Assign(aLines);
  else memLines->Lines()->Clear();
}

void TppMemoDialog::btnLoadClick(TObject*) {
  if (!dlgOpen->Execute()) return;
  // Replaces the whole text in the memo. The name is recorded after the load returns, so a load
  // that raises leaves LastFileName at the earlier file.
  memLines->Lines()->LoadFromFile(dlgOpen->FileName());
  lastFileName_ = dlgOpen->FileName();
}

void TppMemoDialog::btnSaveClick(TObject*) {
  dlgSave->SetFileName("*.TXT");
  if (!dlgSave->Execute()) return;
  memLines->Lines()->SaveToFile(dlgSave->FileName());
  lastFileName_ = dlgSave->FileName();
}

void RegisterMemoDialogClass() {
  RegisterReplaceableForm(TppCustomMemoDialog::StaticClass(), TppMemoDialog::StaticClass());
}

void UnregisterMemoDialogClass() {
  UnregisterReplaceableForm(TppCustomMemoDialog::StaticClass());
}
