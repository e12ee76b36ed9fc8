// TraToolBox: the code toolbox beside a code editor: the tool explorer in a panel with a tab
// strip at the panel's bottom ("Data", "Objects", "Language") that switches its mode.
//
// `TraToolBox` (`ToolBox.h`) is a plain object that builds a `TraToolExplorer` and a bottom tab
// strip in a given panel (the calc dialog's; the code page's toolbox panel takes it the same way).
// The explorer keeps one list view for all three modes and swaps its builders; the language tree
// keeps no category in its nodes' data (the explorer reads node data as objects): a node's category
// is its root's position, and a language item's category is its kind in `TraReportListView`. The
// drag itself is the class library's tracking drag (a press on a selected item, 5 pixels); the
// editor's host asks `CreateDragText` for the text by the source list's builder. Member values are
// read through the script class manager, and a read that raises shows an empty value.
// `TraCalcDialog` (`CalcDialog.h`) edits the OnCalc handler of the designer window's popup
// component, which the window remembers as a component's menu pops up. Cancel frees a handler made
// in the dialog, attaches a deleted one again and puts back the source the handler had at opening
// (compiling it again when it was compiled then), since a compile in the dialog already saved; the
// close box cancels the same way.
#pragma once

#include <memory>

#include "platform/gui/PageControl.h"
#include "report/designer/code/ToolExplorer.h"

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
