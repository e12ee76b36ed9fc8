// The lookup combo: an edit whose record field stores a key of a second dataset (the lookup
// table) and which shows a display column of the chosen lookup row. It descends from the plain
// edit, not the combo base, since its value is not its text. Its drop-down is the lookup list of
// LookupList.h, which keeps the current choice (up to three keys and the display text). This file
// holds the value model and the data binding:
//
// - plain binding: DataField stores the first key of LookupField ("KEY" or "KEY;KEY2;KEY3");
//   the second and third keys are copied into record fields of the same names, when the record
//   has them;
// - lookup-field binding (IsLookupFieldBound): DataField is a calculated field with a
//   LookupLinks line, or a lookup field of the class library. The combo then writes the
//   record's link fields, never DataField, and derives LookupField from the links.
//
// The display field is the field of the first Selected line (text before its first TAB), or the
// key field. Keys, mouse and focus are in LookupComboInput.cpp, painting (on the edit's paint
// layer, EditLookLayer.h) in LookupComboPainting.cpp.
#pragma once

#include <memory>
#include <vector>

#include "controls/composite/ComboButtonFamily.h"
#include "controls/composite/LookupList.h"
#include "controls/foundation/EditLookLayer.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"

class TBitmap;
class TCustomGrid;
class TCustomImageList;
class TDataSource;
class TFieldDataLink;
class TTimer;
class TwwEditFrame;

// The lookup combo knows two of the combo box styles: csDropDownList, and csDropDown for any
// other. One enumeration serves both, so that a folder holding both controls builds as one unit.
using TwwDBLookupComboStyle = TComboBoxStyle;
KOVAR_ENUM_TYPE(TwwSeqSearchOption, ssoEnabled, ssoCaseSensitive)
using TwwSeqSearchOptions = TSet<TwwSeqSearchOption>;

using TNotifyCloseUpEvent =
    TMethodRef<void(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified)>;
using TNotInListEvent =
    TMethodRef<void(TObject* Sender, TDataSet* LookupTable, String NewValue, bool& Accept)>;

class TwwDBCustomLookupCombo : public TCustomEdit, public TComboButtonHost {
  KOVAR_CLASS(TwwDBCustomLookupCombo, TCustomEdit)
  friend class TwwDBLookupList;
  friend class TwwPopupGrid;

  explicit TwwDBCustomLookupCombo(TComponent* AOwner);
  ~TwwDBCustomLookupCombo() override;

  // --- binding -------------------------------------------------------------------------------
  TDataSource* DataSource() const;
  // Refused when its dataset is the lookup table.
  void SetDataSource(TDataSource* Value);
  String DataField() const;
  void SetDataField(const String& Value);
  TDataSet* LookupTable() const { return grid_->LookupTable(); }
  void SetLookupTable(TComponent* Value) { grid_->SetLookupTable(Value); }
  const String& LookupField() const { return grid_->LookupField(); }
  // Also rebuilds the grid's fields and shows the record's value again.
  void SetLookupField(const String& Value);
  TStrings* Selected() const { return grid_->Selected(); }
  void SetSelected(TStrings* Value) { grid_->SetSelected(Value); }
  TStrings* ControlType() const { return grid_->ControlType(); }
  void SetControlType(TStrings* Value) { grid_->SetControlType(Value); }
  TwwDBLookupListOptions Options() const { return grid_->ListOptions(); }
  void SetOptions(TwwDBLookupListOptions Value) { grid_->SetListOptions(Value); }
  // The data link's ReadOnly (published as ReadOnly); the edit itself is read-only whenever
  // the combo cannot edit.
  bool LinkReadOnly() const;
  void SetLinkReadOnly(bool Value);
  bool UseTFields() const { return useTFields_; }
  void SetUseTFields(bool Value);
  TFieldDataLink* DataLink() const { return dataLink_.get(); }
  TwwPopupGrid* Grid() const { return grid_; }

  // --- settings ------------------------------------------------------------------------------
  TwwDBLookupComboStyle Style() const { return style_; }
  void SetStyle(TwwDBLookupComboStyle Value) { style_ = Value == csDropDownList ? csDropDownList : csDropDown; }
  TAlignment DropDownAlignment() const { return dropDownAlignment_; }
  void SetDropDownAlignment(TAlignment Value) { dropDownAlignment_ = Value; }
  Integer DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(Integer Value) { dropDownCount_ = Value; }
  Integer DropDownWidth() const { return dropDownWidth_; }
  void SetDropDownWidth(Integer Value) { dropDownWidth_ = Value; }
  bool ShowMatchText() const { return showMatchText_; }
  void SetShowMatchText(bool Value) { showMatchText_ = Value; }
  Integer SearchDelay() const { return searchDelay_; }
  // 0 keeps the timer's interval.
  void SetSearchDelay(Integer Value);
  bool AutoDropDown() const { return autoDropDown_; }
  void SetAutoDropDown(bool Value) { autoDropDown_ = Value; }
  const String& SearchField() const { return searchField_; }
  void SetSearchField(const String& Value) { searchField_ = Value; }
  TwwSeqSearchOptions SeqSearchOptions() const { return seqSearchOptions_; }
  void SetSeqSearchOptions(TwwSeqSearchOptions Value) { seqSearchOptions_ = Value; }
  bool OrderByDisplay() const { return orderByDisplay_; }
  void SetOrderByDisplay(bool Value) { orderByDisplay_ = Value; }
  Integer VisibleRows() const { return visibleRows_; }
  void SetVisibleRows(Integer Value) { visibleRows_ = Value; }
  bool AllowClearKey() const { return allowClearKey_; }
  void SetAllowClearKey(bool Value) { allowClearKey_ = Value; }
  TCustomImageList* ImageList() const { return imageList_; }
  void SetImageList(TCustomImageList* Value);
  bool ControlInfoInDataset() const { return grid_->ControlInfoInDataset(); }
  void SetControlInfoInDataset(bool Value) { grid_->SetControlInfoInDataset(Value); }
  TwwEditFrame* Frame() const { return frame_.get(); }
  void SetFrame(TwwEditFrame* Value);
  TwwComboButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TwwComboButtonStyle Value);
  TwwComboButtonEffects* ButtonEffects() const { return buttonEffects_.get(); }
  void SetButtonEffects(TwwButtonEffects* Value);
  TBitmap* ButtonGlyph() const { return buttonGlyph_.get(); }
  void SetButtonGlyph(TBitmap* Value);
  Integer ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(Integer Value);
  bool ShowButton() const;
  void SetShowButton(bool Value);
  TTimer* SearchTimer() const { return searchTimer_.get(); }

  TNotifyEvent OnDropDown;
  TNotifyCloseUpEvent OnCloseUp;
  TNotInListEvent OnNotInList;

  // --- the value -----------------------------------------------------------------------------
  const String& LookupValue() const { return grid_->LookupValue(); }
  const String& DisplayValue() const { return grid_->DisplayValue(); }
  // Refused while the record's dataset is the lookup table.
  void SetLookupValue(const String& Value);
  void SetDisplayValue(const String& Text);
  // The record's fields named like the second and third key field (the second also reloads the
  // shown text when it changed).
  String GetLookupValue2();
  String GetLookupValue3();
  // Shows the display text of the record's value without disturbing LookupValue.
  void RefreshDisplayText();
  // The grid's current row becomes the choice (a pending typed search runs first).
  void TakeCurrentRow();
  // Writes the choice into the record's link fields (lookup-field binding); Modified tells
  // whether anything differed.
  void WriteLinkFields(TDataSet* LookupTable, bool& Modified);
  // The lookup row differs from the current choice in any key.
  bool RowDiffersFromValue();
  // The grid's OnClick, Enter, Tab and the button: the chosen row's text into the edit.
  void AcceptListSelection(TObject* Sender);

  // --- questions -----------------------------------------------------------------------------
  bool CanType();
  bool CanTypeNow();
  bool CanEdit();
  bool IsLookupFieldBound() const;
  bool IsDetailLookupTable() const;
  // Whether typed searches scan the records rather than seek a key: false for a library table
  // ordered by an index with fields, and for a dBASE one whose SearchField keys its expression
  // index (ExpressionIndexSearchField).
  bool UseSequentialSearch() const;
  // SearchField, when the lookup table is a dBASE library table whose current index is an
  // expression index: searches write it into the key and go to the nearest key. Null otherwise.
  TField* ExpressionIndexSearchField() const;
  String GetSearchText();
  TAlignment DisplayAlignment() const;
  bool SearchFound() const { return searchFound_; }
  // Puts the record into edit mode with the drop-down's record synchronisation held off.
  void EnterEditMode();

  // --- data link hooks -----------------------------------------------------------------------
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void EditingChange(TObject* Sender);
  void ActiveChange(TObject* Sender);

  // --- seams for searching and the drop-down -------------------------------------------------
  virtual void DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState ButtonState,
                          const TControlState& ControlState, bool& DefaultPaint) override;
  // A typed search, run by the timer: positions the lookup table on the text (by prefix while
  // the grid is open), takes the row's keys and, with ShowMatchText, completes the text.
  virtual void PerformSearch(TObject* Sender);
  TBitmap* GetButtonGlyphHandle() override;
  // Positions the lookup table (a TTable) on Value in FieldName, by prefix when Partial: from the
  // current row, a detail table's key after its master fields, SearchField's index position
  // (nearest key; an exact search wants the whole value) or else the record search. A search on
  // the second or third field of an index keeps the current row's fields before it.
  virtual bool FindLookupValue(const String& Value, const String& FieldName, bool Partial);
  // The record-by-record search, under the hourglass (SearchHourGlass.h); a found row must
  // contain Value (ignoring case). A library table is scanned; other datasets are searched as
  // the library's UseLocateMethodForSearch asks: by FindFieldValue, or by the dataset's Locate
  // with options by dataset kind.
  virtual bool SeqSearchLookupValue(const String& Value, const String& FieldName, bool CaseSensitive, bool Partial);
  // SearchField's position in an indexed library table's current index (0 without one); -1
  // when absent or the table is not such a table.
  Integer SearchFieldIndexPosition() const;
  virtual void RefreshButtonGlyph();
  virtual bool IsButtonGlyphStored() const { return buttonStyle_ == cbsCustom; }
  // Opens the grid below (or above) the combo, sized by DropDownCount or the lookup table's
  // rows when fewer (then without a vertical scroll bar); no or an inactive lookup table: a
  // warning box and nothing opens. The grid keeps the combo as its Parent but is a top-level
  // popup window, never activated or focused, so it can open anywhere on the screen; its row
  // pitch is the grid core's own (row height plus line width, drawn or not), so it never hides
  // its last row. The open grid is ordered by the display field (OrderLookupTable).
  virtual void DropDown();
  // Places the open grid on the screen (see LookupDropDownBounds).
  void PositionDropDown();
  // The width the grid's columns want, all but the last one when SkipLast.
  Integer DropDownWidthFor(bool SkipLast);
  // Closes the drop-down; accepting writes the chosen key into a plainly bound record field at
  // once (a lookup or calculated field gets its link fields), then reads the lookup table's
  // buffers again with a library table's positioning counter raised, so lists on it do not
  // follow. Only the open grid's close-up sends OnCloseUp. Closed by the record's write with the
  // grid shut, it searches the new text exactly, by the display field: a text found becomes the
  // key; one not found goes to OnNotInList, or without one gives way to the current key's text,
  // so the record never keeps a key its text does not name.
  virtual void CloseUp(bool Accept);
  bool DroppedDown() const;
  // Orders the lookup table: by the key field, or (Display, with OrderByDisplay) by the first
  // Selected line's field; a detail table finds its current value again.
  virtual void OrderLookupTable(bool Display);

  // --- painting ------------------------------------------------------------------------------
  // The combo draws its text itself: an aligned display field or an active frame while
  // unfocused, a combo that cannot take typing, one in a focused library grid, a paint copy.
  bool PaintsItself();
  void Invalidate() override;

  // --- the button family's view --------------------------------------------------------------
  TWinControl* ButtonHostControl() override { return this; }
  TwwButtonEffects* HostButtonEffects() const override;
  bool ButtonHostFocused() override { return focused_; }
  bool ButtonHostTransparent() override;
  bool ButtonHostSingleBorder() override { return BorderStyle() == bsSingle; }
  TwwComboButtonStyle ButtonHostStyle() const override { return buttonStyle_; }
  bool ButtonHostDroppedDown() override { return DroppedDown(); }
  void ButtonHostDropDown() override { DropDown(); }
  void ButtonHostCloseUp(bool Accept) override { CloseUp(Accept); }
  // A drag from the pressed button into the open grid.
  void ButtonHostMouseDragged(TShiftState Shift, Integer X, Integer Y) override;

  static void Publish(TPublisher<TwwDBCustomLookupCombo>& p);

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Single-line, as the picker's: Enter and Escape reach the form's dialog keys through the
  // edit's own dialog code.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The text's rectangle: left of the button, inside an active frame.
  void SetEditRect();
  void Change() override;
  // With ShowMatchText, Backspace or Delete in the open grid stops the next search completing.
  void KeyDown(Word& Key, TShiftState Shift) override;
  // A character that changes the text of the open grid (re)starts the search timer; a list-only
  // combo eats typing unless AutoDropDown lets the first character open the grid and search; a
  // character the bound field refuses beeps.
  // Also: Escape closes the grid rejecting and brings back the text and value of focus entry.
  void KeyPress(char& Key) override;
  // The clear keys (AllowClearKey) and the search a typed key starts on a closed grid: by
  // prefix, opening the grid with AutoDropDown.
  void KeyUp(Word& Key, TShiftState Shift) override;
  // Remembers the text and value that Escape or a refused new entry bring back.
  void DoEnter() override;
  void DestroyWnd() override;
  void PositionButton();
  // A press on a combo that cannot take typing opens or closes the grid.
  void ToggleFromClick(TMessage& Message);
  // A move holding the mouse while the combo cannot take typing hands the press to the open grid
  // (the open grid lets the combo type, so the button's drag is the one that reaches it).
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  // When the point (in Control's client coordinates) lies in the open grid: Control gets the
  // release and the grid the press at that point; false otherwise.
  bool TransferMouseToList(TControl* Control, Integer X, Integer Y);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_GETDATALINK, CMGetDataLink)
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_SIZE, WMSize)
    KOVAR_MESSAGE(CM_CANCELMODE, CMCancelMode)
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_KILLFOCUS, WMKillFocus)
    KOVAR_MESSAGE(WM_SETFOCUS, WMSetFocus)
    KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDown)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDown)
    KOVAR_MESSAGE(WM_LBUTTONUP, WMLButtonUp)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMLookChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMLookChanged)
    KOVAR_MESSAGE(CM_COLORCHANGED, CMLookChanged)
  KOVAR_END_MESSAGE_MAP
  void CMGetDataLink(TMessage& Message);
  void CMEnter(TMessage& Message);
  // The record is written; a failing write selects the text, takes the focus back and raises.
  void CMExit(TMessage& Message);
  void WMSize(TMessage& Message);
  // A press outside the combo and its open grid (LParam: the control pressed): the grid closes
  // taking its row.
  void CMCancelMode(TMessage& Message);
  // Escape on a modified closed combo brings back the entry value; Tab with the grid open takes
  // its row and closes it; inside a grid, Tab and Enter then go on to the grid (HandTabOrEnterToGrid).
  // Inside a grid the closed combo also hands over the keys that move the row or leave the text at
  // either end; Enter in the open grid is the combo's before a surrounding grid sees it.
  void CNKeyDown(TMessage& Message);
  void WMPaste(TMessage& Message);
  // Cuts nothing where typing would open the grid.
  void WMCut(TMessage& Message);
  // The grid's own window may take the activation when it shows: that focus loss keeps it open.
  void WMKillFocus(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void CMLookChanged(TMessage& Message);
  // A data grid writes its cell's key into the combo it lays over the cell: the combo shows the
  // key's display text instead. As a cell's control it opens on Alt+Down, and Escape after
  // typing gives the grid its cell back.
  void CMTextChanged(TMessage& Message);

  Integer dropDownHeight_ = 0;
  bool resetting_ = false;       // Escape restores or OnNotInList runs
  bool closingUp_ = false;
  bool writingBack_ = false;     // the combo writes the record
  bool syncSuppressed_ = false;  // DataChange does nothing
  bool writingText_ = false;     // AcceptListSelection writes the text
  bool droppingByKey_ = false;
  bool wholeTextAtKeyDown_ = false;
  bool showingCellText_ = false;  // the key a grid wrote is being replaced
  bool focused_ = false;
  bool searchFound_ = true;
  String lastSearchText_, savedText_, savedLookupValue_, searchedText_;

 private:
  // Visible, or not itself inside a grid: the drop-down may then position the lookup table.
  bool PopupShowsValues() const;
  void NoteSearchResult(bool Found);
  // The dBASE expression-index search: the key written through SearchField, the nearest key.
  void SearchExpressionIndex(TField* KeyField);
  // SeqSearchLookupValue's search of a dataset that is no library table, by the library setting.
  bool SearchBySetting(TField* Field, const String& Value, bool CaseSensitive, bool Partial);
  // After a close-up that changed the record: the lookup table's buffers are read again from
  // its cursor, without the lists on it following.
  void RefreshLookupCursor();
  // The text and value of focus entry come back.
  void RestoreEntryValue();
  // The same for a bound combo, the record's link reset without the value following it.
  void TakeBackTyping(bool StaysModified);
  // Positions the lookup table from the record's link fields (lookup-field binding).
  bool PositionLookupFieldTable();
  bool PositionOnLinkPair(TDataSet* Record, const String& RecordField, const String& LookupField);
  void DeriveLookupField();
  void ShowText(const String& Value);
  std::vector<String> RecordLinkFieldNames() const;
  // Closing the open grid, accepting or not; closing from the record's write with it closed.
  void CloseUpOpen(bool Accept);
  void CloseUpClosed();
  // The accepted choice into the record's field (plain binding); true when anything changed.
  bool WriteChoiceToRecord(bool Found, bool NotInListRan);
  // The key values of the closed combo's exact search on the index field at Pos.
  std::vector<Variant> ClosedSearchKey(Integer Pos);
  // The closed combo's exact search for a text typed or pasted and then left.
  void SearchTextLeftBehind();
  // With the drop-down closed, a grid around the combo takes the keys that move its row or cell;
  // true when the key is taken.
  bool HandKeyToGrid(TCustomGrid* Grid, Word& Key, TShiftState Shift);
  // Tab or Enter on the closed combo inside a grid: the grid takes the focus and moves to its
  // next cell; true when the message is answered.
  bool HandTabOrEnterToGrid(Word Key, TMessage& Message, bool EnterToTab);
  // The search a typed key runs on a closed grid (by prefix, ordered by the display field).
  void SearchByKey();
  // Empties the value for a clear key; false when the key does not clear.
  bool ClearByKey(Word Key);
  void UpdatePaintLayer();
  void PaintLayer(TCanvas* Canvas);
  void PaintSelf(TCanvas* Canvas);
  // The text a paint copy in a grid cell shows for the record's value.
  String PaintCopyText();

  std::unique_ptr<TFieldDataLink> dataLink_;
  TwwPopupGrid* grid_ = nullptr;  // a component the combo owns
  std::unique_ptr<TTimer> searchTimer_;
  std::unique_ptr<TwwEditFrame> frame_;
  std::unique_ptr<TBitmap> buttonGlyph_;
  std::unique_ptr<TwwComboButtonEffects> buttonEffects_;
  TCustomImageList* imageList_ = nullptr;
  TwwDBLookupComboStyle style_ = csDropDown;
  TAlignment dropDownAlignment_ = taLeftJustify;
  Integer dropDownCount_ = 8;
  Integer dropDownWidth_ = 0;
  bool showMatchText_ = false;
  Integer searchDelay_ = 0;
  bool autoDropDown_ = false;
  String searchField_;
  TwwSeqSearchOptions seqSearchOptions_{ssoEnabled};
  bool orderByDisplay_ = true;
  Integer visibleRows_ = 0;
  bool allowClearKey_ = false;
  bool useTFields_ = true;
  TwwComboButtonStyle buttonStyle_ = cbsDownArrow;
  Integer buttonWidth_ = 0;
  bool linkWriting_ = false;
  TEditLookLayer paintLayer_{[this](TCanvas* Canvas) { PaintLayer(Canvas); }};
};

// The lookup combo as placed on forms: publishes the properties.
class TwwDBLookupCombo : public TwwDBCustomLookupCombo {
  KOVAR_CLASS(TwwDBLookupCombo, TwwDBCustomLookupCombo)

  explicit TwwDBLookupCombo(TComponent* AOwner) : TwwDBCustomLookupCombo(AOwner) {}
  static void Publish(TPublisher<TwwDBLookupCombo>& p);
};

// What places a lookup combo's drop-down grid: the combo's client origin on the screen, its
// size, whether it has a border, the grid's height, the wanted width and the alignment.
struct TLookupDropDownPlace {
  TPoint ClientOrigin;
  Integer ComboWidth = 0, ComboHeight = 0;
  bool Bordered = true;
  Integer GridHeight = 0, WantedWidth = 0;
  TAlignment Alignment = taLeftJustify;
  Integer ScreenHeight = 0, DesktopWidth = 0;
};
// The grid's screen rectangle: below the combo (overlapping a bordered combo's last line), above
// it when the screen's bottom is in the way and there is room; right-aligned grids end where
// the combo ends, left-aligned ones start where it starts, never narrower than the combo less 4.
TRect LookupDropDownBounds(const TLookupDropDownPlace& Place);
// The grid height for Rows data rows: rows and a title row of RowPitch (a row and its line),
// three pixels more for a title, and the border.
Integer LookupDropDownHeight(Integer Rows, Integer RowPitch, bool Titles);

namespace LookupComboMessages {
inline constexpr const char* NoLookupTable = "No lookup table specified!";
inline constexpr const char* LookupTableInactive = "Lookup table is not active!";
}  // namespace LookupComboMessages

// Whether Control is the dialog variant of the lookup combo (known by its class name only).
bool IsLookupComboDialog(const TObject* Control);
