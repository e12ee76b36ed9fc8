// The crosstab wizard's form, built in code. Its texts are the report-writer messages, loaded
// once it has its wizard; the labels without a message carry no text.
#include "report/crosstab/design/CrossTabWizardDialog.h"

#include "platform/gui/Colors.h"
#include "report/crosstab/design/CrossTabDesigner.h"
#include "report/crosstab/design/CrossTabWizard.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Builds the wizard's window control by control and turns its events into calls on the wizard. The
// constructor lays out the button panel and a three-page notebook, fills pages 0 and 2, and leaves
// page 1 to FormCreate, which puts the designer panel there. LanguageChanged and the event
// handlers do nothing until SetWizard has been called, so the wizard has to be set before the
// texts are loaded. The handlers pass on a page step, a name or an orientation and store nothing
// here.
template <class T>
T* Place(TWinControl* aParent, TComponent* aOwner, Integer l, Integer t, Integer w, Integer h) {
  return ppPlaceControl<T>(aParent, aOwner, l, t, w, h);
}

}  // namespace

TppCrossTabWizardDialog::TppCrossTabWizardDialog(TComponent* AOwner) : TForm(AOwner) {
  CreateNew();
  SetBorderStyle(bsDialog);
  SetBorderIcons({});
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientWidth(492);
  // The height is shared by the two aligned parts: 325 for the notebook plus 48 for the button
  // panel makes 373.
  SetClientHeight(373);

  Panel1 = Place<TPanel>(this, this, 0, 325, 492, 48);
  Panel1->SetAlign(alBottom);
  Panel1->SetBevelOuter(bvNone);
  // The line above the buttons spans the panel as the dialog grows for the crosstab page.
  Bevel5 = Place<TBevel>(Panel1, this, 0, 0, 492, 2);
  Bevel5->SetAlign(alTop);
  Panel2 = Place<TPanel>(Panel1, this, 160, 4, 332, 44);
  // Right alignment keeps the four buttons at the right edge when the form grows; at the starting
  // width, 160 + 332 = 492.
  Panel2->SetAlign(alRight);
  Panel2->SetBevelOuter(bvNone);
  btnCancel = Place<TButton>(Panel2, this, 0, 12, 75, 25);
  // Cancel needs no handler: a button with a modal result ends the modal loop by itself.
  btnCancel->SetModalResult(mrCancel);
  btnBack = Place<TButton>(Panel2, this, 86, 12, 75, 25);
  // Next starts where Back ends (86 + 75 = 161), so the two stand as a pair between Cancel and
  // Finish.
  btnNext = Place<TButton>(Panel2, this, 161, 12, 75, 25);
  btnFinish = Place<TButton>(Panel2, this, 248, 12, 75, 25);
  btnBack->OnClick = TNotifyEvent(this, &TppCrossTabWizardDialog::btnBackClick);
  btnNext->OnClick = TNotifyEvent(this, &TppCrossTabWizardDialog::btnNextClick);
  btnFinish->OnClick = TNotifyEvent(this, &TppCrossTabWizardDialog::btnFinishClick);

  nbkWizard = Place<TNotebook>(this, this, 0, 0, 492, 325);
  nbkWizard->SetAlign(alClient);
  // A page's place in this list is the number given to PageControls, here and in FormCreate, so
  // the pages must be added before controls are placed on them.
  for (const char* page : {"Data Selection", "Calculations", "Finish"}) nbkWizard->Pages()->Add(page);

  TWinControl* p = nbkWizard->PageControls(0);
  Bevel19 = Place<TBevel>(p, this, 8, 84, 476, 2);
  Bevel20 = Place<TBevel>(p, this, 8, 300, 476, 2);
  Label34 = Place<TLabel>(p, this, 176, 8, 300, 13);
  imgSelectFields = Place<TImage>(p, this, 8, 8, 158, 69);
  lblPage1SelectFields = Place<TLabel>(p, this, 176, 24, 300, 13);
  lblPage1DataName = Place<TLabel>(p, this, 16, 100, 200, 13);
  cbxDataName = Place<TComboBox>(p, this, 16, 116, 200, 21);
  // The user can pick an entry but not type one, so the text handed to SetDataName comes from the
  // list.
  cbxDataName->SetStyle(csDropDownList);
  cbxDataName->OnChange = TNotifyEvent(this, &TppCrossTabWizardDialog::cbxDataNameChange);
  Label1 = Place<TLabel>(p, this, 16, 150, 200, 13);
  Label47 = Place<TLabel>(p, this, 16, 170, 200, 13);
  gbxOrientation = Place<TGroupBox>(p, this, 256, 100, 180, 90);
  const TNotifyEvent orientationClick(this, &TppCrossTabWizardDialog::gbxSimpleOrientationClick);
  rdbSimplePortrait = Place<TRadioButton>(gbxOrientation, this, 10, 24, 100, 17);
  rdbSimpleLandscape = Place<TRadioButton>(gbxOrientation, this, 10, 52, 100, 17);
  // Matches the wizard's initial orientation_ of 1. It is checked before the click handler is
  // attached, so the handler does not run for it.
  rdbSimpleLandscape->SetChecked(true);
  rdbSimplePortrait->OnClick = orientationClick;
  rdbSimpleLandscape->OnClick = orientationClick;
  imgOrientation = Place<TImage>(gbxOrientation, this, 130, 28, 32, 32);

  // Page 1 is passed over because FormCreate fills it.
  p = nbkWizard->PageControls(2);
  Label50 = Place<TLabel>(p, this, 176, 8, 300, 13);
  Bevel27 = Place<TBevel>(p, this, 8, 84, 476, 2);
  Bevel28 = Place<TBevel>(p, this, 8, 300, 476, 2);
  imgFinish = Place<TImage>(p, this, 8, 8, 158, 69);
  lblDescription = Place<TLabel>(p, this, 176, 96, 300, 13);
  edtDescription = Place<TEdit>(p, this, 176, 112, 300, 21);
  lblPage5ThatsAll = Place<TLabel>(p, this, 176, 148, 300, 26);
  lblPage5Preview = Place<TLabel>(p, this, 176, 180, 300, 26);
  rdbPreview = Place<TRadioButton>(p, this, 176, 216, 250, 17);
  rdbDesign = Place<TRadioButton>(p, this, 176, 240, 250, 17);
  // Preview and Design share the page as parent, so checking one clears the other; they are
  // independent of the orientation pair in its group box.
  rdbDesign->SetChecked(true);
  // Comes last because it needs the notebook and its page 1.
  FormCreate();
}

TppCrossTabWizardDialog::~TppCrossTabWizardDialog() { FormDestroy(); }

void TppCrossTabWizardDialog::FormCreate() {
  // The panel's dock and bar are owned by the panel's owner, which must be a form.
  designer_ = new TppCrossTabDesigner(this);
  designer_->SetParent(nbkWizard->PageControls(1));
  designer_->SetAlign(alClient);
}

void TppCrossTabWizardDialog::FormDestroy() {
  // Deleting an owned component also takes it off its owner's list, so the form does not free the
  // panel a second time.
  delete designer_;
  designer_ = nullptr;
}

void TppCrossTabWizardDialog::LanguageChanged() {
  if (!wizard_) return;
  SetCaption(ppLoadStr(678));
  btnCancel->SetCaption(ppLoadStr(5));
  // The arrows are added here, so the messages hold just the words.
  btnNext->SetCaption(ppLoadStr(614) + " >");
  btnBack->SetCaption("< " + ppLoadStr(600));
  btnFinish->SetCaption(ppLoadStr(609));
  lblPage1SelectFields->SetCaption(ppLoadStr(680));
  lblPage1DataName->SetCaption(ppLoadStr(606));
  gbxOrientation->SetCaption(ppLoadStr(217));
  rdbSimplePortrait->SetCaption(ppLoadStr(148));
  rdbSimpleLandscape->SetCaption(ppLoadStr(147));
  lblDescription->SetCaption(ppLoadStr(617));
  lblPage5ThatsAll->SetCaption(ppLoadStr(625));
  lblPage5Preview->SetCaption(ppLoadStr(607));
  rdbPreview->SetCaption(ppLoadStr(618));
  rdbDesign->SetCaption(ppLoadStr(613));
}

// Checking buttons while the form is built fires their events before it has its wizard.
void TppCrossTabWizardDialog::btnFinishClick(TObject*) {
  if (wizard_) wizard_->FinishClick();
}
void TppCrossTabWizardDialog::btnBackClick(TObject*) {
  if (wizard_) wizard_->ChangePage(-1);
}
void TppCrossTabWizardDialog::btnNextClick(TObject*) {
  if (wizard_) wizard_->ChangePage(1);
}
void TppCrossTabWizardDialog::cbxDataNameChange(TObject*) {
  // The name is passed, not the index, because the wizard looks the pipeline up by name.
  if (wizard_) wizard_->SetDataName(cbxDataName->Text());
}
void TppCrossTabWizardDialog::gbxSimpleOrientationClick(TObject* Sender) {
  // Both orientation buttons come here; the sender's Tag is the number that reaches
  // SetOrientation.
  if (wizard_) wizard_->SetOrientation(static_cast<TComponent*>(Sender)->Tag());
}
