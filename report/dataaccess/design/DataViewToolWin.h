// The window of one data view on the data page: its tools as a toolbar and a popup menu, its
// caption, the delete command, the pipeline tree over the owner-drawn list of the first pipeline's
// fields (linked fields bold in their link's colour; the list in DataViewFieldList.cpp), the
// geometry it keeps in its view, and what the links between windows hear of it: the row rectangle
// of a field, events 74-77 and the mouse on a field. It is a child form on the page's workspace
// with the window layer's frame (its caption bar shows the view and moves the window, its edges
// size it). The page owns the window through its workspace and frees it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/ListView.h"
#include "report/engine/DataView.h"

class TBevel;
class TFont;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TTreeNode;
class TppCommunicator;
class TppDataExplorer;
class TppReportListView;
class TppReportTreeView;
class TdaCustomDataView;
class TdaDataTreeBuilder;
class TdaDataViewToolWin;

using TdaDataViewWindowEvent = TMethodRef<void(TdaDataViewToolWin* aWindow)>;
// The field caption may be empty.
using TdaFieldMouseEvent = TMethodRef<void(TdaDataViewToolWin* aWindow, TdaDataView* aView, const String& aField)>;
using TdaListKeyEvent = TMethodRef<void(TObject* aList, Word aKey, TShiftState aShift)>;

// What the window's communicator sends to the links subscribed to it.
inline constexpr Integer daEventWindowMoved = 74;
inline constexpr Integer daEventListScrolled = 75;
inline constexpr Integer daEventListRefreshed = 76;
inline constexpr Integer daEventWindowResized = 77;

class TdaDataViewToolWin : public TForm {
  KOVAR_CLASS(TdaDataViewToolWin, TForm)

  explicit TdaDataViewToolWin(TComponent* AOwner);
  ~TdaDataViewToolWin() override;

  TdaCustomDataView* DataView() const { return dataView_; }
  // Shows aView: caption, toolbar, popup menu, pipeline tree and field list.
  void SetDataView(TdaCustomDataView* aView);
  void UpdateCaption();
  // Caption, tree and field list again; the links hear event 76.
  void RefreshWindow();
  // The fields of the view's first pipeline, whatever node of the tree is selected.
  void RefreshFieldList();
  // The tree shows only for a view of more than one pipeline.
  void ShowPipelineTree(bool aShow);
  // Enables each button and menu item by the view's EnabledTools.
  void UpdateButtons();
  // Reloads the tool hints in the view's language.
  void LanguageChanged();

  // Asks to delete the view; Yes fires OnDeleteDataView, after which the window touches nothing
  // of itself (the handler may have asked for it to be freed).
  // The page frees the view, whose removal frees the window through the module's removing handler;
  // the page asks for that one window with Release instead of freeing it, so it goes once the
  // command has returned.
  void ConfirmDelete();

  // ---- geometry kept in the view, in the workspace's coordinates ----
  void ApplyGeometry();
  // In workspace coordinates: the scroll position added.
  void StoreGeometry();
  // The top of the last field row + 30; the window's height without rows.
  Integer GetContentHeight();
  // The width that shows the field list's columns whole, without a horizontal scroll bar; the
  // window's own width when the list has no rows to measure by.
  Integer GetContentWidth();
  // A refused height leaves the window as it is.
  // Heights below 53 are refused.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  // ---- what the links ask ----
  // The row of the field; EDesignError when no row shows it.
  TListItem* GetItemForFieldName(const String& aFieldName) const;
  // The field's row for a link, in the parent's client coordinates.
  TRect GetFieldLinkRect(const String& aFieldName);
  // Subscribes the link to events 74-77 and to the list's scrolling.
  void AddLinkNotify(TppCommunicator* aLink);
  void RemoveLinkNotify(TppCommunicator* aLink);
  // False also forgets the press point and the pressed field.
  void SetDragging(bool aDragging);
  bool Dragging() const { return dragging_; }
  TPoint PressPoint() const { return pressPoint_; }
  TListItem* PressedField() const { return pressedField_; }
  TppCommunicator* Communicator() const { return communicator_.get(); }

  // Shows the view's SQL in "Magic SQL - <caption>", modally.
  void ShowMagicSQL();
  void ShowPreviewDialog();

  TPanel* Toolbar() const { return toolbar_; }
  // The toolbar's buttons and bevels, left to right; the popup menu's items match them one to
  // one, followed by a separator and "Delete".
  // Laid out by daToolbarLayout. A tool's click sets SelectedTool before OnToolClick fires.
  const std::vector<TControl*>& ToolbarControls() const { return toolbarControls_; }
  TPopupMenu* ToolMenu() const { return popupMenu_; }

  TppReportListView* FieldList() const { return fieldList_; }
  TppReportTreeView* Tree() const { return tree_; }
  TppDataExplorer* Explorer() const { return explorer_.get(); }

  TdaDataViewWindowEvent OnDeleteDataView;
  TdaDataViewWindowEvent OnToolClick;
  TdaDataViewWindowEvent OnLinkChange;
  TdaFieldMouseEvent OnFieldMouseUp;
  TdaListKeyEvent OnListKeyDown;
  TdaFieldMouseEvent OnFieldMouseMove;
  TdaDataViewWindowEvent OnFieldMouseDown;
  TdaFieldMouseEvent OnBeginLinkDrag;

  // The list's handlers, open to the tests that drive them with exact positions.
  void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // A press and a move of more than 3 pixels on a linkable, non-detail field begin a link drag.
  // Ctrl + press on a field shows the view's SQL (ShowMagicSQL); Shift + press shows the registered
  // preview dialog, of which there is none in this system.
  void ListMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BoundsChanged() override;

 private:
  void BuildContents();
  void SendWindowEvent(Integer aEventID);
  // A linked field's row is bold in the colour the view gives the field, black otherwise; a view
  // that is not linkable (its SQL edited as text) gets no colours and no mouse handlers.
  void ListViewDrawItemEvent(TObject* Sender, TListItem* Item, TRect Rect, TOwnerDrawState State);
  void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void ListScrolled(TObject* Sender);
  void ListSorted(TObject* Sender);
  void TreeNodeChanged(TObject* Sender, TTreeNode* aNode);
  void FormResize(TObject* Sender);
  void DetachFromView();
  static bool IsLinkableField(TListItem* aItem);

  void CreateToolbar();
  void CreatePopupMenu();
  void ToolClick(TObject* Sender);
  void DeleteClick(TObject* Sender);

  TdaCustomDataView* dataView_ = nullptr;
  std::unique_ptr<TppDataExplorer> explorer_;
  std::unique_ptr<TdaDataTreeBuilder> treeBuilder_;
  std::unique_ptr<TppCommunicator> communicator_;
  std::unique_ptr<TFont> drawFont_;
  TppReportListView* fieldList_ = nullptr;  // the explorer's, owned by this window
  TppReportTreeView* tree_ = nullptr;        // the explorer's, owned by this window
  std::map<String, TListItem*> nameIndex_;
  bool dragging_ = false;
  TPoint pressPoint_{-1, -1};
  TListItem* pressedField_ = nullptr;
  TPanel* toolbar_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  std::vector<TControl*> toolbarControls_;
};

// The hint (and menu caption) message of each tool 0..9.
int daToolMessage(int aTool);
// The glyph resource of each tool 0..9 (tool 0 has none registered).
const char* daToolGlyph(int aTool);
