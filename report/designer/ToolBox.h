// TraToolBox: the code toolbox beside a code editor: the tool explorer in a panel with a tab
// strip at the panel's bottom ("Data", "Objects", "Language") that switches its mode.
#pragma once

#include <memory>

#include "platform/gui/PageControl.h"
#include "report/designer/ToolExplorer.h"

class TraToolBox : public TObject {
  KOVAR_CLASS(TraToolBox, TObject)

  // The controls are made in the panel, which owns them; the toolbox is freed before it.
  TraToolBox(TWinControl* aPanel, bool aTreeOnTop);
  ~TraToolBox() override;

  // Shows the tab's mode with every tree node opened.
  virtual void TabChange(TObject* Sender);
  // The first tab is chosen when none is.
  void SetReport(TObject* aReport);
  void LanguageChanged();

  TraToolExplorer* Explorer() const { return explorer_.get(); }
  TTabSet* Tabs() const { return tabs_; }
  TObject* Report() const { return report_; }
  TWinControl* Panel() const { return panel_; }

 private:
  std::unique_ptr<TraToolExplorer> explorer_;
  TTabSet* tabs_ = nullptr;  // owned by the panel
  TObject* report_ = nullptr;
  TWinControl* panel_ = nullptr;
};
