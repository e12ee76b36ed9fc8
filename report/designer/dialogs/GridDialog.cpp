/*
 * Edits the grid options kept in the inherited fields DisplayGrid, SnapToGrid, GridSizeX and
 * GridSizeY. Activate copies the fields into the controls; the check boxes write back on a click,
 * and the size edits write back through CheckSize on losing the focus or on Enter. CheckSize
 * leaves its verdict in Valid, which btnOKClick reads to decide whether the dialog may close. The
 * fields change while the dialog is still open, so their values are final only once it closes with
 * mrOk.
 */
#include "report/designer/dialogs/GridDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

constexpr Integer kMinGridSize = 2, kMaxGridSize = 128, kDefaultGridSize = 8;

// Both bounds are allowed: 2 and 128 pass, 1 and 129 do not.
bool InRange(Integer aSize) { return aSize >= kMinGridSize && aSize <= kMaxGridSize; }

}  // namespace

TppGridDialog::TppGridDialog(TComponent* aOwner) : TppCustomGridDialog(aOwner) {
  SetColor(clBtnFace);
  cbxDisplayGrid = ppPlaceControl<TCheckBox>(this, this, 12, 12, 160, 17);
  cbxDisplayGrid->OnClick = TNotifyEvent(this, &TppGridDialog::cbxDisplayGridClick);
  cbxSnapToGrid = ppPlaceControl<TCheckBox>(this, this, 12, 34, 160, 17);
  cbxSnapToGrid->OnClick = TNotifyEvent(this, &TppGridDialog::cbxSnapToGridClick);
  lblXGridSize = ppPlaceControl<TLabel>(this, this, 12, 64, 80, 13);
  lblXGridSize->OnClick = TNotifyEvent(this, &TppGridDialog::lblXGridSizeClick);
  edtXGridSize = ppPlaceControl<TEdit>(this, this, 100, 60, 50, 21);
  edtXGridSize->OnExit = TNotifyEvent(this, &TppGridDialog::edtXGridSizeChange);
  edtXGridSize->OnKeyPress = TKeyPressEvent(this, &TppGridDialog::edtXGridSizeKeyPress);
  lblYGridSize = ppPlaceControl<TLabel>(this, this, 12, 92, 80, 13);
  lblYGridSize->OnClick = TNotifyEvent(this, &TppGridDialog::lblYGridSizeClick);
  edtYGridSize = ppPlaceControl<TEdit>(this, this, 100, 88, 50, 21);
  edtYGridSize->OnExit = TNotifyEvent(this, &TppGridDialog::edtYGridSizeChange);
  edtYGridSize->OnKeyPress = TKeyPressEvent(this, &TppGridDialog::edtYGridSizeKeyPress);
  btnOK = ppPlaceControl<TButton>(this, this, 12, 124, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppGridDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 92, 124, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(180);
  SetClientHeight(161);
  OnCreate = TNotifyEvent(this, &TppGridDialog::FormCreate);
  LanguageChanged();
}

void TppGridDialog::FormCreate(TObject*) { Valid = true; }

void TppGridDialog::LanguageChanged() {
  SetCaption(ppLoadStr(326));
  cbxDisplayGrid->SetCaption(ppLoadStr(345));
  cbxSnapToGrid->SetCaption(ppLoadStr(346));
  lblXGridSize->SetCaption(ppLoadStr(347));
  lblYGridSize->SetCaption(ppLoadStr(348));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

void TppGridDialog::Activate() {
  inherited::Activate();
  // Setting a box can raise its OnClick; loading_ makes the click handlers ignore that, so just
  // the user's own clicks reach the fields.
  loading_ = true;
  cbxSnapToGrid->SetChecked(SnapToGrid);
  cbxDisplayGrid->SetChecked(DisplayGrid);
  loading_ = false;
  // The fallback goes into the field as well as the edit, so a stored 0 or 200 becomes 8 even when
  // the user changes nothing.
  if (!InRange(GridSizeX)) GridSizeX = kDefaultGridSize;
  if (!InRange(GridSizeY)) GridSizeY = kDefaultGridSize;
  edtXGridSize->SetText(IntToStr(GridSizeX));
  edtYGridSize->SetText(IntToStr(GridSizeY));
}

// Leaving for Cancel checks nothing; text that is no whole number counts as 0.
void TppGridDialog::CheckSize(TEdit* aEdit, Integer& aSize, int aMessage) {
  if (ActiveControl() == btnCancel) return;
  const Integer size = StrToIntDef(aEdit->Text(), 0);
  Valid = InRange(size);
  if (Valid) {
    // Nothing but an accepted size is stored: after 200 is refused, aSize keeps its earlier value
    // while the edit still shows 200.
    aSize = size;
    aEdit->SetText(IntToStr(size));
    return;
  }
  ppShowMessageDialog(String(), ppLoadStr(aMessage), mtError, TMsgDlgButtons{mbOK});
  SetActiveControl(aEdit);
}

void TppGridDialog::btnOKClick(TObject*) {
  // Enter can press the default button while an edit still has the focus, so the exit check is
  // forced here to bring Valid up to date before it is read.
  ExitActiveEdit();
  // mrNone takes back the mrOk of the button and keeps the dialog open.
  if (!Valid) SetModalResult(mrNone);
}

void TppGridDialog::lblXGridSizeClick(TObject*) { SetActiveControl(edtXGridSize); }
void TppGridDialog::lblYGridSizeClick(TObject*) { SetActiveControl(edtYGridSize); }
void TppGridDialog::edtXGridSizeChange(TObject*) { CheckSize(edtXGridSize, GridSizeX, 349); }
void TppGridDialog::edtYGridSizeChange(TObject*) { CheckSize(edtYGridSize, GridSizeY, 350); }
void TppGridDialog::edtXGridSizeKeyPress(TObject*, char& Key) {
  // Enter checks the size without the edit losing the focus.
  if (Key == '\r') CheckSize(edtXGridSize, GridSizeX, 349);
}
void TppGridDialog::edtYGridSizeKeyPress(TObject*, char& Key) {
  if (Key == '\r') CheckSize(edtYGridSize, GridSizeY, 350);
}
void TppGridDialog::cbxSnapToGridClick(TObject*) {
  if (!loading_) SnapToGrid = cbxSnapToGrid->Checked();
}
void TppGridDialog::cbxDisplayGridClick(TObject*) {
  if (!loading_) DisplayGrid = cbxDisplayGrid->Checked();
}

// Has this dialog used wherever the designer asks for TppCustomGridDialog.
void RegisterGridDialogClasses() {
  RegisterReplaceableForm(TppCustomGridDialog::StaticClass(), TppGridDialog::StaticClass());
}

void UnregisterGridDialogClasses() {
  UnregisterReplaceableForm(TppCustomGridDialog::StaticClass());
}
