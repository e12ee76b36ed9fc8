/*
 * Builds and runs the search form: a notebook of criterion panels above a bottom strip with the
 * legend and the two buttons. The criteria have to be in groups_ before the first Init, which
 * builds the panels from them once; later calls just refit the form. Activate then widens the
 * panels and sets the focus, and a click on OK closes the form if the notebook accepts and stores
 * the values. The notebook borrows groups_, so it has to go first.
 */
#include "report/preview/AutoSearchForm.h"

#include <algorithm>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Shapes.h"
#include "report/engine/AutoSearchField.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"
#include "report/preview/AutoSearchNotebook.h"
#include "report/preview/AutoSearchPanels.h"
#include "report/preview/PreviewRegistrations.h"

namespace {

// The designer's design state of a report.
constexpr Word kDesignStateFlag = 1;

TPanel* PlainPanel(TWinControl* aParent, TComponent* aOwner, TAlign aAlign, Integer aWidth, Integer aHeight) {
  auto* panel = ppPlaceControl<TPanel>(aParent, aOwner, 0, 0, aWidth, aHeight);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption(String());
  panel->SetAlign(aAlign);
  return panel;
}

}  // namespace

void ppRegisterAutoSearchDialog() {
  RegisterReplaceableForm(TppCustomAutoSearchDialog::StaticClass(), TppAutoSearchDialog::StaticClass());
}

TppAutoSearchDialog::TppAutoSearchDialog(TComponent* aOwner)
    : TppCustomAutoSearchDialog(aOwner), groups_(std::make_unique<TppAutoSearchGroups>(nullptr)) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientWidth(532);
  SetClientHeight(500);
  pnlBottom = PlainPanel(this, this, alBottom, 532, kButtonPanelHeight);
  shpMandatory = ppPlaceControl<TShape>(pnlBottom, this, 12, 15, 5, 7);
  shpMandatory->SetShape(stCircle);
  shpMandatory->Brush()->SetColor(clBlack);
  lblMandatory = ppPlaceControl<TLabel>(pnlBottom, this, 21, 15, 0, 13);
  pnlButtons = PlainPanel(pnlBottom, this, alRight, 172, kButtonPanelHeight);
  btnOK = ppPlaceControl<TButton>(pnlButtons, this, 5, 12, 75, 23);
  btnOK->SetDefault(true);
  btnOK->SetAnchors(TAnchors{akTop, akRight});
  // Unlike Cancel, OK gets no modal result of its own here, so that btnOKClick can decide whether
  // the form closes.
  btnOK->OnClick = TNotifyEvent(this, &TppAutoSearchDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(pnlButtons, this, 87, 12, 75, 23);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // Comes last because it writes to the controls created above. Called from a constructor, it runs
  // this class's version even when a descendant overrides it.
  LanguageChanged();
}

TppAutoSearchDialog::~TppAutoSearchDialog() = default;

// The scroll box or page control has the form as owner, yet the notebook deletes it through its
// own pointers, so this must happen while the form's components still exist.
void TppAutoSearchDialog::BeforeDestruction() {
  // The panels go before the groups, which give their tab order back to their data views.
  notebook_.reset();
  inherited::BeforeDestruction();
}

void TppAutoSearchDialog::LanguageChanged() {
  SetCaption(ppLoadStr(818));  // Search
  // The message table has no entry for the legend.
  lblMandatory->SetCaption("indicates that this search value must be entered.");
  lblMandatory->AdjustBounds();
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

void TppAutoSearchDialog::AssignAutoSearchGroups(TppAutoSearchGroups* aSource) { groups_->Assign(aSource); }

// Has no effect on panels that already exist: Init reads the groups once, when it creates the
// notebook.
void TppAutoSearchDialog::SetAutoSearchFields(const std::vector<TppAutoSearchField*>& fields) {
  groups_->BuildFromFields(fields);
}

void TppAutoSearchDialog::BeforeCreatePanel(TppAutoSearchField* aField, TClass& aPanelClass) {
  (void)aField;
  (void)aPanelClass;
}

void TppAutoSearchDialog::AfterCreatePanel(TppAutoSearchField* aField, TppAutoSearchPanel* aPanel) {
  (void)aField;
  (void)aPanel;
}

void TppAutoSearchDialog::Init() {
  if (!notebook_) {
    notebook_ = std::make_unique<TppAutoSearchNotebook>(this);
    // The hooks go through the form's virtual methods, so a descendant takes part by overriding
    // them. They, the groups and the design state must be set before Build, which reads them all.
    notebook_->BeforeCreatePanel = [this](TppAutoSearchField* f, TClass& c) { BeforeCreatePanel(f, c); };
    notebook_->AfterCreatePanel = [this](TppAutoSearchField* f, TppAutoSearchPanel* p) { AfterCreatePanel(f, p); };
    notebook_->SetGroups(groups_.get());
    // A missing report, or one that is no TppCommunicator, gives a null pointer here and counts as
    // not being designed.
    auto* report = dynamic_cast<TppCommunicator*>(Report());
    notebook_->SetDesign(report && (report->Flags() & kDesignStateFlag) != 0);
    notebook_->Build();
    shpMandatory->SetVisible(notebook_->HasMandatory());
    lblMandatory->SetVisible(notebook_->HasMandatory());
  }
  // The form shrinks to its panels; it never grows past where it started.
  if (notebook_->RequiredHeight() < ClientHeight() - kButtonPanelHeight)
    SetClientHeight(kButtonPanelHeight + notebook_->RequiredHeight());
  // The width is clamped to 438..1000: a need of 300 gives 438, 700 stays 700 and 1200 gives 1000.
  SetClientWidth(notebook_->RequiredWidth() < kMaxClientWidth
                     ? std::max(notebook_->RequiredWidth(), kMinClientWidth)
                     : kMaxClientWidth);
  // Follows the resizing because it reads the client width of the containers.
  notebook_->FitPanelWidths();
}

void TppAutoSearchDialog::Activate() {
  inherited::Activate();
  // The form may be activated without Init having run, and then there is nothing to lay out or
  // focus.
  if (!notebook_) return;
  // Laid out now: the panels can take the full width of their scroll boxes.
  notebook_->FitPanelWidths();
  notebook_->FocusFirst();
}

void TppAutoSearchDialog::btnOKClick(TObject* Sender) {
  (void)Sender;
  if (notebook_ && !notebook_->ValidateAll()) {
    // mrNone keeps the form open, with the messages that ValidateAll put on the refused panels.
    SetModalResult(mrNone);
    return;
  }
  SetModalResult(mrOk);
}

void TppAutoSearchDialog::DoClose(TCloseAction& Action) {
  inherited::DoClose(Action);
  // Runs after the inherited handling and is not told whether the form closes with OK or Cancel.
  if (onDialogClose_) onDialogClose_();
}

void ppUnregisterAutoSearchDialog() {
  UnregisterReplaceableForm(TppCustomAutoSearchDialog::StaticClass());
}
