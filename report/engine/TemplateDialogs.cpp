/*
 * Builds the two template dialogs control by control and registers them for the abstract classes
 * through which templates reach them. The name dialog refills its list from the pipeline on each
 * activation, copies a picked name into the edit, and checks the edit's text in its close query
 * according to the mode. It hands back only a modal result and a name. The error dialog shows a
 * message and answers with one of three modal results.
 */
#include "report/engine/TemplateDialogs.h"

#include "platform/data/DataSetTypes.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/Variant.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The modal result is what ends the dialog, so the buttons need no click handlers of their own.
TButton* PlaceButton(TppForm* aForm, Integer aLeft, Integer aTop, TModalResult aResult) {
  auto* button = ppPlaceControl<TButton>(aForm, aForm, aLeft, aTop, 75, 25);
  button->SetModalResult(aResult);
  return button;
}

// Sets the client size rather than the outer size, so the fixed control coordinates fit whatever
// the border width. The negative font height means character height in pixels, without internal
// leading.
void SetUpDialogForm(TppForm* aForm, Integer aClientWidth, Integer aClientHeight) {
  aForm->SetBorderStyle(bsDialog);
  aForm->SetColor(clBtnFace);
  aForm->Font()->SetName("MS Sans Serif");
  aForm->Font()->SetHeight(-11);
  aForm->SetClientWidth(aClientWidth);
  aForm->SetClientHeight(aClientHeight);
}

}  // namespace

// ---- TppTemplateDialog ----------------------------------------------------------------------

TppTemplateDialog::TppTemplateDialog(TComponent* aOwner) : TppCustomTemplateDialog(aOwner) {
  SetUpDialogForm(this, 419, 265);
  // The English captions set in this constructor last only until Activate replaces them from the
  // resource strings.
  SetCaption("Open");
  hdrList = ppPlaceControl<THeader>(this, this, 6, 8, 406, 20);
  hdrList->Sections()->Add("Name");
  hdrList->SetSectionWidth(0, 406);
  lbxTemplates = ppPlaceControl<TListBox>(this, this, 6, 28, 406, 167);
  lbxTemplates->SetSorted(true);
  lbxTemplates->OnChange = TNotifyEvent(this, &TppTemplateDialog::lbxTemplatesClick);
  lbxTemplates->OnDblClick = TNotifyEvent(this, &TppTemplateDialog::lbxTemplatesDblClick);
  lblTemplateName = ppPlaceControl<TLabel>(this, this, 6, 206, 60, 13);
  lblTemplateName->SetCaption("Name");
  edtTemplateName = ppPlaceControl<TEdit>(this, this, 68, 202, 265, 21);
  btnOK = PlaceButton(this, 256, 234, mrOk);
  btnOK->SetDefault(true);
  btnOK->SetCaption("&Open");
  btnCancel = PlaceButton(this, 337, 234, mrCancel);
  btnCancel->SetCancel(true);
  btnCancel->SetCaption("Cancel");
  // The close query can veto OK, which is how a bad name keeps the dialog open.
  OnCloseQuery = TCloseQueryEvent(this, &TppTemplateDialog::FormCloseQuery);
}

// Null when there is no pipeline or it is of another type; FillNames and LocateName both check for
// that.
TppDataPipeline* TppTemplateDialog::Pipeline() const { return dynamic_cast<TppDataPipeline*>(DataPipeline()); }

String TppTemplateDialog::GetTemplateName() { return edtTemplateName->Text(); }
void TppTemplateDialog::SetTemplateName(const String& aName) { edtTemplateName->SetText(aName); }
TStrings* TppTemplateDialog::GetTemplateNames() { return lbxTemplates->Items(); }
// Names assigned here survive activation only when there is no pipeline, because FillNames clears
// the list otherwise.
void TppTemplateDialog::SetTemplateNames(TStrings* aNames) { lbxTemplates->Items()->Assign(aNames); }

void TppTemplateDialog::Activate() {
  inherited::Activate();
  FillNames();
  // Selecting the whole name lets the first key typed replace it.
  edtTemplateName->SelectAll();
  if (Mode == kSaveMode) {
    // Uses the name as it stands at activation; later typing does not change the caption.
    SetCaption(ppLoadStr(362) + " " + GetTemplateName() + " " + "As");
    btnOK->SetCaption(ppLoadStr(138));
  } else {
    SetCaption(ppLoadStr(361));
    btnOK->SetCaption(ppLoadStr(134));
  }
  btnCancel->SetCaption(ppLoadStr(5));
  hdrList->Sections()->SetStrings(0, ppLoadStr(569));
  lblTemplateName->SetCaption(ppLoadStr(569));
  SetActiveControl(edtTemplateName);
}

void TppTemplateDialog::FillNames() {
  TppDataPipeline* pipeline = Pipeline();
  // Without a pipeline the list keeps what it held.
  if (!pipeline) return;
  // A closed pipeline is opened here and stays open afterwards.
  if (!pipeline->GetActive()) pipeline->Open();
  TStrings* names = lbxTemplates->Items();
  names->BeginUpdate();
  names->Clear();
  // The walk moves the pipeline's own record position and leaves it at the end. An empty table
  // skips the loop and leaves an empty list.
  pipeline->First();
  while (!pipeline->GetEOF()) {
    names->Add(pipeline->GetFieldAsString(NameField));
    pipeline->Next();
  }
  names->EndUpdate();
}

// Matches without regard to case, so "invoice" finds "Invoice" and saving under it asks about
// replacement. Without a pipeline the answer is false, so open mode refuses the name.
bool TppTemplateDialog::LocateName() {
  TppDataPipeline* pipeline = Pipeline();
  return pipeline && pipeline->Locate(NameField, Variant(GetTemplateName()), loCaseInsensitive);
}

void TppTemplateDialog::lbxTemplatesClick(TObject* Sender) {
  (void)Sender;
  const Integer index = lbxTemplates->ItemIndex();
  // The index is -1 when nothing is selected, and the typed name then stays.
  if (index >= 0) SetTemplateName(lbxTemplates->Items()->Strings(index));
}

void TppTemplateDialog::lbxTemplatesDblClick(TObject* Sender) {
  // The name must be copied first, because the close query reads the edit and not the list.
  lbxTemplatesClick(Sender);
  btnOK->Click();
}

void TppTemplateDialog::FormCloseQuery(TObject* Sender, bool& CanClose) {
  (void)Sender;
  // Cancel skips the checks, so an empty or unknown name does not hold the user in the dialog.
  if (ModalResult() == mrCancel) return;
  const String name = GetTemplateName();
  if (name.empty()) {
    CanClose = false;
    return;
  }
  const bool found = LocateName();
  if (Mode == kSaveMode) {
    // The question is asked only when the name was found; a new name closes at once, and an answer
    // other than Yes keeps the dialog open.
    CanClose = !found || ppShowMessageDialog(String(), name + " already exists.\r\n\r\nReplace existing report?",
                                             mtWarning, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
  } else {
    CanClose = found;
    if (!found) ppShowMessageDialog(String(), "Record not found: " + name, mtInformation, TMsgDlgButtons{mbOK});
  }
}

void TppTemplateDialog::Publish(TPublisher<TppTemplateDialog>& p) {
  p.Method("lbxTemplatesClick", &TppTemplateDialog::lbxTemplatesClick);
  p.Method("lbxTemplatesDblClick", &TppTemplateDialog::lbxTemplatesDblClick);
  p.Method("FormCloseQuery", &TppTemplateDialog::FormCloseQuery);
}

// ---- TppTemplateErrorDialog -----------------------------------------------------------------

TppTemplateErrorDialog::TppTemplateErrorDialog(TComponent* aOwner) : TppCustomTemplateErrorDialog(aOwner) {
  SetUpDialogForm(this, 307, 121);
  SetPosition(poScreenCenter);
  bvlMessage = ppPlaceControl<TBevel>(this, this, 8, 8, 291, 74);
  lblMessage = ppPlaceControl<TLabel>(this, this, 14, 12, 280, 66);
  // A fixed size keeps a long message inside the bevel, where it wraps at 280 pixels.
  lblMessage->SetAutoSize(false);
  lblMessage->SetWordWrap(true);
  btnIgnore = PlaceButton(this, 62, 90, mrIgnore);
  // Enter ignores this one error, while Escape cancels.
  btnIgnore->SetDefault(true);
  btnCancel = PlaceButton(this, 224, 90, mrCancel);
  btnCancel->SetCancel(true);
  // Sits between the other two: 62 + 75 = 137 and 143 + 75 = 218, which leaves 6 pixels on either
  // side.
  btnIgnoreAll = PlaceButton(this, 143, 90, mrAll);
  // Supplies the captions, so it must come after the three buttons exist.
  LanguageChanged();
}

String TppTemplateErrorDialog::GetMessage() { return lblMessage->Caption(); }
void TppTemplateErrorDialog::SetMessage(const String& aMessage) { lblMessage->SetCaption(aMessage); }

// Leaves the message label alone, so an error already shown survives a change of language.
void TppTemplateErrorDialog::LanguageChanged() {
  SetCaption(ppLoadStr(418));
  btnIgnore->SetCaption(ppLoadStr(416));
  btnCancel->SetCaption(ppLoadStr(5));
  btnIgnoreAll->SetCaption(ppLoadStr(417));
}

// ---- registration ---------------------------------------------------------------------------

void ppRegisterTemplateDialogs() {
  RegisterReplaceableForm(TppCustomTemplateDialog::StaticClass(), TppTemplateDialog::StaticClass());
  RegisterReplaceableForm(TppCustomTemplateErrorDialog::StaticClass(), TppTemplateErrorDialog::StaticClass());
}

// Removes by the abstract class alone, the key used when registering.
void ppUnregisterTemplateDialogs() {
  UnregisterReplaceableForm(TppCustomTemplateDialog::StaticClass());
  UnregisterReplaceableForm(TppCustomTemplateErrorDialog::StaticClass());
}
