/*
 * Chooses the report's data pipeline and, where there is one, the detail band's pipeline from
 * lists of names. Initialize builds the pipeline list from the report, fills the list boxes and
 * records the starting names. Selecting an entry only updates the recorded name; OK or a
 * double-click calls TakeNames, which turns the names back into pipelines and stores them.
 * Initialize must therefore run after the report and both pipelines are set and before a choice is
 * taken.
 */
#include "report/designer/dialogs/DataDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Gives an empty name for null and for a component that is not a TppDataPipeline, so callers need
// no check of their own.
String UserNameOf(TComponent* aPipeline) {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(aPipeline);
  return pipeline ? pipeline->UserName() : String();
}

}  // namespace

TppDataDialog::TppDataDialog(TComponent* aOwner) : TppCustomDataDialog(aOwner) {
  SetColor(clBtnFace);
  lblMasterData = ppPlaceControl<TLabel>(this, this, 12, 8, 200, 13);
  lbxMasterData = ppPlaceControl<TListBox>(this, this, 12, 24, 200, 120);
  lbxMasterData->OnChange = TNotifyEvent(this, &TppDataDialog::lbxMasterDataClick);
  lbxMasterData->OnDblClick = TNotifyEvent(this, &TppDataDialog::lbxMasterDataDblClick);
  lblDetailData = ppPlaceControl<TLabel>(this, this, 12, 152, 200, 13);
  lbxDetailData = ppPlaceControl<TListBox>(this, this, 12, 168, 200, 120);
  lbxDetailData->OnChange = TNotifyEvent(this, &TppDataDialog::lbxDetailDataClick);
  lbxDetailData->OnDblClick = TNotifyEvent(this, &TppDataDialog::lbxDetailDataDblClick);
  btnOK = ppPlaceControl<TButton>(this, this, 56, 300, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnOK->OnClick = TNotifyEvent(this, &TppDataDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 137, 300, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(224);
  SetClientHeight(337);
  OnDestroy = TNotifyEvent(this, &TppDataDialog::FormDestroy);
  LanguageChanged();
}

// Defined here, where TppDataPipelineList is a complete type, because the unique_ptr member needs
// that to delete it.
TppDataDialog::~TppDataDialog() = default;

// Frees the list as the form is destroyed; TakeNames checks for the null this leaves.
void TppDataDialog::FormDestroy(TObject*) { pipelines_.reset(); }

void TppDataDialog::LanguageChanged() {
  SetCaption(ppLoadStr(141));
  lblDetailData->SetCaption(ppLoadStr(396));
  lblMasterData->SetCaption(ppLoadStr(DetailDataPipeline() ? 395 : 500));
  // Kept as a member because FillList shows this text and TakeNames compares the chosen name with
  // it.
  noneText_ = ppLoadStr(343);
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

// Fills one list box and selects the entry for aPipeline. aName receives the pipeline's own name
// even when the list lacks it, so the none entry may be selected while aName still holds that
// name; TakeNames then keeps the current pipeline if its lookup fails.
void TppDataDialog::FillList(TListBox* aList, TComponent* aPipeline, String& aName) {
  // The pipelines by name, the none entry above them.
  TStringList names;
  // Sorting and inserting work on a copy, which leaves the pipeline list itself unchanged.
  names.Assign(pipelines_.get());
  names.Sort();
  // Inserted after the sort, which would otherwise move it among the names.
  names.Insert(0, noneText_);
  aList->Items()->Assign(&names);
  aName = UserNameOf(aPipeline);
  Integer at = aName.empty() ? -1 : aList->Items()->IndexOf(aName);
  if (at < 0) at = aList->Items()->IndexOf(noneText_);
  aList->SetItemIndex(at);
}

// Without a detail pipeline the dialog shows the master list alone, its buttons just below it.
void TppDataDialog::Initialize() {
  pipelines_ = std::make_unique<TppDataPipelineList>(Report());
  // Set again because the constructor captioned the label before the opener could assign a detail
  // pipeline.
  lblMasterData->SetCaption(ppLoadStr(DetailDataPipeline() ? 395 : 500));
  FillList(lbxMasterData, DataPipeline(), masterName_);
  if (DetailDataPipeline()) {
    FillList(lbxDetailData, DetailDataPipeline(), detailName_);
    return;
  }
  // With no detail list to choose from, the none text makes TakeNames store null for the detail
  // pipeline.
  detailName_ = noneText_;
  lbxDetailData->SetVisible(false);
  lblDetailData->SetVisible(false);
  // The list ends at 24 + 120 = 144, so the buttons move up to 157 and the client height becomes
  // 157 + 25 + 33 = 215.
  const Integer top = lbxMasterData->Top() + lbxMasterData->Height() + 13;
  btnOK->SetTop(top);
  btnCancel->SetTop(top);
  SetClientHeight(btnOK->Top() + btnOK->Height() + 33);
}

void TppDataDialog::lbxMasterDataClick(TObject*) {
  const Integer index = lbxMasterData->ItemIndex();
  // With nothing selected the last recorded name stays in force.
  if (index >= 0) masterName_ = lbxMasterData->Items()->Strings(index);
}

void TppDataDialog::lbxDetailDataClick(TObject*) {
  const Integer index = lbxDetailData->ItemIndex();
  if (index >= 0) detailName_ = lbxDetailData->Items()->Strings(index);
}

void TppDataDialog::lbxMasterDataDblClick(TObject*) {
  // Records the selected name first, so TakeNames does not depend on the change event having run.
  lbxMasterDataClick(this);
  TakeNames();
}

void TppDataDialog::lbxDetailDataDblClick(TObject*) {
  lbxDetailDataClick(this);
  TakeNames();
}

void TppDataDialog::TakeNames() {
  // Before Initialize, and after FormDestroy, there is no list to look names up in, so both
  // pipelines stay as they are.
  if (!pipelines_) return;
  const auto take = [this](const String& aName, TComponent* aCurrent) -> TComponent* {
    if (aName == noneText_) return nullptr;
    TppDataPipeline* found = pipelines_->PipelineByName(aName);
    // A name the list cannot resolve keeps the current pipeline; only the none text clears it.
    return found ? found : aCurrent;
  };
  SetDataPipeline(take(masterName_, DataPipeline()));
  SetDetailDataPipeline(take(detailName_, DetailDataPipeline()));
}

void TppDataDialog::btnOKClick(TObject*) { TakeNames(); }

void RegisterDataDialogClasses() {
  RegisterReplaceableForm(TppCustomDataDialog::StaticClass(), TppDataDialog::StaticClass());
}

void UnregisterDataDialogClasses() {
  UnregisterReplaceableForm(TppCustomDataDialog::StaticClass());
}
