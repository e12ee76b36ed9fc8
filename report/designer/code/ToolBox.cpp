/*
 * Joins a tab strip to a tool explorer in one panel: a tab's index is handed on as the explorer's
 * mode.
 */
#include "report/designer/code/ToolBox.h"

#include "report/foundation/ResourceManager.h"

namespace {

// In tab order, which is also the order of the explorer's modes.
constexpr int kTabCaptions[] = {927, 960, 944};

}  // namespace

TraToolBox::TraToolBox(TWinControl* aPanel, bool aTreeOnTop) : panel_(aPanel) {
  explorer_ = std::make_unique<TraToolExplorer>(aPanel, aTreeOnTop);
  tabs_ = new TTabSet(aPanel);
  tabs_->SetParent(aPanel);
  tabs_->SetAlign(alBottom);
  for (int message : kTabCaptions) tabs_->Tabs()->Add(ppLoadStr(message));
  tabs_->OnChange = TNotifyEvent(this, &TraToolBox::TabChange);
}

TraToolBox::~TraToolBox() {
  // The strip belongs to the panel and outlives this object, so its handler must go before the
  // explorer does.
  tabs_->OnChange = nullptr;
  explorer_.reset();
}

void TraToolBox::TabChange(TObject* Sender) {
  (void)Sender;
  const Integer tab = tabs_->TabIndex();
  // With no tab chosen the index is negative and would turn into a large mode when cast to Byte.
  if (tab < 0) return;
  explorer_->SetMode(static_cast<Byte>(tab));
  explorer_->TreeView()->FullExpand();
}

void TraToolBox::SetReport(TObject* aReport) {
  report_ = aReport;
  explorer_->SetReport(aReport);
  if (tabs_->TabIndex() < 0) tabs_->SetTabIndex(0);
}

void TraToolBox::LanguageChanged() {
  // The count must match kTabCaptions and the tabs the constructor added.
  for (int i = 0; i < 3; ++i) tabs_->Tabs()->SetStrings(i, ppLoadStr(kTabCaptions[i]));
  explorer_->RefreshAll();
}
