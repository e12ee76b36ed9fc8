// The designer's list views beside its trees: TppListView (own item painting, column sorting,
// scroll notification), TppReportListView (filled by an exchangeable list builder, drag
// reordering, help), the caption bevel and grippy picture they are shown with, and the list
// states an explorer keeps per slot.
#pragma once

#include <memory>

#include "platform/gui/ListView.h"
#include "platform/gui/Shapes.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/foundation/Glyphs.h"

class TppClassImageList;
class TppCommunicator;
class TppListBuilder;

// A bevel with a caption drawn at (4, 4) in its own font.
class TppBevel : public TBevel {
  KOVAR_CLASS(TppBevel, TBevel)

  explicit TppBevel(TComponent* aOwner);
  ~TppBevel() override;

  const String& Caption() const { return caption_; }
  void SetCaption(const String& aText);
  TFont* CaptionFont() const { return font_.get(); }

 protected:
  void Paint() override;

 private:
  String caption_;
  std::unique_ptr<TFont> font_;
};

// Three staggered columns of raised dots, 12 x 12 on button face.
class TppGrippyBitmap : public TppMetaBitmap {
  KOVAR_CLASS(TppGrippyBitmap, TppMetaBitmap)

  TppGrippyBitmap();
  void Draw(TCanvas* aCanvas) override;
};

using TppColumnResizedEvent = TMethodRef<void(TObject* Sender, TListColumn* aColumn)>;
using TppItemStyleEvent = TMethodRef<void(TObject* Sender, TListItem* aItem, bool& aBold, bool& aEnabled)>;

// The event its scroll communicator sends to the subscribers whenever the list scrolls.
constexpr Integer ciListViewScrolled = 75;

// Hears the window layer's scroll and header notifications (`platform/gui/ListView.h`) and passes a
// scroll on to its subscribers as event 75.
class TppListView : public TListView {
  KOVAR_CLASS(TppListView, TListView)

  explicit TppListView(TComponent* aOwner);
  ~TppListView() override;

  virtual void PaintItem(TListItem* aItem, TRect aRect, TOwnerDrawState aState);
  virtual void DoColumnResized(TListColumn* aColumn);
  virtual void DoVerticalScroll();
  virtual void DoHorizontalScroll();
  virtual void DoScrolled();
  virtual void DoSorted();
  virtual void ColumnClick(TListColumn* aColumn) { (void)aColumn; }
  virtual void Compare(TListItem* aItem1, TListItem* aItem2, Integer& aResult, Integer aData) {
    (void)aItem1, (void)aItem2, (void)aResult, (void)aData;
  }

  bool CustomDraw() const { return customDraw_; }
  // Also switches the control's owner drawing.
  void SetCustomDraw(bool value);
  bool SortByColumn() const { return sortByColumn_; }
  void SetSortByColumn(bool value) { sortByColumn_ = value; }
  // 0: the builder's own order; k > 0: column k - 1 ascending; -k: descending.
  Integer SortColumn() const { return sortColumn_; }
  void SetSortColumn(Integer value);
  // By Compare with SortByColumn, else by caption; then DoSorted.
  void Sort();
  // The communicator hears event 75 whenever the list scrolls.
  void AddScrollNotify(TppCommunicator* aCommunicator);
  void RemoveScrollNotify(TppCommunicator* aCommunicator);

  TppColumnResizedEvent OnColumnResized;
  TppItemStyleEvent OnItemStyle;
  TNotifyEvent OnHorizontalScroll;
  TNotifyEvent OnScrolled;
  TNotifyEvent OnSorted;
  TNotifyEvent OnVerticalScroll;

 protected:
  void DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State) override;
  // Where an item's sub-item k - 1 starts: the left of column k.
  Integer ColumnLeft(int aColumn) const;
  TBitmap* OffScreen();

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_HSCROLL, WMHScroll)
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
    KOVAR_MESSAGE(WM_MOUSEWHEEL, WMMouseWheel)
    KOVAR_MESSAGE(WM_NOTIFY, WMNotify)
  KOVAR_END_MESSAGE_MAP
  void WMHScroll(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMNotify(TMessage& Message);

 private:
  bool customDraw_ = false;
  std::unique_ptr<TBitmap> offScreen_;
  bool sortByColumn_ = false;
  Integer sortColumn_ = 0;
  std::unique_ptr<TppCommunicator> scrollCommunicator_;
};

class TppReportListView : public TppListView {
  KOVAR_CLASS(TppReportListView, TppListView)

  explicit TppReportListView(TComponent* aOwner);
  ~TppReportListView() override;

  virtual void DoAfterRebuild();
  virtual void DoBeforeRebuild();
  virtual void DoStatusMessage(const String& aMessage);
  virtual void SetObject(TObject* aObject);
  virtual void SetBuilder(TppListBuilder* aBuilder);
  virtual void KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  using TppListView::KeyDown;
  virtual void Rebuild();
  virtual void RefreshCaptions();

  void ColumnClick(TListColumn* aColumn) override;
  void Compare(TListItem* aItem1, TListItem* aItem2, Integer& aResult, Integer aData) override;
  // An item drawn for another owner (the data workspace): picture, texts, no grippy.
  void PaintItem(TListItem* aItem, TRect aRect, TFont* aFont, TOwnerDrawState aState);
  using TppListView::PaintItem;
  void DrawGrippyItem(TListItem* aItem, TRect aRect, TOwnerDrawState aState);

  TObject* ListedObject() const { return object_; }
  TTreeNode* TreeNode() const { return treeNode_; }
  void SetTreeNode(TTreeNode* aNode) { treeNode_ = aNode; }
  TppListBuilder* Builder() const { return builder_; }
  TppClassImageList* ClassImages() const { return imageList_; }
  void SetClassImages(TppClassImageList* aImages);
  // With drag reorder allowed, a drag begun in the list moves its selected item onto the item
  // dropped on; drags from other controls reorder nothing.
  bool AllowDragReorder() const { return allowDrag_; }
  void SetAllowDragReorder(bool value) { allowDrag_ = value; }
  bool Rebuilding() const { return rebuilding_; }
  const String& Title() const { return title_; }
  void SetTitle(const String& aTitle) { title_ = aTitle; }

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  void AddObject(TObject* aObject);
  void RemoveObject(TObject* aObject);
  void ObjectChanged(TObject* aObject);
  TObject* GetSelectedObject() const;
  void SelectObject(TObject* aObject);
  TListItem* FindItem(TObject* aObject) const;
  void ShowHelp();

  TNotifyEvent OnAfterRebuild;
  TNotifyEvent OnBeforeRebuild;
  TppStatusMessageEvent OnStatusMessage;
  TppHelpEvent OnHelp;

 protected:
  void DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;

 private:
  // Texts of the columns after the first, in cells from aLeft on.
  void DrawCells(TCanvas* aCanvas, TListItem* aItem, Integer aLeft, Integer aTop, Integer aHeight, bool aLines,
                 TColor aSelectedText, bool aSelected);

  bool allowDrag_ = false;
  bool rebuilding_ = false;
  std::unique_ptr<TBitmap> grippy_;
  std::unique_ptr<TBitmap> offScreen_;
  String title_;
  TObject* object_ = nullptr;
  TTreeNode* treeNode_ = nullptr;
  Integer updateCount_ = 0;
  TppClassImageList* imageList_ = nullptr;  // not owned
  TppListBuilder* builder_ = nullptr;       // not owned
  bool destroying_ = false;
};

// The caption of the selected item per slot; restoring selects the first item with that caption.
class TppListStates : public TObject {
  KOVAR_CLASS(TppListStates, TObject)

  explicit TppListStates(TListView* aListView = nullptr) : listView_(aListView), captions_(std::make_unique<TStringList>()) {}

  TListView* ListView() const { return listView_; }
  void SetListView(TListView* aListView) { listView_ = aListView; }
  void SaveState(int aSlot);
  void RestoreState(int aSlot);
  void Clear() { captions_->Clear(); }

 private:
  TListView* listView_;
  std::unique_ptr<TStringList> captions_;
};
