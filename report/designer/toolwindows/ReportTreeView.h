// TppReportTreeView: the tree in which the designer shows a report's structure, filled by an
// exchangeable builder (TreeBuilders.h); TppTreeStates: the expansion and selection of a tree
// kept in six slots while builders are swapped.
//
// `TppReportTreeView` (`report/designer/toolwindows/ReportTreeView.h`) shows what an exchangeable builder
// (`report/designer/toolwindows/TreeBuilders.h`) puts in it: the object outline (`TppReportObjectTreeBuilder`,
// bands, groups and components; `TppReportBandTreeBuilder` without components), the report outline
// (`TppReportOutlineTreeBuilder`) or the data tree (`TppDataTreeBuilder`). A builder keeps the
// objects it shows and their nodes in two parallel lists in the order added, and beside them a map
// from object to node, so that finding, renaming and removing a node does not walk the lists and
// building an outline stays linear (while building, components come in band order, so the search
// for a later sibling's node is skipped too). A band whose next band has no node yet goes before
// the node of the first later band that has one (a group band standing for its group's node when
// groups show as nodes), so the outline keeps the report's band order whichever bands are added
// first. The data tree finds a pipeline's data module through the engine's `TppReportModule` among
// the pipeline's owners, so the designer does not depend on the data-access library.
// `TppClassImageList` (`report/designer/pictures/ClassImages.h`) loads its pictures by resource name; the
// pictures are drawn in code (`report/designer/pictures/ClassPictures.h`) and registered by the library's
// start-up (the resource table has no removal; they stay registered). `TppReportListView`
// (`report/designer/toolwindows/ReportListView.h`) is filled by a `TppListBuilder`
// (`report/designer/toolwindows/ListBuilders.h`); the field list keeps each field's pipeline position in the
// builder rather than in the field, so listing never writes into a pipeline. Its base `TppListView`
// hears the window layer's scroll and header notifications (`platform/gui/ListView.h`) and passes a
// scroll on to its subscribers as event 75. `TppCustomReportExplorer`
// (`report/designer/toolwindows/ReportExplorer.h`) builds a tree and a list with caption bevels and a splitter
// inside a parent control, which owns the controls; the explorer owns its builders and states. A
// constructor cannot reach its descendant's virtual operations, so the two views are made at their
// first use after the base constructor (a descendant's constructor that sets its builders
// included): the classes of the descendant's `TreeViewClass` and `ListViewClass` are the ones made,
// and a class that is no such view is refused with `EInvalidCast`.
#pragma once

#include <array>
#include <vector>

#include "platform/gui/TreeView.h"
#include "report/designer/base/DesignerInterfaces.h"

class TppClassImageList;
class TppTreeBuilder;

using TppStatusMessageEvent = TMethodRef<void(TObject* Sender, const String& aMessage)>;

class TppReportTreeView : public TTreeView {
  KOVAR_CLASS(TppReportTreeView, TTreeView)

  explicit TppReportTreeView(TComponent* aOwner);
  ~TppReportTreeView() override;

  virtual void DoAfterRebuild();
  virtual void DoBeforeRebuild();
  virtual void DoStatusMessage(const String& aMessage);
  virtual TObject* GetSelectedObject();
  virtual void SetReport(TObject* aReport);
  // Detaches the old builder and attaches this one (null detaches).
  virtual void SetBuilder(TppTreeBuilder* aBuilder);
  // F1 with a builder shows the help of the selected object.
  using TTreeView::KeyDown;
  virtual void KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Nothing while destroyed or updating; a failing builder still leaves the view usable.
  virtual void Rebuild();
  virtual void Refresh();

  TObject* Report() const { return report_; }
  TppTreeBuilder* Builder() const { return builder_; }
  bool AutoOpen() const { return autoOpen_; }
  void SetAutoOpen(bool value);
  TppClassImageList* ClassImages() const { return imageList_; }
  void SetClassImages(TppClassImageList* aImages);
  bool AllowDrag() const { return allowDrag_; }
  void SetAllowDrag(bool value) { allowDrag_ = value; }
  bool Rebuilding() const { return rebuilding_; }

  void BeginUpdate() { ++updateCount_; }
  // Rebuilds when the count returns to 0.
  void EndUpdate();

  void AddObject(TObject* aObject);
  void RemoveObject(TObject* aObject);
  // A renamed object whose node text differs only gets the new text; otherwise its node is
  // made again at its new place and the selection kept.
  void ObjectChanged(TObject* aObject);
  void SelectObject(TObject* aObject);
  bool FindNode(TObject* aObject, TTreeNode*& aNode) const;
  bool FindNodeByName(const String& aName, TTreeNode*& aNode) const;
  void ShowHelp();

  TNotifyEvent OnAfterRebuild;
  TNotifyEvent OnBeforeRebuild;
  TppStatusMessageEvent OnStatusMessage;
  TppHelpEvent OnHelp;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  Integer updateCount_ = 0;
  TppClassImageList* imageList_ = nullptr;  // not owned
  TObject* report_ = nullptr;
  bool allowDrag_ = false;
  TppTreeBuilder* builder_ = nullptr;  // not owned
  bool autoOpen_ = true;
  bool rebuilding_ = false;
  bool destroying_ = false;
};

// The help of a tree or list: the file lies in the development environment's help folder when
// that is known; the handler may change file and keyword or refuse.
void ppShowDesignerHelp(TObject* aSender, const TppHelpEvent& aHandler, String aHelpFile, String aKeyword);

class TppTreeStates : public TObject {
  KOVAR_CLASS(TppTreeStates, TObject)

  static constexpr int SlotCount = 6;
  static constexpr int NodeCount = 299;

  explicit TppTreeStates(TTreeView* aTreeView = nullptr) : treeView_(aTreeView) {}

  TTreeView* TreeView() const { return treeView_; }
  void SetTreeView(TTreeView* aTreeView) { treeView_ = aTreeView; }
  void SaveState(int aSlot);
  // False when the slot holds nothing.
  bool RestoreState(int aSlot);
  void Clear();

 private:
  struct TSlot {
    bool valid = false;
    int selected = 0;
    std::vector<Byte> open;  // the first nodes' open flags, at most NodeCount
  };
  std::array<TSlot, SlotCount> slots_;
  TTreeView* treeView_ = nullptr;
};
