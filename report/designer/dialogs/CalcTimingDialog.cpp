/*
 * Lets the user pick the event a variable calculates on and the one it resets on, each with the
 * pipeline or group that event may need. Activate loads both sides from the stored events and
 * components, and ShowSide fills or disables a side's component list. Picking another event stores
 * it at once and refills that side alone, while the components are worked out by ComponentOf when
 * OK is clicked. A position in an event list is the event's value, so the captions, the list items
 * and the enum must keep the same order.
 */
#include "report/designer/dialogs/CalcTimingDialog.h"

#include <iterator>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "report/designer/dialogs/ChoiceDialogLayout.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/engine/Band.h"
#include "report/engine/BandedReport.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/ResourceManager.h"

namespace {

// In TppVarEventType order, traversal to group-before-footer.
constexpr int kEventCaptions[] = {282, 559, 271, 224, 628, 393, 262, 1103, 1104, 1105, 1106, 1107};
constexpr int kPipelineLabel = 500;
constexpr int kGroupLabel = 331;

// Settles a side's label text, whether its list offers the groups, and whether its component is
// read back from that list.
bool IsGroupEvent(Integer aType) {
  return aType == veGroupStart || aType == veGroupEnd || aType == veGroupBeforeHeader ||
         aType == veGroupBeforeFooter;
}

// Replaces the texts in place, so the list must already hold one item for each caption. The
// selection is read first and set again at the end, because rewriting an item can drop it.
void CaptionEvents(TComboBox* aList) {
  const Integer index = aList->ItemIndex();
  for (std::size_t i = 0; i < std::size(kEventCaptions); ++i)
    aList->Items()->SetStrings(static_cast<Integer>(i), ppLoadStr(kEventCaptions[i]));
  aList->SetItemIndex(index);
}

}  // namespace

TppCalcTimingDialog::TppCalcTimingDialog(TComponent* aOwner) : TppCustomCalcTimingDialog(aOwner) {
  SetColor(clBtnFace);
  TComboBox** lists[] = {&cbxCalcType, &cbxCalcComponent, &cbxResetType, &cbxResetComponent};
  TLabel** labels[] = {&lblCalcType, &lblCalcComponent, &lblResetType, &lblResetComponent};
  for (Integer row = 0; row < 4; ++row) {
    const TppLabelledCombo placed = ppPlaceLabelledCombo(this, row, csDropDownList);
    *labels[row] = placed.Label;
    *lists[row] = placed.Combo;
  }
  // Blank items hold the places that CaptionEvents later writes to by index.
  for (TComboBox* list : {cbxCalcType, cbxResetType})
    for (std::size_t i = 0; i < std::size(kEventCaptions); ++i) list->Items()->Add("");
  cbxCalcType->OnChange = TNotifyEvent(this, &TppCalcTimingDialog::cbxCalcTypeClick);
  cbxResetType->OnChange = TNotifyEvent(this, &TppCalcTimingDialog::cbxResetTypeClick);
  const TppOKCancel buttons = ppPlaceOKCancel(this, 4, TNotifyEvent(this, &TppCalcTimingDialog::btnOKClick));
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  // Comes last because it captions the controls created above.
  LanguageChanged();
}

void TppCalcTimingDialog::LanguageChanged() {
  SetCaption(ppLoadStr(688));
  lblCalcType->SetCaption(ppLoadStr(504));
  lblResetType->SetCaption(ppLoadStr(501));
  CaptionEvents(cbxCalcType);
  CaptionEvents(cbxResetType);
  lblCalcComponent->SetCaption(ppLoadStr(IsGroupEvent(CalcType) ? kGroupLabel : kPipelineLabel));
  lblResetComponent->SetCaption(ppLoadStr(IsGroupEvent(ResetType) ? kGroupLabel : kPipelineLabel));
  ppCaptionOKCancel({btnOK, btnCancel});
}

void TppCalcTimingDialog::Activate() {
  inherited::Activate();
  const Integer count = static_cast<Integer>(std::size(kEventCaptions));
  // A value outside the table selects nothing: with 12 captions, 11 picks the last entry, while 12
  // or -1 gives -1. CalcType itself stays as it was.
  cbxCalcType->SetItemIndex(CalcType >= 0 && CalcType < count ? CalcType : -1);
  cbxResetType->SetItemIndex(ResetType >= 0 && ResetType < count ? ResetType : -1);
  ShowSide(CalcType, CalcComponent, lblCalcComponent, cbxCalcComponent);
  ShowSide(ResetType, ResetComponent, lblResetComponent, cbxResetComponent);
}

// The side's component list for its event: the pipelines, the groups, or nothing to choose.
void TppCalcTimingDialog::ShowSide(Integer aType, TComponent* aComponent, TLabel* aLabel, TComboBox* aList) {
  // Stays null for an event that needs no choice, which leads to an empty, disabled list.
  TStrings* choices = nullptr;
  if (aType == veDataPipelineTraversal) choices = DataPipelines();
  else if (IsGroupEvent(aType)) choices = Groups();
  aLabel->SetCaption(ppLoadStr(IsGroupEvent(aType) ? kGroupLabel : kPipelineLabel));
  aLabel->SetEnabled(choices != nullptr);
  aList->SetEnabled(choices != nullptr);
  if (!choices) {
    aList->Items()->Clear();
    aList->SetItemIndex(-1);
    return;
  }
  aList->Items()->Assign(choices);
  // The position is looked up in the source list and used in the copy, so both must have the same
  // order. ComponentOf later reads the objects from the copy.
  aList->SetItemIndex(aComponent ? choices->IndexOfObject(aComponent) : -1);
}

void TppCalcTimingDialog::cbxCalcTypeClick(TObject*) {
  // Choosing the same event again must not reach ShowSide, which would reselect CalcComponent and
  // lose a component picked but not yet confirmed.
  if (cbxCalcType->ItemIndex() == CalcType) return;
  CalcType = cbxCalcType->ItemIndex();
  // CalcComponent changes here only on OK, so going to another event and back selects the original
  // component again.
  ShowSide(CalcType, CalcComponent, lblCalcComponent, cbxCalcComponent);
}

void TppCalcTimingDialog::cbxResetTypeClick(TObject*) {
  if (cbxResetType->ItemIndex() == ResetType) return;
  ResetType = cbxResetType->ItemIndex();
  ShowSide(ResetType, ResetComponent, lblResetComponent, cbxResetComponent);
}

// Turns a side's event into the component to hand back. A list with nothing selected gives null,
// and so does traversal when the report is not a TppBandedReport.
TComponent* TppCalcTimingDialog::ComponentOf(Integer aType, TComboBox* aList) {
  if (aType == veTraversal) {
    auto* banded = dynamic_cast<TppBandedReport*>(Report());
    return banded ? banded->GetDetailBand() : nullptr;
  }
  if (aType == veDataPipelineTraversal || IsGroupEvent(aType)) {
    const Integer at = aList->ItemIndex();
    return at >= 0 ? dynamic_cast<TComponent*>(aList->Items()->Objects(at)) : nullptr;
  }
  // The remaining events take the report itself; -1, no event chosen, gives null.
  return aType >= 0 ? Report() : nullptr;
}

// The change handlers have already stored the events, so only the components are left to set.
void TppCalcTimingDialog::btnOKClick(TObject*) {
  CalcComponent = ComponentOf(CalcType, cbxCalcComponent);
  ResetComponent = ComponentOf(ResetType, cbxResetComponent);
}

void RegisterCalcTimingDialogClasses() {
  RegisterReplaceableForm(TppCustomCalcTimingDialog::StaticClass(), TppCalcTimingDialog::StaticClass());
}

void UnregisterCalcTimingDialogClasses() {
  UnregisterReplaceableForm(TppCustomCalcTimingDialog::StaticClass());
}
