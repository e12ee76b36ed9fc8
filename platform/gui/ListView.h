// TListView over a Qt tree widget used as a list. It holds items with a caption, sub-items, data,
// an image and a state image from the view's image lists; report columns; single or multiple
// selection; sorting by text or a custom compare; owner drawing of whole rows through OnDrawItem on
// the view's canvas; item and column events. After its own scrolling the view's window procedure
// gets WM_HSCROLL or WM_VSCROLL (WM_MOUSEWHEEL for a wheel turn, whose message comes first); in
// report style a column's width changed by the user gives WM_NOTIFY with HDN_ITEMCHANGING, a click
// on a column header WM_NOTIFY with LVN_COLUMNCLICK.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Collection.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/OwnerDraw.h"
#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
KOVAR_ENUM_TYPE(TSortType, stNone, stData, stText, stBoth)
KOVAR_ENUM_TYPE(TItemChange, ctText, ctImage, ctState)
KOVAR_ENUM_TYPE(TDisplayCode, drBounds, drIcon, drLabel, drSelectBounds)

// WM_NOTIFY codes of the list's header and columns.
constexpr Integer HDN_ITEMCHANGING = -300, LVN_COLUMNCLICK = -108;
constexpr UINT HDI_WIDTH = 0x0001;

struct HDITEM {
  UINT mask = 0;
  Integer cxy = 0;
};

// HDN_ITEMCHANGING: the column and what changes.
struct NMHEADER {
  NMHDR hdr;
  Integer iItem = 0;
  Integer iButton = 0;
  HDITEM* pitem = nullptr;
};

// LVN_COLUMNCLICK: the clicked column in iSubItem; no item.
struct NMLISTVIEW {
  NMHDR hdr;
  Integer iItem = -1;
  Integer iSubItem = 0;
};

class TListView;
class TListItems;
class QTreeWidget;
class QTreeWidgetItem;
class QPainter;
class QStyleOptionViewItem;
class QModelIndex;

class TListItem : public TPersistent {
  KOVAR_CLASS(TListItem, TPersistent)

  TListItem(TListItems* AOwner);
  ~TListItem() override;
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  TStrings* SubItems() const { return subItems_.get(); }
  void* Data() const { return data_; }
  void SetData(void* value) { data_ = value; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer value);
  // An image of the view's StateImages left of the item's image; -1 for none.
  Integer StateIndex() const { return stateIndex_; }
  void SetStateIndex(Integer value);
  // The item's rectangle in the view's client coordinates (the whole row for drBounds and
  // drSelectBounds), or an empty one while the item is not shown.
  // In the same client coordinates as GetItemAt; makes the list's window when it has none yet, so
  // that a row's place is known before the list is first shown. An owner-draw canvas still paints
  // the rows' area below the headers.
  TRect DisplayRect(TDisplayCode Code) const;
  bool Selected() const;
  void SetSelected(bool value);
  bool Focused() const;
  void SetFocused(bool value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value) { checked_ = value; }
  int Index() const;
  TListItems* Owner() const { return owner_; }
  TListView* ListView() const;
  void Delete();
  void MakeVisible(bool PartialOK);

 private:
  friend class TListView;
  friend class TListItems;
  void Refresh();
  TListItems* owner_;
  String caption_;
  std::unique_ptr<TStringList> subItems_;
  void* data_ = nullptr;
  Integer imageIndex_ = -1;
  Integer stateIndex_ = -1;
  bool checked_ = false;
  bool selected_ = false;
  QTreeWidgetItem* widgetItem_ = nullptr;
};

class TListItems : public TPersistent {
  KOVAR_CLASS(TListItems, TPersistent)

  explicit TListItems(TListView* AOwner) : owner_(AOwner) {}
  ~TListItems() override;
  int Count() const { return static_cast<int>(items_.size()); }
  // Raises the list index error outside the items.
  TListItem* Item(int Index) const;
  TListItem* operator[](int Index) const { return Item(Index); }
  TListItem* Add();
  TListItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  int IndexOf(const TListItem* Value) const;
  TListView* Owner() const { return owner_; }

 private:
  friend class TListView;
  friend class TListItem;
  TListView* owner_;
  std::vector<std::unique_ptr<TListItem>> items_;
};

class TListColumn : public TCollectionItem {
  KOVAR_CLASS(TListColumn, TCollectionItem)
  explicit TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  Integer Width() const { return width_; }
  void SetWidth(Integer value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TListColumn>& p);

 private:
  String caption_;
  Integer width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

using TLVChangeEvent = TMethodRef<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = TMethodRef<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVSelectItemEvent = TMethodRef<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = TMethodRef<void(TObject* Sender, TListColumn* Column)>;
using TLVCompareEvent = TMethodRef<void(TObject* Sender, TListItem* Item1, TListItem* Item2, Integer Data, Integer& Compare)>;
using TLVEditingEvent = TMethodRef<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TMethodRef<void(TObject* Sender, TListItem* Item, String& S)>;
using TLVDrawItemEvent = TMethodRef<void(TObject* Sender, TListItem* Item, TRect Rect, TOwnerDrawState State)>;

class TListView : public TWinControl {
  KOVAR_CLASS(TListView, TWinControl)

  explicit TListView(TComponent* AOwner);
  ~TListView() override;
  TListItems* Items() const { return items_.get(); }
  TCollection* Columns() const;
  void SetColumns(TCollection* value);
  TListColumn* Column(Integer Index) const;
  TViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TViewStyle value);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool RowSelect() const { return rowSelect_; }
  void SetRowSelect(bool value);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool value) { hideSelection_ = value; }
  bool ShowColumnHeaders() const { return showColumnHeaders_; }
  void SetShowColumnHeaders(bool value);
  TSortType SortType() const { return sortType_; }
  void SetSortType(TSortType value);
  TCustomImageList* SmallImages() const { return smallImages_; }
  void SetSmallImages(TCustomImageList* value);
  // The images of the icon style (vsIcon); the other styles show SmallImages.
  TCustomImageList* LargeImages() const { return largeImages_; }
  void SetLargeImages(TCustomImageList* value);
  TCustomImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TCustomImageList* value);
  // Rows are drawn by DrawItem (OnDrawItem) on Canvas, whole rows at once.
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool value);
  TCanvas* Canvas() const { return drawing_->Canvas(); }
  // The first selected item, or null.
  TListItem* Selected() const;
  void SetSelected(TListItem* value);
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* value);
  Integer SelCount() const;
  TListItem* GetItemAt(Integer X, Integer Y);
  TListItem* FindCaption(Integer StartIndex, const String& Value, bool Partial, bool Inclusive, bool Wrap);
  bool AlphaSort();
  bool CustomSort(const std::function<Integer(TListItem*, TListItem*)>& Compare);
  void ClearSelection();
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Before an item's selected state changes, while the item still shows the old one;
  // AllowChange false keeps it.
  TLVChangingEvent OnChanging;
  TLVChangeEvent OnChange;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TLVDrawItemEvent OnDrawItem;

  static void Publish(TPublisher<TListView>& p);

 protected:
  friend class TListItem;
  friend class TListItems;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void CreateWindowHandleDone() override;
  void DestroyWnd() override;
  void ItemInserted(TListItem* Item, int Index);
  void ItemDeleting(TListItem* Item);
  void ItemChanged(TListItem* Item);
  // Asks OnChanging; true when the change may go ahead.
  virtual bool CanChange(TListItem* Item, TItemChange Change);
  // Without OnDrawItem: the row's background and caption.
  virtual void DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_MOUSEWHEEL, WMMouseWheel)
  KOVAR_END_MESSAGE_MAP
  // The wheel's message stands for the scrolling it causes: no WM_VSCROLL besides it.
  void WMMouseWheel(TMessage& Message);

 private:
  friend class TListViewDelegate;
  // The images of a row (its state image and image side by side) for Qt to show.
  void StyleItem(QStyleOptionViewItem* Option, const QModelIndex& Index) const;
  // Paints an owner-drawn row; false when Qt paints the cell.
  bool PaintOwnerDrawn(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index);
  TListItem* ItemOf(const QModelIndex& Index) const;
  TCustomImageList* ShownImages() const { return viewStyle_ == vsIcon ? largeImages_ : smallImages_; }
  void WatchImages(TCustomImageList*& field, TChangeLink& link, TCustomImageList* value);
  void ImagesChanged();
  class TColumns;
  void Reload();
  void ApplyColumns();
  void SortNow();
  void SelectionFromWidget();
  // Tells the window procedure that a bar moved, unless a wheel turn moved it.
  void Scrolled(bool Vertical, int Position);
  void HeaderResized(int Section, int NewSize);
  void HeaderClicked(int Section);
  std::unique_ptr<TListItems> items_;
  std::unique_ptr<TColumns> columns_;
  QTreeWidget* tree_ = nullptr;
  TViewStyle viewStyle_ = vsIcon;
  bool multiSelect_ = false, readOnly_ = false, rowSelect_ = false, hideSelection_ = true;
  bool showColumnHeaders_ = true;
  TSortType sortType_ = stNone;
  TCustomImageList* smallImages_ = nullptr;
  TCustomImageList* largeImages_ = nullptr;
  TCustomImageList* stateImages_ = nullptr;
  TChangeLink smallLink_, largeLink_, stateLink_;  // repaint the rows when images change
  bool ownerDraw_ = false;
  std::unique_ptr<detail::TOwnerDrawPainter> drawing_;
  TListItem* focused_ = nullptr;
  int updating_ = 0;
  bool syncing_ = false;
  bool wheeling_ = false;
  bool applyingColumns_ = false;  // widths set by the program are no user's change
};
