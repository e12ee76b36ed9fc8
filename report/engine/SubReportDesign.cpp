// The subreport in the designer: its items of the right-click menu and the drill-down choice.
#include <memory>

#include "platform/gui/Application.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/SubReport.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Message id of the text that stands for having no drill-down component. `EditDrillDown` puts it
// ahead of the candidates and passes it as the current name when none is set.
constexpr Integer kNoneMessage = 343;

// The name ties an item to its behaviour: `UpdatePopupMenuItems` finds the item by it, and
// `BehaviorClick` compares the sender's name with it to pick the value to set.
struct BehaviorItem {
  const char* name;
  Integer messageId;
  TppPrintBehaviorType behavior;
};
const BehaviorItem kBehaviorItems[] = {{"Child", 380, pbChild}, {"Section", 381, pbSection}, {"Fixed", 382, pbFixed}};

struct OptionItem {
  const char* name;
  Integer messageId;
};
// `UpdatePopupMenuItems` spells these names again for enabling, and `Enable` passes over a name it
// can't find, so a rename here has to be made there too.
const OptionItem kOptionItems[] = {{"DrillDown", 498},           {"ExpandAll", 643},   {"KeepTogether", 1130},
                                   {"NewPrintJob", 373},         {"ParentPrinterSetup", 413},
                                   {"ParentWidth", 371},         {"ResetPageNo", 410}, {"TraverseAllData", 644}};

// The click handlers live on the menu, so an item never calls a freed subreport: they act on
// the subreport the menu was last prepared for, which the menu forgets when it is freed.
class TSubReportMenuHandlers : public TComponent {
  KOVAR_CLASS(TSubReportMenuHandlers, TComponent)
  using OwnerType = TComponent;

 public:
  explicit TSubReportMenuHandlers(TComponent* aOwner) : TComponent(aOwner) { SetName("SubReportMenuHandlers"); }
  // One handler object serves a menu however often it is updated: it is found by the name its
  // constructor sets, and the menu owns it and frees it.
  static TSubReportMenuHandlers* Of(TppPopupMenu* aMenu) {
    if (auto* found = dynamic_cast<TSubReportMenuHandlers*>(aMenu->FindComponent("SubReportMenuHandlers")))
      return found;
    return new TSubReportMenuHandlers(aMenu);
  }
  // Goes through `SetPrintBehavior`, so that setter's rules hold here too: in a region, for
  // instance, Section is refused.
  void BehaviorClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TppSubReport* subReport = Target();
    if (!item || !subReport) return;
    for (const BehaviorItem& b : kBehaviorItems)
      if (item->Name() == b.name) subReport->SetPrintBehavior(b.behavior);
  }
  void DrillDownClick(TObject*) {
    if (TppSubReport* subReport = Target()) subReport->EditDrillDown();
  }

 private:
  // Looked up again at each click, so the handlers keep no subreport pointer; null when the menu
  // has no component or one of another class.
  TppSubReport* Target() const {
    auto* menu = dynamic_cast<TppPopupMenu*>(Owner());
    return menu ? dynamic_cast<TppSubReport*>(menu->Component()) : nullptr;
  }
};

void Enable(TppPopupMenu* aMenu, const char* aName, bool aEnabled) {
  if (TMenuItem* item = aMenu->ItemByName(aName)) item->SetEnabled(aEnabled);
}

}  // namespace

TppPopupMenu* TppSubReport::CreatePopupMenu() {
  TppPopupMenu* menu = inherited::CreatePopupMenu();
  AddPopupMenuItems(menu);
  return menu;
}

void TppSubReport::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  UpdatePopupMenuItems(aMenu);
}

void TppSubReport::AddPopupMenuItems(TppPopupMenu* aMenu) {
  if (!aMenu) return;
  // Stretch follows the print behaviour (on for pbChild), so it is not offered as a choice of its
  // own.
  if (TMenuItem* stretch = aMenu->ItemByName("Stretch")) stretch->SetVisible(false);
  for (const BehaviorItem& b : kBehaviorItems) aMenu->AddItem(25, b.name, b.messageId);
  aMenu->AddItem(26, "PrintBehaviorLine1", 0, "-");
  for (const OptionItem& o : kOptionItems) aMenu->AddItem(30, o.name, o.messageId);
}

void TppSubReport::UpdatePopupMenuItems(TppPopupMenu* aMenu) {
  if (!aMenu) return;
  // Checks and toggles the items named after Boolean properties, and remembers this subreport.
  aMenu->BindBooleanItems(this);
  TSubReportMenuHandlers* handlers = TSubReportMenuHandlers::Of(aMenu);
  for (const BehaviorItem& b : kBehaviorItems)
    if (TMenuItem* item = aMenu->ItemByName(b.name)) {
      item->SetChecked(printBehavior_ == b.behavior);
      // Assigned rather than added, so repeated updates of one menu still leave a single handler
      // on the item.
      item->OnClick = TNotifyEvent(handlers, &TSubReportMenuHandlers::BehaviorClick);
    }
  if (TMenuItem* item = aMenu->ItemByName("DrillDown")) {
    item->SetChecked(drillDownComponent_ != nullptr);
    item->OnClick = TNotifyEvent(handlers, &TSubReportMenuHandlers::DrillDownClick);
  }
  // The enabling follows what each behaviour can use. A pbFixed subreport, for example, gets
  // TraverseAllData and ParentWidth, and ShiftRelativeTo if it is outside a region, while the
  // three section options, DrillDown and KeepTogether are greyed.
  const bool section = printBehavior_ == pbSection;
  for (const char* name : {"NewPrintJob", "ParentPrinterSetup", "ResetPageNo"}) Enable(aMenu, name, section);
  Enable(aMenu, "ParentWidth", !section);
  Enable(aMenu, "ShiftRelativeTo", !Region() && !section);
  Enable(aMenu, "DrillDown", printBehavior_ == pbChild);
  Enable(aMenu, "KeepTogether", printBehavior_ == pbChild);
  // Depends on the component rather than on the behaviour, since expanding has a meaning only once
  // something can be clicked.
  Enable(aMenu, "ExpandAll", drillDownComponent_ != nullptr);
  Enable(aMenu, "TraverseAllData", printBehavior_ == pbFixed);
}

void TppSubReport::EditDrillDown() {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomDrillDownDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomDrillDownDialog*>(form.get());
  // Without a registered dialog of this class the command ends here; the `unique_ptr` frees the
  // form on this and every later return.
  if (!dialog) return;
  TppCustomReport* report = GetReport();
  dialog->SetLanguageIndex(report ? report->LanguageIndex() : 0);
  dialog->SetReport(report_);
  const String none = ppLoadStr(kNoneMessage);
  TStringList candidates;
  ppListDrillDownCandidates(this, &candidates, true);
  // Inserted after the listing so that it comes first, whatever candidates the band gives.
  candidates.Insert(0, none);
  dialog->SetComponents(&candidates);
  dialog->SetComponentName(drillDownComponent_ ? drillDownComponent_->UserName() : none);
  if (dialog->ShowModal() != mrOk) return;
  // A name that matches no component gives null, which clears the drill-down component; choosing
  // the "none" entry relies on this.
  TppCommunicator* chosen = report ? report->FindUserName(dialog->ComponentName()) : nullptr;
  SetDrillDownComponent(dynamic_cast<TppComponent*>(chosen));
}
