// TraCodeExplorer: the upper half of the code page. A tree and a list in three views
// (0 Variables: bands and their variables; 1 Events: objects and their events; 2 Module: the
// code module's structure and its programs) that show where the report has code and whether
// it compiles, and let the user pick the program to edit.
//
// `TraCodeExplorer` (`CodeExplorer.h`) is a report explorer whose views remember, per item, the
// kind of program it stands for (kept by item, so sorting and deleting keep them together) and show
// each program's state (none, not compiled, compiled). The states of the tree's nodes are worked
// out on every rebuild by a states object of the view (`CodeExplorerViews.h`): children first, a
// node red when any program under it does not compile. Both the states and the lists' handler
// attachment index their input once per rebuild (handlers by component; item captions to their
// first item), so a report's size costs linear time; `benchmarks/CodeExplorerBench.cpp` holds the
// states' pass against a plain map walk. The Module view's node kinds are kept by the tree, not in
// the nodes' data, which the explorer reads as the object a node lists. Node texts take their
// state's colour in the tree's custom drawing; the triangles lie in the indentation left of a
// node's cell, which that drawing cannot reach, so they are painted after the viewport's own paint,
// as the code editor paints its tint.
#pragma once

#include <memory>

#include "platform/gui/Menus.h"
#include "report/designer/code/CodeExplorerViews.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/toolwindows/ReportExplorer.h"

class TraCodeModule;
class TraProgram;

class TraCodeExplorer : public TppCustomReportExplorer {
  KOVAR_CLASS(TraCodeExplorer, TppCustomReportExplorer)

  // The code page passes aTreeOnTop false: the tree beside the list.
  TraCodeExplorer(TWinControl* aParent, bool aTreeOnTop);
  ~TraCodeExplorer() override;

  TClass TreeViewClass() const override { return TraReportTreeView::StaticClass(); }
  TClass ListViewClass() const override { return TraReportListView::StaticClass(); }
  void TreeViewChange(TObject* Sender, TTreeNode* aNode) override;
  void RefreshAll() override;
  void RefreshList(TObject* Sender) override;

  TraReportTreeView* Tree() { return static_cast<TraReportTreeView*>(TreeView()); }
  TraReportListView* List() { return static_cast<TraReportListView*>(ListView()); }
  Byte View() const { return view_; }
  TppRSLOptions Options() const { return options_; }
  TPopupMenu* ViewMenu() const { return viewMenu_; }
  TMenuItem* VariablesItem() const { return variablesItem_; }
  TMenuItem* EventsItem() const { return eventsItem_; }
  TMenuItem* ModuleItem() const { return moduleItem_; }

  void SetOptions(TppRSLOptions aOptions);
  bool IsViewAllowed(Byte aView) const;
  void SetView(Byte aView);
  TraProgram* GetSelectedProgram();
  Byte GetSelectedKind();
  // The component a new event handler is made for; nil in the Module view.
  TppCommunicator* GetTargetComponent();
  bool IsReadOnly();
  void AddProgramItem(const String& aCaption, Byte aKind);
  // Shows the program in the Module view under its group node.
  void GoToProgram(TraProgram* aProgram);
  void RefreshProgramStates();
  // The code module of the tree's report.
  TraCodeModule* CodeModule();

 private:
  void ViewItemClick(TObject* Sender);
  void GetCodeModule(TObject* Sender, TraCodeModule*& aModule);
  TMenuItem* AddViewItem(const char* aName, Integer aTag);
  void SetCaptions();
  String ListCaptionText();

  Byte view_ = 0;
  TppRSLOptions options_{roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals, roEditGlobals};
  TPopupMenu* viewMenu_ = nullptr;  // owned by the parent
  TMenuItem* variablesItem_ = nullptr;
  TMenuItem* eventsItem_ = nullptr;
  TMenuItem* moduleItem_ = nullptr;
  std::unique_ptr<TppTreeStates> treeStates_;
  std::unique_ptr<TppListStates> listStates_;
  bool hasBuilders_ = false;
};
