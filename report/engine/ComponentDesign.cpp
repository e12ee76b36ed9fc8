// The component's side of the designer: its control's place and sizing locks, its menu and
// the position dialog.
#include <algorithm>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/WinControl.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignerMessageNumbers.h"
#include "report/engine/PopupMenu.h"
#include "report/foundation/Forms.h"

TObject* TppComponent::GetReportDesigner() {
  TppCustomReport* report = GetReport();
  return report ? report->ReportDesigner() : nullptr;
}

void TppComponent::NotifyDesigner(Cardinal aMessage, bool aPost) {
  TppCustomReport* report = GetReport();
  if (!report) return;
  // The component itself travels as the message parameter, so a posted message needs it to be
  // alive still when the message is handled. BeforeDestruction sends directly, as its component
  // would be gone by then.
  if (aPost) report->PostDesignerMessage(aMessage, reinterpret_cast<LPARAM>(this));
  else report->SendDesignerMessage(aMessage, reinterpret_cast<LPARAM>(this));
}

void TppComponent::UpdateSizingLocks() {
  auto* control = dynamic_cast<TppDesignControl*>(DesignControl());
  if (!control) return;
  // Two lock bits are changed here, and the other options keep their values.
  Byte options = control->Options();
  options = ParentWidth() ? (options | ppdcLockWidth) : (options & ~ppdcLockWidth);
  options = ParentHeight() ? (options | ppdcLockHeight) : (options & ~ppdcLockHeight);
  control->SetOptions(options);
}

void TppComponent::CreateDesignControl() {
  if (DesignControl()) return;
  inherited::CreateDesignControl();
  if (!DesignControl()) return;
  UpdateSizingLocks();
  if (TppCustomReport* report = GetReport())
    DesignControl()->SetPopupMenu(report->GetPopupMenu(this, [this] { return CreatePopupMenu(); }));
}

TRect TppComponent::GetDesignRect() {
  TRect rect = GetScreenRect();
  if (region_) {
    // Positions are measured from the band, so the region's right edge is first moved into the
    // component's own coordinates. A region at left 10 with width 100 and a component at left 80
    // with width 50 give min(50, 10 + 100 - 80) = 30.
    rect.Right = std::min(rect.Right, region_->spLeft() + region_->spWidth() - spLeft());
    rect.Bottom = std::min(rect.Bottom, region_->spTop() + region_->spHeight() - spTop());
  }
  return rect;
}

void TppComponent::UpdateDesignControlBounds() {
  TControl* control = DesignControl();
  if (!InDesignerNotPrinting() || !band_ || !control) return;
  const TRect rect = GetDesignRect();
  const bool visible = rect.Width() >= 1 && rect.Height() >= 1;
  control->SetVisible(visible);
  if (!visible) return;
  // A side cut by the region leaves room for the region's frame.
  const Integer width = rect.Right < spWidth() ? rect.Width() - 3 : rect.Width();
  Integer height = rect.Bottom < spHeight() ? rect.Height() - 3 : rect.Height();
  // Cut at the band's bottom as the page cuts it: the band's divider and the band below stay
  // clear. A component starting below its band keeps its size, so that it can still be found.
  const Integer bandRoom = band_->GetSpHeight() - spTop();
  // With the band 40 high, a top of 30 and a height of 25, the room is 10 and the control becomes
  // 10 high.
  if (bandRoom > 0) height = std::min(height, bandRoom);
  // Visibility was settled before the frame's 3 pixels came off, so a cut side 2 pixels wide has
  // become -1 by now, and the maximum brings it to 0.
  control->SetBounds(spLeft(), spTop() + band_->GetSpTop(), std::max(width, 0), std::max(height, 0));
}

// The menu is made without an owner, so the receiver has to look after it. The item names are a
// contract with UpdatePopupMenu, which finds the items by them.
TppPopupMenu* TppComponent::CreatePopupMenu() {
  auto* menu = new TppPopupMenu(nullptr);
  menu->SetLanguageIndex(GetLanguageIndex());
  menu->AddItem(10, "BringToFront", 161);
  menu->AddItem(10, "SendToBack", 177);
  menu->AddItem(20, "mniLine1", 0, "-");
  menu->AddItem(30, "Position", 386);
  menu->AddItem(30, "Visible", 247);
  return menu;
}

// One menu serves the components of a class, so its handlers must be pointed at this component
// each time before it opens; otherwise a click would act on the one that used it last. Items that
// a derived class's menu leaves out are skipped.
void TppComponent::UpdatePopupMenu(TppPopupMenu* aMenu) {
  if (!aMenu) return;
  aMenu->BindBooleanItems(this);
  if (TMenuItem* item = aMenu->ItemByName("BringToFront"))
    item->OnClick = TNotifyEvent(this, &TppComponent::BringToFrontClick);
  if (TMenuItem* item = aMenu->ItemByName("SendToBack")) item->OnClick = TNotifyEvent(this, &TppComponent::SendToBackClick);
  if (TMenuItem* item = aMenu->ItemByName("Position")) item->OnClick = TNotifyEvent(this, &TppComponent::PositionClick);
}

void TppComponent::BringToFrontClick(TObject*) { BringToFront(); }
void TppComponent::SendToBackClick(TObject*) { SendToBack(); }
void TppComponent::PositionClick(TObject*) { EditPosition(); }

void TppComponent::PositionDialogApply(TObject* Sender) {
  if (auto* dialog = dynamic_cast<TppCustomPositionDialog*>(Sender)) PositionTaken(dialog);
}

// The designer's selection marks and status bar follow the place taken.
void TppComponent::PositionTaken(TppCustomPositionDialog* aDialog) {
  ApplyPositionDialog(aDialog);
  if (TppCustomReport* report = GetReport())
    report->SendDesignerMessage(ppDesignerMsg::PropertyChanged, reinterpret_cast<LPARAM>(this));
}

void TppComponent::PreparePositionDialog(TppCustomPositionDialog* aDialog) {
  aDialog->Values.Left = Left();
  aDialog->Values.Top = Top();
  aDialog->Values.Width = Width();
  aDialog->Values.Height = Height();
  aDialog->Values.ParentWidth = ParentWidth();
  aDialog->Values.ParentHeight = ParentHeight();
}

void TppComponent::ApplyPositionDialog(TppCustomPositionDialog* aDialog) {
  SetLeft(aDialog->Values.Left);
  SetTop(aDialog->Values.Top);
  SetWidth(aDialog->Values.Width);
  SetHeight(aDialog->Values.Height);
  // The parent ties come last. Switching one on runs AdjustToParent, so the parent's size replaces
  // the width or height typed in the dialog.
  SetParentWidth(aDialog->Values.ParentWidth);
  SetParentHeight(aDialog->Values.ParentHeight);
}

void TppComponent::EditPosition() {
  // The form belongs to the unique_ptr, which deletes it on each way out, also when it turns out
  // not to be a position dialog.
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomPositionDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomPositionDialog*>(form.get());
  if (!dialog) return;
  TppCustomReport* report = GetReport();
  dialog->SetLanguageIndex(GetLanguageIndex());
  dialog->SetReport(report);
  dialog->Component = this;
  dialog->Units = report ? report->Units() : Units();
  PreparePositionDialog(dialog);
  dialog->OnApply = TNotifyEvent(this, &TppComponent::PositionDialogApply);
  // Apply may already have changed the component through PositionDialogApply while the dialog was
  // open, and Cancel does not take that back. OK applies the final values once more.
  if (dialog->ShowModal() == mrOk) PositionTaken(dialog);
}
