// The library's data-aware combo box: the combo base with a drop-down list of choices. Each line
// of Items reads "display TAB stored"; with MapList on the stored part goes into the field and a
// field value shows as the display part of the line that stores it. The drop-down is a
// borderless top-level list box (TwwPopupListbox) placed under or above the edit.
//
// the data-aware combo box `TwwDBComboBox`: lines "display TAB stored" with `MapList`, the value it
// shows and stores, `ItemIndex` before and after the list exists, the styles, completion
// (`ShowMatchText`), key cycling of a list-only combo, and its drop-down list `TwwPopupListbox` (a
// top-level tool window that never takes the focus; placed under the combo, above it near the
// screen's bottom, right-aligned near its right edge: `ComboListPosition`). Keys are in
// `DBComboBoxKeys.cpp`.
#pragma once

#include <memory>

#include "controls/composite/DBCustomCombo.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/ListBox.h"

class TwwDBCustomComboBox;
class TwwDBComboBox;

using TwwComboCloseUpEvent = TMethodRef<void(TwwDBComboBox* Sender, bool Select)>;

// The drop-down list: a top-level tool window that never takes the focus, so the combo keeps it
// and hands it the keys that move the selection or search.
class TwwPopupListbox : public TCustomListBox {
  KOVAR_CLASS(TwwPopupListbox, TCustomListBox)

  explicit TwwPopupListbox(TComponent* AOwner);
  TwwDBCustomComboBox* Combo() const;

  // Milliseconds between keys after which an owner-drawn combo's search starts again.
  static constexpr Cardinal SearchRestartMs = 1500;
  // The clock the search reads (null: GetTickCount), so tests need not wait.
  static void SetTickSourceForTest(Cardinal (*Source)());

  const String& SearchText() const { return searchText_; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
  void KeyPress(char& Key) override;
  // Keys the combo hands on while open move the selection.
  void KeyDown(Word& Key, TShiftState Shift) override;
  void BoundsChanged() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
  KOVAR_END_MESSAGE_MAP
  // A press outside the window: the combo decides whether it closes.
  void CMCancelMode(TMessage& Message);

 private:
  String searchText_;
  Cardinal lastKeyTick_ = 0;
};

class TwwDBCustomComboBox : public TwwDBCustomCombo {
  KOVAR_CLASS(TwwDBCustomComboBox, TwwDBCustomCombo)

  explicit TwwDBCustomComboBox(TComponent* AOwner);
  ~TwwDBCustomComboBox() override;

  bool MapList() const { return mapList_; }
  void SetMapList(bool Value) { mapList_ = Value; }
  TStrings* Items() const { return items_.get(); }
  // Takes the lines, then shows the field's value through them again.
  void SetItems(TStrings* Value);
  bool Sorted() const { return items_->Sorted(); }
  void SetSorted(bool Value) { items_->SetSorted(Value); }
  Integer DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(Integer Value) { dropDownCount_ = Value; }
  Integer DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(Integer Value) { dropDownWidth_ = Value; }
  Integer ItemHeight() const { return itemHeight_; }
  void SetItemHeight(Integer Value) { itemHeight_ = Value; }
  bool AllowClearKey() const { return allowClearKey_; }
  void SetAllowClearKey(bool Value) { allowClearKey_ = Value; }
  bool AutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool Value) { autoDropDown_ = Value; }
  bool ShowMatchText() const { return showMatchText_; }
  void SetShowMatchText(bool Value) { showMatchText_ = Value; }
  TComboBoxStyle Style() const { return style_; }
  // csSimple hides the button; leaving it shows the button again.
  void SetStyle(TComboBoxStyle Value);

  // The list's selection once the list exists, else the index kept until then.
  Integer ItemIndex();
  // Moves the selection; a line's index shows its display part, -1 empties the text; an index
  // outside the lines is ignored.
  void SetItemIndex(Integer Value);

  // The popup list, or null before the first drop-down.
  TwwPopupListbox* PopupList() const { return list_; }
  // Fills the list with the display parts of Items, creating it first when needed.
  void LoadDisplayItems();
  String StoredToDisplay(const String& Value) const;
  String DisplayToStored(const String& Text) const;
  // What the field receives for the current text.
  String GetComboValue();
  // Shows a stored value: the display part of its line, an empty edit when no line has it.
  void ShowStoredValue(const String& Value);
  void SetDroppedDown(bool Value);
  // The text as it reads once Key replaces the selection (the list's search starts from it).
  String TextAfterKeyForList(char Key) { return TextAfterKey(Key); }
  // The canvas of the edit area while OnDrawItem paints it, else null.
  TCanvas* PaintingCanvas() const { return paintingCanvas_; }

  TNotifyEvent OnDropDown;
  TwwComboCloseUpEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;  // kept for the form stream; never called

  // The virtual operations.
  bool IsOwnerDrawn() override;
  bool HasCaret() override;
  void GetValueToStore(String& Text) override { Text = GetComboValue(); }
  void DrawEditText(TCanvas* Canvas, const TRect& Rect, const String& Text, Integer X, Integer Y) override;
  bool MapStoredToDisplay(const String& Stored, String& Display) override;
  bool IsEditStyle() override;
  bool GetDroppedDown() override { return DroppedDownMark(); }
  void CloseUp(bool Accept) override;
  void DropDown() override;

  // A release of the left button in the list takes its row.
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // From the list: a press outside it; anywhere but the combo and its button closes accepting.
  void ListCancelMode(TControl* Clicked);

  static void Publish(TPublisher<TwwDBCustomComboBox>& p);

 protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  // Sets the line, marks the edit modified; refused when the record cannot be edited.
  bool SelectItem(Integer Index);
  // Puts a bound record into edit mode (a calculated field's dataset too); false when it stays
  // browsing.
  bool EnsureRecordEditable();

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(WM_KILLFOCUS, WMKillFocus)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_CLEAR, WMClear)
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
  KOVAR_END_MESSAGE_MAP
  void CNKeyDown(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMClear(TMessage& Message);
  void CMCancelMode(TMessage& Message);

 private:
  void ComboDataChange(TObject* Sender);
  void CreatePopupList();
  void SetListIndex(Integer Index);
  // The index of Text among the display parts, or -1.
  Integer IndexOfDisplay(const String& Text) const;
  bool ClearsByKey() const;
  void SelectAllIfCaret();
  bool InGrid() const;

  std::unique_ptr<TStringList> items_;
  TwwPopupListbox* list_ = nullptr;  // owned through the component tree
  TNotifyEvent editDataChange_;
  TCanvas* paintingCanvas_ = nullptr;
  TComboBoxStyle style_ = csDropDown;
  Integer dropDownCount_ = 8;
  Integer dropDownWidth_ = 0;
  Integer itemHeight_ = 0;
  Integer itemIndex_ = -1;
  bool mapList_ = false;
  bool firstKey_ = false;
  bool allowClearKey_ = false;
  bool autoDropDown_ = false;
  bool showMatchText_ = false;
  bool droppedByKey_ = false;
  bool savedShowHint_ = false;
};

class TwwDBComboBox : public TwwDBCustomComboBox {
  KOVAR_CLASS(TwwDBComboBox, TwwDBCustomComboBox)
  explicit TwwDBComboBox(TComponent* AOwner) : TwwDBCustomComboBox(AOwner) {}
  static void Publish(TPublisher<TwwDBComboBox>& p);
};

// Where the drop-down list goes for a combo whose top-left corner is at Corner on the screen:
// under the combo, or above it when it would pass the screen's bottom; left-aligned, or
// right-aligned with the combo when it would reach the screen's right edge.
TPoint ComboListPosition(TPoint Corner, TSize Combo, TSize List, TSize ScreenSize);
