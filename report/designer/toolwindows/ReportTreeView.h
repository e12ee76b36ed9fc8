// TppReportTreeView: the tree in which the designer shows a report's structure, filled by an
// exchangeable builder (TreeBuilders.h: the object outline, the band outline, the report outline or
// the data tree); TppTreeStates: the expansion and selection of a tree kept in six slots while
// builders are swapped.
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
