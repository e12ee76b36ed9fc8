// TppCustomReportExplorer: a report tree and the list of the selected node's children, each
// under a caption bevel, with a splitter between them, built inside a given parent control.
// Descendants choose the builders; nodes and items of components can be renamed in place.
#pragma once

#include <memory>

#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/ReportTreeView.h"

class TppClassImageList;
class TppListBuilder;
class TppTreeBuilder;

using TppTreeNodeChangedEvent = TMethodRef<void(TObject* Sender, TTreeNode* aNode)>;

class TppCustomReportExplorer : public TObject {
  KOVAR_CLASS(TppCustomReportExplorer, TObject)

  // The controls are made inside the parent, which owns them.
  TppCustomReportExplorer(TWinControl* aParent, bool aTreeOnTop);
  ~TppCustomReportExplorer() override;

  virtual TClass TreeViewClass() const { return TppReportTreeView::StaticClass(); }
  virtual TClass ListViewClass() const { return TppReportListView::StaticClass(); }
  virtual void RefreshList(TObject* Sender);
  virtual void DoHelp(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp);
  virtual void DoStatusMessage(TObject* Sender, const String& aMessage);
  virtual void DoRenaming();
  virtual void DoRenamed();
  virtual void SetReport(TObject* aReport);
  // Gives the list the tree's selected node and its object.
  virtual void GetSelectedObject(TObject* Sender);
  virtual void TreeViewChange(TObject* Sender, TTreeNode* aNode);
  virtual void RefreshAll();
  virtual void TreeViewEditing(TObject* Sender, TTreeNode* aNode, bool& aAllowEdit);
  virtual void TreeViewEdited(TObject* Sender, TTreeNode* aNode, String& aText);
  virtual void ListViewEditing(TObject* Sender, TListItem* aItem, bool& aAllowEdit);
  virtual void ListViewEdited(TObject* Sender, TListItem* aItem, String& aText);

  void SetTreeCaption(const String& aText) { treeCaption_->SetCaption(aText); }
  void SetListCaption(const String& aText) { listCaption_->SetCaption(aText); }
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool value);
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguage(Integer aIndex);
  TObject* Report() const { return report_; }

  void SaveStates(int aSlot);
  void RestoreStates(int aSlot);
  void ClearStates();

  // Made at the first call (the classes of TreeViewClass and ListViewClass).
  // A constructor cannot reach its descendant's virtual operations, so the two views are made at
  // their first use after the base constructor (a descendant's constructor that sets its builders
  // included); a class that is no such view is refused with `EInvalidCast`. The tree and the list,
  // with caption bevels and a splitter, stand inside a parent control, which owns the controls; the
  // explorer owns its builders and states.
  TppReportTreeView* TreeView();
  TppReportListView* ListView();
  TPanel* TreePanel() const { return treePanel_; }
  TPanel* ListPanel() const { return listPanel_; }
  TppBevel* TreeCaption() const { return treeCaption_; }
  TppBevel* ListCaption() const { return listCaption_; }
  TSplitter* Splitter() const { return splitter_; }
  TppClassImageList* ClassImages() const { return imageList_; }
  TppTreeBuilder* TreeBuilder() const { return treeBuilder_.get(); }
  TppListBuilder* ListBuilder() const { return listBuilder_.get(); }

  TppStatusMessageEvent OnStatusMessage;
  TNotifyEvent OnRenaming;
  TNotifyEvent OnRenamed;
  TppTreeNodeChangedEvent OnTreeNodeChanged;
  TppHelpEvent OnHelp;

 protected:
  // Descendants make their builders for the views (owned here).
  void SetTreeBuilder(std::unique_ptr<TppTreeBuilder> aBuilder);
  void SetListBuilder(std::unique_ptr<TppListBuilder> aBuilder);

 private:
  void MakeViews();
  void MakeTreeView();
  void MakeListView();
  // The user name the object took; the status message and the old name when it was refused.
  void Rename(TObject* aObject, String& aText);

  TppClassImageList* imageList_ = nullptr;  // owned by the parent control
  Integer languageIndex_ = 0;
  TWinControl* parent_ = nullptr;
  TObject* report_ = nullptr;
  bool showCaptions_ = true;
  TSplitter* splitter_ = nullptr;
  TPanel* listPanel_ = nullptr;
  TppBevel* listCaption_ = nullptr;
  TppReportListView* listView_ = nullptr;
  TPanel* treePanel_ = nullptr;
  TppBevel* treeCaption_ = nullptr;
  TppReportTreeView* treeView_ = nullptr;
  std::unique_ptr<TppTreeBuilder> treeBuilder_;
  std::unique_ptr<TppListBuilder> listBuilder_;
  std::unique_ptr<TppTreeStates> treeStates_;
  std::unique_ptr<TppListStates> listStates_;
};
