// The lookup combo: an edit whose record field stores a key of a second dataset (the lookup
// table) and which shows a display column of the chosen lookup row. Its drop-down is the
// lookup list of LookupList.h. This file holds the value model and the data binding:
//
// - plain binding: DataField stores the first key of LookupField ("KEY" or "KEY;KEY2;KEY3");
//   the second and third keys are copied into record fields of the same names, when the record
//   has them;
// - lookup-field binding (IsLookupFieldBound): DataField is a calculated field with a
//   LookupLinks line, or a lookup field of the class library. The combo then writes the
//   record's link fields, never DataField, and derives LookupField from the links.
//
// The display field is the field of the first Selected line (text before its first TAB), or
// the key field. Searching, drop-down, keys, mouse, focus and painting build on the seams marked
// below (DropDown, CloseUp, PerformSearch, OrderLookupTable).
#pragma once

#include <memory>

#include "controls/composite/ComboButtonFamily.h"
#include "controls/composite/LookupList.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"

class TBitmap;
class TCustomImageList;
class TDataSource;
class TFieldDataLink;
class TTimer;
class TwwEditFrame;

// The combo box's style type: a lookup combo takes only csDropDown and csDropDownList.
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
  void SetStyle(TwwDBLookupComboStyle Value) { style_ = Value; }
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
  bool UseSequentialSearch() const;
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
  // A typed search, run by the timer.
  virtual void PerformSearch(TObject* Sender);
  TBitmap* GetButtonGlyphHandle() override;
  virtual bool FindLookupValue(const String& Value, const String& FieldName);
  virtual bool SeqSearchLookupValue(const String& Value, const String& FieldName, bool CaseSensitive);
  virtual void RefreshButtonGlyph();
  virtual bool IsButtonGlyphStored() const { return buttonStyle_ == cbsCustom; }
  virtual void DropDown();
  // Closes the drop-down; accepting through a lookup or calculated field writes the link fields.
  virtual void CloseUp(bool Accept);
  bool DroppedDown() const;
  // Orders the lookup table for searching (plain binding, Display false: by the key field).
  virtual void OrderLookupTable(bool Display);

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

  static void Publish(TPublisher<TwwDBCustomLookupCombo>& p);

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void Change() override;
  void PositionButton();

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_GETDATALINK, CMGetDataLink)
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(WM_SIZE, WMSize)
  KOVAR_END_MESSAGE_MAP
  void CMGetDataLink(TMessage& Message);
  void CMEnter(TMessage& Message);
  // The record is written; a failing write selects the text, takes the focus back and raises.
  void CMExit(TMessage& Message);
  void WMSize(TMessage& Message);

  bool resetting_ = false;       // Escape restores or OnNotInList runs
  bool closingUp_ = false;
  bool writingBack_ = false;     // the combo writes the record
  bool syncSuppressed_ = false;  // DataChange does nothing
  bool writingText_ = false;     // AcceptListSelection writes the text
  bool droppingByKey_ = false;
  bool focused_ = false;
  bool searchFound_ = true;
  String lastSearchText_, savedText_, savedLookupValue_, searchedText_;

 private:
  // Visible, or not itself inside a grid: the drop-down may then position the lookup table.
  bool PopupShowsValues() const;
  void NoteSearchResult(bool Found);
  // Positions the lookup table from the record's link fields (lookup-field binding).
  bool PositionLookupFieldTable();
  bool PositionOnLinkPair(TDataSet* Record, const String& RecordField, const String& LookupField);
  void DeriveLookupField();
  void ShowText(const String& Value);
  std::vector<String> RecordLinkFieldNames() const;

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
};

// The lookup combo as placed on forms: publishes the properties.
class TwwDBLookupCombo : public TwwDBCustomLookupCombo {
  KOVAR_CLASS(TwwDBLookupCombo, TwwDBCustomLookupCombo)

  explicit TwwDBLookupCombo(TComponent* AOwner) : TwwDBCustomLookupCombo(AOwner) {}
  static void Publish(TPublisher<TwwDBLookupCombo>& p);
};

// Whether Control is the dialog variant of the lookup combo (known by its class name only).
bool IsLookupComboDialog(const TObject* Control);
