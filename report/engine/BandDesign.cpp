// The band's side of the designer: its panel, its menu and its dialogs.
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/WinControl.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/PopupMenu.h"
#include "report/foundation/Forms.h"

// Only the current panel holds a free notification for this band: the old one is unregistered
// before the pointer moves on. The old panel isn't deleted here; FreeDesignPanel does that.
void TppBand::SetDesignPanel(TControl* aPanel) {
  if (designPanel_ == aPanel) return;
  if (designPanel_) designPanel_->RemoveFreeNotification(this);
  designPanel_ = aPanel;
  if (designPanel_) designPanel_->FreeNotification(this);
}

// The panel sits below the band's own height: with spTop_ 100 and a height of 40 its top is 140.
// Components are updated after spTop_ has its new value.
void TppBand::SetSpTop(Integer value) {
  spTop_ = value;
  if (designPanel_) designPanel_->SetTop(spTop_ + GetSpHeight());
  for (TppComponent* component : objects_) component->UpdateDesignControlBounds();
}

Integer TppBand::GetmmTop() const { return ppToMMThousandths(utScreenPixels, 1, nullptr, spTop_); }

// The field is cleared and the notification withdrawn before the delete, so the panel's
// destruction never meets a pointer still held here.
void TppBand::FreeDesignPanel() {
  TControl* panel = designPanel_;
  SetDesignPanel(nullptr);
  delete panel;
}

// Covers a panel destroyed by someone else: the pointer is dropped so that later calls don't touch
// a dead control.
void TppBand::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == designPanel_) designPanel_ = nullptr;
}

// Does nothing without a designer or when a panel already exists, so a repeated call is harmless.
void TppBand::CreateDesignControls() {
  if (!report_ || !report_->ReportDesigner() || designPanel_) return;
  if (!(Flags() & ppcfInDesigner)) TppCommunicator::AddFlags(ppcfInDesigner);
  report_->SendDesignerMessage(ppDesignerMsg::BandDesignControlsCreated, reinterpret_cast<LPARAM>(this));
  // The panel was null on entry, so it can only have been set during the calls above; it may still
  // be null here, and then no menu is attached.
  if (designPanel_)
    designPanel_->SetPopupMenu(report_->GetPopupMenu(this, [this] { return CreatePopupMenu(); }));
  for (TppComponent* component : objects_) component->CreateDesignControl();
}

// Component controls go before the panel, the opposite of the order in which CreateDesignControls
// makes them.
void TppBand::FreeDesignControls() {
  TppCommunicator::RemoveFlags(ppcfInDesigner);
  for (TppComponent* component : objects_) component->DestroyDesignControl();
  FreeDesignPanel();
}

// The item names are the link to UpdatePopupMenu, which looks items up by them; renaming one here
// alone leaves it without its handler.
TppPopupMenu* TppBand::CreatePopupMenu() {
  auto* menu = new TppBandPopupMenu(nullptr);
  menu->SetLanguageIndex(GetLanguageIndex());
  menu->AddItem(10, "DynamicHeight", 232);
  menu->AddItem(10, "StaticHeight", 242);
  menu->AddItem(20, "mniLine1", 0, "-");
  menu->AddItem(30, "CalcOrder", 693);
  menu->AddItem(30, "Position", 386);
  menu->AddItem(30, "Visible", 247);
  return menu;
}

// Check marks and handlers are tied to this band on each call, and an item that isn't in the menu
// is skipped.
void TppBand::UpdatePopupMenu(TppPopupMenu* aMenu) {
  if (!aMenu) return;
  aMenu->BindBooleanItems(this);
  if (TMenuItem* item = aMenu->ItemByName("DynamicHeight")) {
    item->SetChecked(PrintHeight() == phDynamic);
    item->OnClick = TNotifyEvent(this, &TppBand::DynamicHeightClick);
  }
  if (TMenuItem* item = aMenu->ItemByName("StaticHeight")) {
    item->SetChecked(PrintHeight() == phStatic);
    item->OnClick = TNotifyEvent(this, &TppBand::StaticHeightClick);
  }
  if (TMenuItem* item = aMenu->ItemByName("CalcOrder")) item->OnClick = TNotifyEvent(this, &TppBand::CalcOrderClick);
  if (TMenuItem* item = aMenu->ItemByName("Position")) item->OnClick = TNotifyEvent(this, &TppBand::PositionClick);
}

void TppBand::DynamicHeightClick(TObject*) { SetPrintHeight(phDynamic); }
void TppBand::StaticHeightClick(TObject*) { SetPrintHeight(phStatic); }
void TppBand::CalcOrderClick(TObject*) { EditCalcOrder(); }
void TppBand::PositionClick(TObject*) { EditPosition(); }

// Serves both the dialog's Apply and its OK. Offset and position are converted from the band's
// units, so 12.5 millimetres is stored as 12500; Height goes through unconverted, just as
// EditPosition filled it from GetHeight.
void TppBand::PositionDialogApply(TObject* Sender) {
  auto* dialog = dynamic_cast<TppCustomBandPositionDialog*>(Sender);
  if (!dialog) return;
  const auto toMM = [this](Single value) { return ppToMMThousandths(units_, 1, nullptr, value); };
  SetHeight(dialog->Values.Height);
  SetmmBottomOffset(toMM(dialog->Values.BottomOffset));
  SetmmPrintPosition(toMM(dialog->Values.PrintPosition));
  SetPrintCount(dialog->Values.PrintCount);
}

void TppBand::EditPosition() {
  std::unique_ptr<TppForm> form(
      ppCreateReplaceableForm(TppCustomBandPositionDialog::StaticClass(), Application.Get()));
  // A form of another type is freed unseen by the unique_ptr.
  auto* dialog = dynamic_cast<TppCustomBandPositionDialog*>(form.get());
  if (!dialog) return;
  const auto inUnits = [this](Integer value) { return ppFromMMThousandths(value, units_, 1, nullptr); };
  if (report_) {
    dialog->SetLanguageIndex(GetLanguageIndex());
    dialog->SetReport(report_);
  }
  dialog->Band = this;
  dialog->Units = units_;
  dialog->Values = {GetHeight(), inUnits(mmBottomOffset_), inUnits(mmPrintPosition_), printCount_};
  dialog->OnApply = TNotifyEvent(this, &TppBand::PositionDialogApply);
  // Apply may already have run while the dialog was open; OK applies the values once more, and
  // cancelling doesn't take back what Apply has set.
  if (dialog->ShowModal() == mrOk) PositionDialogApply(dialog);
}

void TppBand::EditCalcOrder() {
  std::unique_ptr<TppForm> dialog(ppCreateReplaceableForm(TppCustomCalcOrderDialog::StaticClass(), Application.Get()));
  if (!dialog) return;
  dialog->SetLanguageIndex(GetLanguageIndex());
  dialog->SetReport(report_);
  // A form of another type is still shown, only without being told the band.
  if (auto* calcOrder = dynamic_cast<TppCustomCalcOrderDialog*>(dialog.get())) calcOrder->SetBand(this);
  // OK keeps the new order and names, a change to be saved; any other end has put them back.
  if (dialog->ShowModal() == mrOk && report_) report_->SetModified(true);
}

TppPopupMenu* TppPageStyle::CreatePopupMenu() {
  TppPopupMenu* menu = inherited::CreatePopupMenu();
  menu->AddItem(30, "PageSetting", 1118);
  return menu;
}

void TppPageStyle::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // The inherited call returns on a null menu only for itself, so the test is needed again here.
  if (!aMenu) return;
  if (TMenuItem* item = aMenu->ItemByName("PageSetting"))
    item->OnClick = TNotifyEvent(this, &TppPageStyle::PageSettingClick);
}

void TppPageStyle::PageSettingClick(TObject*) { EditPageSetting(); }

void TppPageStyle::EditPageSetting() {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomPageSettingDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomPageSettingDialog*>(form.get());
  if (!dialog) return;
  if (Report()) {
    dialog->SetLanguageIndex(GetLanguageIndex());
    dialog->SetReport(Report());
  }
  dialog->PageSetting = pageSetting_;
  dialog->ValidPages = validPages_;
  if (dialog->ShowModal() != mrOk) return;
  // A page list is the one setting that uses the entered pages, so they are stored before the
  // setting that refers to them.
  if (dialog->PageSetting == psPageList) {
    SetValidPages(dialog->ValidPages);
    SetPageSetting(psPageList);
    return;
  }
  SetPageSetting(dialog->PageSetting);
  // With any other setting the old page list is dropped, but not during generation, when the list
  // and its text stay as they are.
  if (Generating()) return;
  PageList()->Clear();
  validPages_ = String();
}
