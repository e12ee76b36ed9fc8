// The lookup combo of LookupCombo.h: construction, binding, the value model and the record
// write-back.
#include "controls/composite/LookupCombo.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "controls/composite/SearchHourGlass.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/EditFrame.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/LookupLines.h"
#include "controls/foundation/LookupTables.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grids.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Raises a counter for a scope, also when the scope is left by an exception.
struct LookupComboCounterScope {
  // DataChange holds this scope while it passes the record's values to the grid. Its two early
  // exits for detail tables test SyncCount() == 0, so a DataChange that runs again inside the
  // scope goes past them.
  explicit LookupComboCounterScope(TwwDBLookupList* List) : list(List) { list->BeginSync(); }
  ~LookupComboCounterScope() { list->EndSync(); }
  TwwDBLookupList* list;
};

// The key handlers of a grid around the combo, which the combo hands keys to.
struct LookupComboGridKeys : TWinControl {
  using TWinControl::KeyDown;
  using TWinControl::KeyPress;
};

// LastSearchText after Backspace or Delete in the open grid: the next search does not complete.
constexpr const char* LookupComboNoCompletion = "~~~~";

// Sets a flag for a scope, also when an exception leaves it. The destructor writes false and does
// not restore the earlier value, so the flag is down as soon as the innermost scope on it ends; do
// not nest two scopes on one flag where the outer part still needs it.
struct LookupComboFlagScope {
  explicit LookupComboFlagScope(bool& Flag) : flag(Flag) { flag = true; }
  ~LookupComboFlagScope() { flag = false; }
  bool& flag;
};

// Answers false for a null data set and for one that is not a TTable, so false does not prove that
// the data can be written. WriteLinkFields therefore asks CanModify as well.
bool LookupComboDataSetReadOnly(TDataSet* DataSet) {
  auto* table = dynamic_cast<TTable*>(DataSet);
  return table && table->ReadOnly();
}

}  // namespace

// Asks by class name, which spares this unit the dialog combo's header. TakeCurrentRow uses the
// answer to leave the dialog variant's active record where it is.
bool IsLookupComboDialog(const TObject* Control) { return InheritsFromClassName(Control, "TwwDBLookupComboDlg"); }

// --- construction ----------------------------------------------------------------------------

TwwDBCustomLookupCombo::TwwDBCustomLookupCombo(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetHeight(25);
  // csReplicatable tells the framework that the control can be drawn through PaintTo, as a control
  // grid does to show it for records other than the current one.
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  dataLink_ = std::make_unique<TFieldDataLink>();
  // The link drives the combo through these four: DataChange brings the field's value in,
  // UpdateData writes the choice back, EditingChange renews the edit's read-only state, and
  // ActiveChange derives the lookup field again when the data set opens.
  dataLink_->OnDataChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::DataChange);
  dataLink_->OnEditingChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::EditingChange);
  dataLink_->OnUpdateData = TNotifyEvent(this, &TwwDBCustomLookupCombo::UpdateData);
  dataLink_->OnActiveChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::ActiveChange);
  frame_ = std::make_unique<TwwEditFrame>(this);
  CreateComboButton(this, new TwwComboButton(this));
  buttonGlyph_ = std::make_unique<TBitmap>();
  // The bitmap may change in place, without going through SetButtonGlyph, so the button's glyph is
  // refreshed from the bitmap's own change event. The destructor clears the handler before it
  // releases the bitmap.
  buttonGlyph_->OnChange = [this](TObject*) { RefreshButtonGlyph(); };
  buttonEffects_ = std::make_unique<TwwComboButtonEffects>(this, button_);
  // Follows the creation of the button, its bitmap and its effects, because GetButtonGlyphHandle
  // picks the glyph from all the settings these hold.
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  // The timer has no owner and lives by the unique_ptr alone. It stays off until KeyPress starts
  // it and PerformSearch turns it off again, so each start gives one search after the typing
  // pauses; 200 ms is the pause until SearchDelay sets another.
  searchTimer_ = std::make_unique<TTimer>(nullptr);
  searchTimer_->SetEnabled(false);
  searchTimer_->SetInterval(200);
  searchTimer_->SetOnTimer(TNotifyEvent(this, &TwwDBCustomLookupCombo::PerformSearch));
  // The drop-down grid lives as long as the combo and is shown or hidden, not created anew. It
  // starts hidden with no height; PositionDropDown gives it its place, and DroppedDown is simply
  // whether it is visible.
  grid_ = new TwwPopupGrid(this);
  grid_->SetVisible(false);
  grid_->SetHeight(0);
  grid_->SetParent(this);
  grid_->SetCtl3D(Ctl3D());
  grid_->OnClick = TNotifyEvent(this, &TwwDBCustomLookupCombo::AcceptListSelection);
}

// Takes the parts down in an order in which none can call back into one that is already gone:
// first the timer, then the link's handlers, then the grid, the link, the button with its effects,
// and the bitmap.
TwwDBCustomLookupCombo::~TwwDBCustomLookupCombo() {
  // Marks the combo as being destroyed before anything goes, so a resize or layout that follows
  // from the clean-up finds IsDestroying() true and PositionButton leaves at once.
  Destroying();
  searchTimer_.reset();
  // Releasing the link detaches it from its data source, which can raise its events. Without
  // handlers these cannot reach DataChange or UpdateData, which use the grid deleted below.
  dataLink_->OnDataChange = nullptr;
  dataLink_->OnEditingChange = nullptr;
  dataLink_->OnUpdateData = nullptr;
  dataLink_->OnActiveChange = nullptr;
  delete grid_;
  // Notification, DroppedDown and DataChange test grid_ for null, so it is cleared as soon as the
  // grid is deleted.
  grid_ = nullptr;
  dataLink_.reset();
  buttonEffects_.reset();
  delete button_;
  button_ = nullptr;
  buttonGlyph_->OnChange = nullptr;
  buttonGlyph_.reset();
  frame_.reset();
}

// During loading DataChange shows an empty text, because the properties arrive one by one. The
// inherited Loaded ends the loading state, so the DataChange after it is the first to show the
// record's value; calling it earlier would leave the combo blank.
void TwwDBCustomLookupCombo::Loaded() {
  if (buttonWidth_ == 0) button_->SetWidth(ComboButtonSystemWidth());
  PositionButton();
  TCustomEdit::Loaded();
  DataChange(nullptr);
}

// The edit rectangle belongs to the window and is lost with it, so every new window gets the
// button's place first and then the rectangle measured from it. DataChange then fills the new
// window with the record's text.
void TwwDBCustomLookupCombo::CreateWnd() {
  TCustomEdit::CreateWnd();
  PositionButton();
  SetEditRect();
  DataChange(nullptr);
  // With a see-through frame the parent has to paint beneath the combo, which it would not do
  // while it clips its children.
  if (ButtonHostTransparent() && Parent()) ClearClipChildrenStyle(Parent());
  UpdatePaintLayer();
}

// May be called before the button exists and while the combo is being destroyed; both cases leave
// without layout.
void TwwDBCustomLookupCombo::PositionButton() {
  if (!btnControl_ || !button_ || IsDestroying()) return;
  LayoutComboButton(this, btnControl_, button_, BorderStyle(), frame_->IsFrameActive());
}

void TwwDBCustomLookupCombo::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // The button moves first: SetEditRect takes the right edge of the text from the button's left
  // edge.
  PositionButton();
  SetEditRect();
  UpdatePaintLayer();
}

void TwwDBCustomLookupCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Parts may be missing here, because removals are also reported while the combo is being built
  // or destroyed. A data source or image list that goes away is dropped by the combo, so no
  // dangling pointer is left.
  if (dataLink_ && AComponent == dataLink_->DataSource()) dataLink_->SetDataSource(nullptr);
  if (AComponent == imageList_) SetImageList(nullptr);
  if (AComponent == grid_) grid_ = nullptr;
}

// Hands out the link as a borrowed pointer: the combo keeps ownership, and the pointer is good
// only while the combo lives.
void TwwDBCustomLookupCombo::CMGetDataLink(TMessage& Message) {
  Message.Result = reinterpret_cast<LRESULT>(dataLink_.get());
}

// --- settings --------------------------------------------------------------------------------

TDataSource* TwwDBCustomLookupCombo::DataSource() const { return dataLink_->DataSource(); }

void TwwDBCustomLookupCombo::SetDataSource(TDataSource* Value) {
  // The bound data set must not be the lookup table itself, since each search moves the lookup
  // table's current row and would move the edited record with it. A null Value passes and unbinds
  // the combo. SetLookupValue tests again, because a source can be given its data set after this
  // call.
  if (Value && LookupTable() && Value->DataSet() == LookupTable())
    throw EInvalidOperation(LookupErrors::DuplicateSource);
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

String TwwDBCustomLookupCombo::DataField() const { return dataLink_->FieldName(); }

void TwwDBCustomLookupCombo::SetDataField(const String& Value) {
  dataLink_->SetFieldName(Value);
  // The new field may carry its own link to a lookup table, in which case the lookup key follows
  // from it.
  DeriveLookupField();
}

void TwwDBCustomLookupCombo::SetLookupField(const String& Value) {
  grid_->SetLookupField(Value);
  if (grid_->DataLink()->Active()) grid_->LayoutChanged();
  // A new key field gives the same record value another row and another text, so the value is read
  // from the record again.
  DataChange(nullptr);
}

bool TwwDBCustomLookupCombo::LinkReadOnly() const { return dataLink_->ReadOnly(); }

void TwwDBCustomLookupCombo::SetLinkReadOnly(bool Value) {
  dataLink_->SetReadOnly(Value);
  // The link keeps the setting, while the edit's own read-only state follows CanEdit. That also
  // depends on the record's state and the combo's style, so clearing the setting need not make the
  // text editable.
  TCustomEdit::SetReadOnly(!CanEdit());
}

void TwwDBCustomLookupCombo::SetUseTFields(bool Value) {
  useTFields_ = Value;
  grid_->SetUseTFields(Value);
}

void TwwDBCustomLookupCombo::SetSearchDelay(Integer Value) {
  searchDelay_ = Value;
  // Zero leaves the interval as it is, 200 ms if none was set before, because a timer with an
  // interval of 0 would not fire and no search would start.
  if (Value != 0) searchTimer_->SetInterval(static_cast<Cardinal>(Value));
}

void TwwDBCustomLookupCombo::SetImageList(TCustomImageList* Value) {
  imageList_ = Value;
  if (Value) Value->FreeNotification(this);
  grid_->SetImageList(Value);
}

void TwwDBCustomLookupCombo::SetFrame(TwwEditFrame* Value) { frame_->Assign(Value); }

void TwwDBCustomLookupCombo::SetButtonStyle(TwwComboButtonStyle Value) {
  if (buttonStyle_ == Value) return;
  buttonStyle_ = Value;
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  button_->Invalidate();
}

void TwwDBCustomLookupCombo::SetButtonEffects(TwwButtonEffects* Value) { buttonEffects_->Assign(Value); }

void TwwDBCustomLookupCombo::SetButtonGlyph(TBitmap* Value) {
  // Assign copies the picture, so the caller keeps its own bitmap. The change event then gives the
  // new glyph to the button.
  buttonGlyph_->Assign(Value);
  Invalidate();
}

void TwwDBCustomLookupCombo::SetButtonWidth(Integer Value) {
  // Zero stands for the system's button width and is stored as zero; a negative width counts as
  // zero. With -5 the stored value becomes 0 and the button gets ComboButtonSystemWidth(), while
  // 24 is stored and used as it is.
  Value = std::max<Integer>(Value, 0);
  if (buttonWidth_ == Value) return;
  buttonWidth_ = Value;
  button_->SetWidth(Value == 0 ? ComboButtonSystemWidth() : Value);
  PositionButton();
}

bool TwwDBCustomLookupCombo::ShowButton() const { return btnControl_ && btnControl_->Visible(); }

void TwwDBCustomLookupCombo::SetShowButton(bool Value) {
  if (btnControl_) btnControl_->SetVisible(Value);
}

TwwButtonEffects* TwwDBCustomLookupCombo::HostButtonEffects() const { return buttonEffects_.get(); }
bool TwwDBCustomLookupCombo::ButtonHostTransparent() { return frame_->IsFrameActive() && frame_->Transparent(); }

// Picks the bitmap by style: the custom style gives the user's bitmap if there is one, the down
// arrow gives the shared glyph only for a flat or transparent button. Other cases give null, which
// means that there is no bitmap to draw.
TBitmap* TwwDBCustomLookupCombo::GetButtonGlyphHandle() {
  if (buttonStyle_ == cbsCustom) return buttonGlyph_->Empty() ? nullptr : buttonGlyph_.get();
  if (buttonStyle_ == cbsDownArrow && buttonEffects_ && (buttonEffects_->Flat() || buttonEffects_->Transparent()))
    return ComboDropDownGlyph();
  return nullptr;
}

void TwwDBCustomLookupCombo::RefreshButtonGlyph() {
  SetButtonGlyphHandle(GetButtonGlyphHandle());
  if (button_) button_->Invalidate();
}

void TwwDBCustomLookupCombo::DrawButton(TCanvas*, const TRect&, TButtonState, const TControlState&,
                                        bool& DefaultPaint) {
  DefaultPaint = true;
}

// --- questions -------------------------------------------------------------------------------

bool TwwDBCustomLookupCombo::CanType() { return DroppedDown() || style_ == csDropDown || autoDropDown_; }
// Differs from CanType for a closed list-only combo with AutoDropDown. There CanType is already
// true, because the key about to come opens the grid, while this one turns true only once the grid
// is open.
bool TwwDBCustomLookupCombo::CanTypeNow() { return DroppedDown() || style_ == csDropDown; }

// Decides whether the text may change now. A read-only link refuses and an unbound combo agrees,
// both before the style is looked at. Otherwise the record's state decides, and a closed list-only
// combo without AutoDropDown is refused at the end.
bool TwwDBCustomLookupCombo::CanEdit() {
  if (dataLink_->ReadOnly()) return false;
  if (!dataLink_->DataSource()) return true;
  bool result;
  // A calculated or lookup field cannot be edited itself, so the data set's state is asked instead
  // of the link's. AutoEdit is enough too, since WriteLinkFields puts the record into edit mode
  // when the choice is written.
  if (IsLookupFieldBound()) {
    TDataSet* dataSet = dataLink_->DataSet();
    result = (dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) ||
             dataLink_->DataSource()->AutoEdit();
  } else {
    result = DataField().empty() || (dataLink_->Editing() && CanType());
  }
  if (style_ == csDropDownList && !DroppedDown() && !autoDropDown_) result = false;
  return result;
}

// True for a calculated or lookup field. Its own value cannot be stored, so the choice goes to the
// record's key fields through WriteLinkFields, and the field merely supplies the text to show.
bool TwwDBCustomLookupCombo::IsLookupFieldBound() const {
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataSet || DataField().empty() || !DataSetHasField(dataSet, DataField())) return false;
  TField* field = dataSet->FindField(DataField());
  return field && (field->Calculated() || field->FieldKind() == fkLookup);
}

bool TwwDBCustomLookupCombo::IsDetailLookupTable() const {
  auto* table = dynamic_cast<TwwTable*>(LookupTable());
  return table && table->MasterSource();
}

// No index is usable for the search: the lookup table is not an indexed TwwTable, nor a dBase
// table standing on an expression index. PerformSearch then runs only with ssoEnabled among the
// search options.
bool TwwDBCustomLookupCombo::UseSequentialSearch() const {
  return !IsIndexedTwwTable(LookupTable()) && !ExpressionIndexSearchField();
}

// Gives the search field when the active index of an open dBase table is an expression index, else
// null. Such an index is keyed by a computed value and not by plain fields, so it has its own
// search, SearchExpressionIndex.
TField* TwwDBCustomLookupCombo::ExpressionIndexSearchField() const {
  auto* table = dynamic_cast<TwwTable*>(LookupTable());
  if (!table || !table->Active() || searchField_.empty() || !table->IsDBaseTable()) return nullptr;
  const int at = table->IndexDefs()->IndexOf(table->IndexName());
  if (at < 0 || !table->IndexDefs()->Items(at)->Options().Contains(ixExpression)) return nullptr;
  return table->FindField(searchField_);
}

// Where nothing can be typed the text is just a display of the choice, so the key is what counts
// as the search text.
String TwwDBCustomLookupCombo::GetSearchText() { return CanType() ? Text() : LookupValue(); }

TAlignment TwwDBCustomLookupCombo::DisplayAlignment() const {
  return grid_->DisplayField() ? grid_->DisplayField()->Alignment() : taLeftJustify;
}

// A hidden combo with a library grid somewhere among its parents, at any depth, answers false; a
// visible one answers true wherever it stands.
bool TwwDBCustomLookupCombo::PopupShowsValues() const {
  if (Visible()) return true;
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (dynamic_cast<TwwCustomDBGrid*>(p)) return false;
  return true;
}

void TwwDBCustomLookupCombo::NoteSearchResult(bool Found) {
  // An empty text counts as found: there is nothing that could be missing from the list, so it
  // leads to no not-in-list handling.
  searchFound_ = Found || GetSearchText().empty();
  searchedText_ = Text();
}

bool TwwDBCustomLookupCombo::DroppedDown() const { return grid_ && grid_->Visible(); }

void TwwDBCustomLookupCombo::EnterEditMode() {
  // A data-aware grid around the combo keeps its in-cell control shown while the record changes.
  TWinControl* parent = Parent();
  auto* parentGrid = dynamic_cast<TwwCustomDBGrid*>(parent);
  const bool keepShown = parentGrid && SetOrdPropByName(parentGrid, "KeepControlShown", 1);
  // Going into edit mode raises the link's data change, and DataChange would put the field's old
  // value over what the user is typing. The flag holds it back, and it is cleared on both ways
  // out, since a refused edit is reported by an exception.
  syncSuppressed_ = true;
  try {
    dataLink_->Edit();
  } catch (...) {
    syncSuppressed_ = false;
    if (keepShown) SetOrdPropByName(parentGrid, "KeepControlShown", 0);
    throw;
  }
  syncSuppressed_ = false;
  if (keepShown) SetOrdPropByName(parentGrid, "KeepControlShown", 0);
}

// --- searching seams -------------------------------------------------------------------------

void TwwDBCustomLookupCombo::PerformSearch(TObject*) {
  // One start of the timer is one search, and a direct call also cancels the one still waiting.
  searchTimer_->SetEnabled(false);
  TDataSet* table = LookupTable();
  TField* display = grid_->DisplayField();
  // A text that was already searched is not searched again. Code that needs a fresh search clears
  // lastSearchText_ first, as KeyDown and SearchTextLeftBehind do.
  if (Text() == lastSearchText_ || !table || !table->Active() || !display) return;
  // An open grid (or one a typed key opens) searches by prefix; a closed one for the whole text.
  const bool partial = DroppedDown() || droppingByKey_;
  const bool caseSensitive = seqSearchOptions_.Contains(ssoCaseSensitive);
  if (TField* keyField = ExpressionIndexSearchField()) {
    // A text the key field cannot hold ends the search.
    if (!IsValidFieldText(keyField, Text())) return;
    SearchExpressionIndex(keyField);
  } else if (UseSequentialSearch()) {
    if (!seqSearchOptions_.Contains(ssoEnabled)) return;
    searchFound_ = SeqSearchLookupValue(GetSearchText(), display->FieldName(), caseSensitive, partial);
    // Where the shown field is the key itself, a prefix that matches no row must leave no key of
    // an earlier row behind, so all three values are emptied and the typed text stays.
    if (partial && !searchFound_ && display == grid_->KeyField()) {
      grid_->SetLookupValues({}, {}, {});
      return;
    }
    searchedText_ = Text();
    grid_->SetDisplayValueText(display->Text());
    // SeqSearchLookupValue may cut a value to the field's size. With a field of 5 characters,
    // "Smithson" is searched as "Smith" and finds it, but 5 is less than 8, so the typed text
    // counts as not found.
    if (searchFound_ && DisplayValue().size() < Text().size()) searchFound_ = false;
  } else {
    auto* indexed = static_cast<TwwTable*>(table);
    // Position 0 means that the search field leads the index or that none is set. If the index
    // does not lead with the shown field, that field is searched by FindLookupValue, and only with
    // ssoEnabled. A negative position searches the search field itself, and other cases use the
    // index key directly.
    const Integer pos = SearchFieldIndexPosition();
    if (pos == 0 && !SameText(indexed->GetFirstIndexField(), display->FieldName())) {
      if (seqSearchOptions_.Contains(ssoEnabled)) searchFound_ = FindLookupValue(Text(), display->FieldName(), partial);
    } else if (pos < 0) {
      searchFound_ = FindLookupValue(Text(), searchField_, partial);
    } else {
      searchFound_ = partial ? indexed->FindNearestValue(Text(), pos) : FindKeyValues(indexed, ClosedSearchKey(pos));
    }
    searchedText_ = Text();
    grid_->SetDisplayValueText(display->Text());
  }
  const String display1 = display->Text();
  // The key values follow the row the search reached. A closed combo then forgets the grid row,
  // since no row is on show that could be meant by it.
  grid_->TakeRowValues();
  if (!DroppedDown()) grid_->ForgetValueRow();
  // Completion: the typed part stays, the rest of the row's display text is selected.
  if (showMatchText_ && searchFound_ && lastSearchText_ != LookupComboNoCompletion) {
    // Suppose "Sm" is typed and the row reads "Smith": the text becomes "Smith", the caret goes to
    // 2 and 5 - 2 = 3 characters, "ith", are selected, so the next character replaces them. A
    // caret at 0 takes the whole text as typed. The min keeps the unsigned difference from
    // wrapping when the row's text is the shorter one.
    const Integer caret = SelStart();
    const String typed = caret == 0 ? Text() : Text().substr(0, static_cast<size_t>(caret));
    {
      LookupComboFlagScope writing(writingText_);
      SetText(display1);
    }
    // The completed text was set by code, but it follows from typing, so the combo has to count as
    // modified or the choice would not be accepted later.
    SetModified(true);
    SetSelStart(static_cast<Integer>(typed.size()));
    SetSelLength(static_cast<Integer>(display1.size() - std::min(display1.size(), typed.size())));
  }
  // Remembers the text with its completion, so a timer that fires without further typing finds
  // nothing new to search.
  lastSearchText_ = Text();
}

std::vector<Variant> TwwDBCustomLookupCombo::ClosedSearchKey(Integer Pos) {
  // The fields before the search field keep the current row's values, so a name is looked for
  // within the row's group (its department, say) rather than from the first group.
  auto* indexed = static_cast<TwwTable*>(LookupTable());
  std::vector<Variant> key;
  if (Pos == 1 || Pos == 2)
    for (Integer i = 0; i < Pos; ++i) key.emplace_back(indexed->IndexFields(i)->AsString());
  // The typed text closes the key. With Pos 2 the key holds the current values of index fields 0
  // and 1 and then the text, three parts in all; with Pos 0 it is the text alone.
  key.emplace_back(Text());
  return key;
}

// Positions by an expression index: the typed text goes into the key buffer and the table moves to
// the nearest key, which need not match.
void TwwDBCustomLookupCombo::SearchExpressionIndex(TField* KeyField) {
  auto* table = static_cast<TwwTable*>(LookupTable());
  table->EditKey();
  try {
    KeyField->SetAsString(Text());
  } catch (...) {
    // The table is in its key-setting state after EditKey. A text the field refuses must not leave
    // it there, so the state is cancelled before the error goes on.
    table->Cancel();
    throw;
  }
  table->GotoNearest();
  grid_->SetDisplayValueText(KeyField->Text());
  // GotoNearest stops on some row in any case, so the row is tested afterwards: rfind at position
  // 0 asks whether it begins with the text, case ignored. "ab" is found on "ABC" and not on "ACB".
  searchFound_ = UpperCase(KeyField->Text()).rfind(UpperCase(Text()), 0) == 0;
}

void TwwDBCustomLookupCombo::KeyDown(Word& Key, TShiftState Shift) {
  // Takes Alt from the keyboard state as well as from the shift state, because Alt+Down must open
  // the grid here and not move a record in a surrounding grid.
  if (Shift.Contains(ssAlt) || GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  // Whether a clear key took the whole text, whatever the edit window does with the key.
  wholeTextAtKeyDown_ = SelStart() == 0 && SelLength() == static_cast<Integer>(Text().size());
  // A surrounding grid gets the first look while the drop-down is closed. True from HandKeyToGrid
  // means that the key is dealt with and nothing more happens here. An open drop-down keeps its
  // keys.
  if (auto* grid = dynamic_cast<TCustomGrid*>(Parent()); grid && !DroppedDown()) {
    if (HandKeyToGrid(grid, Key, Shift)) return;
  }
  // A list-only combo keeps its value unless clear keys are allowed. The edit window cuts on
  // Ctrl+X's key-down, so where typing opens the grid (and the edit could cut) it is eaten here.
  const bool cutKey = Key == 'X' && Shift == TShiftState{ssCtrl};
  if ((Key == VK_BACK || Key == VK_DELETE || (cutKey && autoDropDown_)) && !DroppedDown() &&
      style_ == csDropDownList && !allowClearKey_) {
    Key = 0;
    return;
  }
  // Set before the key goes on, because the grid opened by it behaves differently: DropDown
  // neither positions on the old value nor selects the text, and PerformSearch looks for a prefix.
  if (IsEditKey(Key) && autoDropDown_ && !DroppedDown()) droppingByKey_ = true;
  TCustomEdit::KeyDown(Key, Shift);
  const bool caretKey = Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT;
  if ((Key == VK_BACK || Key == VK_INSERT || Key == VK_DELETE) && CanType()) {
    // Delete and Insert produce no typed character, so KeyPress cannot put the record into edit
    // mode for them and it happens here. If the record still cannot be edited, the key is dropped
    // before it changes the text.
    EnterEditMode();
    if (!CanEdit()) Key = 0;
  } else if (caretKey && !CanType() && !IsLookupFieldBound()) {
    Key = 0;  // no caret to move in a text that cannot be typed
  }
  const bool rowKey = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
  if (rowKey && DroppedDown()) {
    // The open grid's keys move the choice.
    EnterEditMode();
    if (!dataLink_->ReadOnly() && (!dataLink_->DataSource() || dataLink_->Editing() || IsLookupFieldBound())) {
      // The grid works on a copy of the key, so it may change it freely. The combo's own key is
      // then cleared, which stops the edit window from moving its caret.
      Word gridKey = Key;
      grid_->KeyDown(gridKey, Shift);
    }
    Key = 0;
  } else if (rowKey && Shift.Contains(ssAlt)) {
    DropDown();
    Key = 0;
  } else if (Key == VK_ESCAPE && DroppedDown()) {
    Key = 0;  // the character closes the grid (KeyPress)
  }
  if (Key == 0 || !showMatchText_) return;
  if (Key == VK_BACK || Key == VK_DELETE) {
    // After a deletion in the open grid, completion would put back what was just removed, so the
    // marker value suppresses it for the next search. Other keys clear the last text, so the next
    // search runs even if the text comes out the same.
    if (DroppedDown()) lastSearchText_ = LookupComboNoCompletion;
  } else {
    lastSearchText_.clear();
  }
}

// Decides which keys belong to the surrounding grid while the drop-down is closed. True tells
// KeyDown to stop; false leaves the key to the combo. A grid's own key event may change or clear
// the key on the way.
bool TwwDBCustomLookupCombo::HandKeyToGrid(TCustomGrid* Grid, Word& Key, TShiftState Shift) {
  auto toGrid = [&] {
    Grid->SetFocus();
    // SetFocus can fail to bring the focus over, for instance when leaving the combo is refused.
    // The grid then gets no key, or it would move to another record; the key is spent in either
    // case.
    if (Grid->Focused()) (Grid->*(&LookupComboGridKeys::KeyDown))(Key, Shift);
    Key = 0;
    return true;
  };
  const bool alt = Shift.Contains(ssAlt);
  const bool ctrl = Shift.Contains(ssCtrl);
  if (Key == VK_ESCAPE && !Modified()) {
    // Moving the focus runs CMExit, which would write the record. With resetting_ up it skips
    // that, as Escape asks for nothing to be stored.
    LookupComboFlagScope resetting(resetting_);
    return toGrid();
  }
  if (((Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && !alt) || Key == VK_INSERT ||
      (Key == VK_DELETE && ctrl))
    return toGrid();
  // A library grid that always shows its editor takes the caret keys that would leave the text.
  auto* libraryGrid = dynamic_cast<TwwCustomDBGrid*>(Grid);
  if (libraryGrid && InheritsFromClassName(Grid, "TwwDBGrid") && libraryGrid->Options().Contains(dgAlwaysShowEditor)) {
    const Integer length = static_cast<Integer>(Text().size());
    const bool wholeText = SelStart() == 0 && SelLength() == length;
    // For "Smith" with the caret at 5 and nothing selected, atEnd holds and Right or End moves on
    // in the grid; with the caret at 2 the key stays in the text. A fully selected text is at both
    // ends, so any of the four keys leaves it. Ctrl sends them to the grid from any position.
    const bool atEnd = (SelLength() == 0 && SelStart() == length) || wholeText;
    const bool atStart = (SelStart() == 0 && SelLength() == 0) || wholeText;
    if (((Key == VK_END || Key == VK_RIGHT) && (ctrl || atEnd)) || ((Key == VK_HOME || Key == VK_LEFT) && (ctrl || atStart)))
      return toGrid();
  }
  if (Key == VK_F2) {
    // The grid's own handler may use F2 first. If it leaves the key alone, the selection is
    // dropped and the caret goes to its end, so that typing adds to the text instead of replacing
    // it.
    Grid->OnKeyDown.CallIfAssigned(Grid, Key, Shift);
    if (Key == VK_F2) {
      SetSelStart(SelStart() + SelLength());  // deselected
      return true;
    }
  }
  if (!CanType() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) return toGrid();
  TCustomForm* form = GetParentForm(this);
  // Enter and Tab reach the grid's key event only while the combo is the form's active control;
  // other keys go there in any case. Whatever the handler leaves in Key decides the result.
  const bool active = form && form->ActiveControl() == this;
  if (Key != 0 && (active || (Key != VK_RETURN && Key != VK_TAB))) Grid->OnKeyDown.CallIfAssigned(Grid, Key, Shift);
  return Key == 0;
}

void TwwDBCustomLookupCombo::KeyPress(char& Key) {
  // Enter in the open grid takes its row, also inside a grid that would take Enter itself.
  if (Key == '\r' && DroppedDown()) {
    // TakeCurrentRow comes first because it runs a search still waiting for the timer, and
    // searchFound_ is valid only after that. CloseUp follows with acceptance even when no row was
    // found, since the not-in-list handling happens there.
    TakeCurrentRow();
    if (searchFound_) AcceptListSelection(this);
    CloseUp(true);
    SelectAll();
    Key = 0;
    return;
  }
  // A grid around the combo sees typed characters first.
  if (dynamic_cast<TCustomGrid*>(Parent())) {
    (Parent()->*(&LookupComboGridKeys::KeyPress))(Key);
    if (Key == 0) return;
  }
  const auto code = static_cast<unsigned char>(Key);
  if (code >= 32 && DroppedDown()) {
    // Works out what the text will be once the key has gone in: "Smith" with "ith" selected and
    // "a" typed gives "Sma". The edit window has not changed yet, so Text() alone would still be
    // the old one. Start and length are clamped to the text, since substr throws beyond its end.
    const String text = Text();
    const size_t start = std::min(text.size(), static_cast<size_t>(std::max<Integer>(0, SelStart())));
    const size_t length = std::min(text.size() - start, static_cast<size_t>(std::max<Integer>(0, SelLength())));
    const String next = text.substr(0, start) + Key + text.substr(start + length);
    if (next != lastSearchText_ || lastSearchText_.size() == 1) {
      if (searchDelay_ > 0) searchTimer_->SetInterval(searchDelay_);
      searchTimer_->SetEnabled(true);
    }
  }
  if (Key == 27) {
    // Escape takes back what was typed since the combo got the focus; the record keeps its value.
    Key = 0;
    const bool wasOpen = DroppedDown();
    // The grid closes without accepting before the text is taken back, so the chosen row is not
    // written on the way.
    if (wasOpen) CloseUp(false);
    // Covers the focus change further down: CMExit must not write the record while the entry is
    // being taken back.
    LookupComboFlagScope resetting(resetting_);
    if (dataLink_->Field()) {
      TakeBackTyping(false);
      SelectAll();
      // A grid around the combo takes the cell back, as from its own editor.
      auto* grid = dynamic_cast<TCustomGrid*>(Parent());
      // The focus goes back to the grid where the combo is no text editor at all, or where it sat
      // closed in a library grid. An Escape that closed the list of a combo open for typing just
      // closes it, and the next one leaves.
      if (grid && (!CanType() || (!wasOpen && dynamic_cast<TwwCustomDBGrid*>(grid)))) grid->SetFocus();
      return;
    }
    // Without a bound field there is no record to read from, so the text and key saved when the
    // combo was entered are put back.
    SetDisplayValue(savedText_);
    SetLookupValue(savedLookupValue_);
    SelectAll();
    return;
  }
  // A character the bound field would refuse never reaches the text.
  if (code >= 32 && !DroppedDown() && !autoDropDown_ && !showMatchText_ && CanType()) {
    if (TField* field = dataLink_->Field(); field && !field->IsValidChar(Key)) {
      Key = 0;
      MessageBeep(0);
      return;
    }
  }
  // Typing edits the record first; a record that cannot change, or a list-only combo, eats the key.
  const bool typing = code >= 32 || Key == '\b' || Key == 22 || Key == 24;
  if (typing && CanType()) {
    // Edit mode comes before the character is inserted, so a record that refuses the edit leaves
    // the text untouched. CanEdit is asked afterwards because its answer depends on the state just
    // changed.
    EnterEditMode();
    if (!CanEdit()) Key = 0;
  } else if (typing) {
    Key = 0;
  } else if (Key == '\t' || Key == '\r') {
    // The edit window has no use for Tab or Enter as a character and would beep.
    Key = 0;
  }
  TCustomEdit::KeyPress(Key);
}

// Zero-based place of the search field in the active index: for an index on A;B, search field B
// gives 1. No search field counts as 0, the index's first field; -1 means that the table has no
// usable index or that the index lacks the field.
Integer TwwDBCustomLookupCombo::SearchFieldIndexPosition() const {
  TDataSet* table = LookupTable();
  if (!IsIndexedTwwTable(table)) return -1;
  if (searchField_.empty()) return 0;
  auto* indexed = static_cast<TwwTable*>(table);
  for (Integer i = 0; i < indexed->IndexFieldCount(); ++i)
    if (TField* field = indexed->IndexFields(i); field && SameText(field->FieldName(), searchField_)) return i;
  return -1;
}

// Moves the lookup table to Value in the first of the named fields and tells whether it is there.
// It goes by the index if the field stands at the expected position, and otherwise compares
// records. A failed search can leave the table on another row. The lookup table must be a TTable,
// or it throws.
bool TwwDBCustomLookupCombo::FindLookupValue(const String& Value, const String& FieldName, bool Partial) {
  auto* table = dynamic_cast<TTable*>(LookupTable());
  if (!table) throw EInvalidCast("Invalid class typecast");
  const std::vector<String> names = SplitLookupFieldNames(FieldName);
  const String name = names.empty() ? FieldName : names[0];
  const bool caseSensitive = seqSearchOptions_.Contains(ssoCaseSensitive);
  TField* field = table->FindField(name);
  // An exact search that already stands on the value stays there, which spares the move and keeps
  // the row among several with equal values. The comparison ignores case.
  if (!Partial && field && SameText(field->AsString(), Value)) return true;
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  // The index position that holds the field: after a detail table's master fields, else the
  // search field's; -1 when the field leads no usable position and is located instead.
  Integer keyPos = -1;
  if (IsDetailLookupTable()) {
    // A detail table's index begins with the fields that tie it to its master, so with master
    // fields "A;B" the count is 2 and the field searched is index field 2.
    keyPos = static_cast<Integer>(SplitLookupFieldNames(table->MasterFields()).size());
  } else if (wwTable) {
    keyPos = SearchFieldIndexPosition();
  }
  // The position is only an expectation. The bound and the name are tested before the index is
  // used, since a nearest-key search on another field would stop on an unrelated row.
  const bool indexed = keyPos >= 0 && keyPos < table->IndexFieldCount() &&
                       SameText(table->IndexFields(keyPos)->FieldName(), name);
  if (!indexed && IsDetailLookupTable())
    return LocateInTable(table, Value, name, caseSensitive, Partial ? mtPartialMatchStart : mtExactMatch);
  if (!indexed) return SeqSearchLookupValue(Value, name, caseSensitive, Partial);
  const bool reached = wwTable->FindNearestValue(Value, keyPos);
  // The nearest key answers a prefix; an exact search asks for the whole value.
  return reached && (Partial || SameText(field->AsString(), Value));
}

// Searches without demanding an index: a TwwTable through LocateInTable, another data set through
// SearchBySetting. The row reached is checked once more at the end. Of several field names the
// first is searched.
bool TwwDBCustomLookupCombo::SeqSearchLookupValue(const String& Value, const String& FieldName, bool CaseSensitive,
                                                   bool Partial) {
  TDataSet* table = LookupTable();
  const std::vector<String> names = SplitLookupFieldNames(FieldName);
  const String name = names.empty() ? FieldName : names[0];
  TField* field = table ? table->FindField(name) : nullptr;
  if (!field) return false;
  String value = Value;
  bool found = false;
  if (auto* wwTable = dynamic_cast<TwwTable*>(table)) {
    found = LocateInTable(wwTable, value, name, CaseSensitive, Partial ? mtPartialMatchStart : mtExactMatch);
  } else if (names.size() <= 1 && field->AsString() == Value) {
    grid_->Invalidate();
    found = true;
  } else {
    // An over-long value could never match a string field of that size, and Locate refuses it.
    if (field->DataType() == ftString && field->Size() > 0 && static_cast<Integer>(value.size()) > field->Size())
      value.resize(static_cast<size_t>(field->Size()));
    // An empty value, or one the field cannot convert such as letters for a number, cannot be
    // located. It is reported as not found instead of raising a conversion error while the user
    // types.
    if (value.empty() || !IsValidFieldValueText(field, value)) {
      grid_->Invalidate();
      return false;
    }
    found = SearchBySetting(field, value, CaseSensitive, Partial);
  }
  // The result counts only if the row now current contains the searched value, case ignored. This
  // is tested with the value as it was searched, so after cutting to the field's size it is the
  // shortened one.
  return found && UpperCase(field->AsString()).find(UpperCase(value)) != String::npos;
}

// Chooses between the data set's Locate and a record-by-record comparison: the global setting
// decides first, then whether the field is stored, then the kind of query. A prefix search adds
// loPartialKey to Locate.
bool TwwDBCustomLookupCombo::SearchBySetting(TField* Field, const String& Value, bool CaseSensitive, bool Partial) {
  TDataSet* table = LookupTable();
  const String& name = Field->FieldName();
  const TwwLocateMatchType match = Partial ? mtPartialMatchStart : mtExactMatch;
  const TLocateOptions partialKey = Partial ? TLocateOptions(loPartialKey) : TLocateOptions(0);
  if (!GlobalIntl->UseLocateMethodForSearch()) return FindFieldValue(table, Value, name, CaseSensitive, match);
  // A calculated or lookup value has no index or column to locate by: it is compared record by record.
  if (Field->Calculated() || Field->FieldKind() == fkLookup) return FindFieldValue(table, Value, name, false, match);
  TwwSearchHourGlass hourGlass;
  auto* query = dynamic_cast<TQuery*>(table);
  if (query && InheritsFromClassName(table, "TwwQuery")) {
    if (!query->RequestLive() || !table->CanModify())
      return table->Locate(name, Variant(Value), Partial ? TLocateOptions(loCaseInsensitive | loPartialKey) : 0);
    if (query->DataSource()) return FindFieldValue(table, Value, name, CaseSensitive, match);
    // A live query keeps its own order: Locate only where an index leads with the field.
    try {
      // Tries a case-insensitive index first and a case-sensitive one next. An error from either
      // attempt is swallowed on purpose, because the record-by-record search below answers the
      // same question.
      if (FieldsMapToIndex(table, name, false)) return table->Locate(name, Variant(Value), loCaseInsensitive | partialKey);
      if (FieldsMapToIndex(table, name, true)) return table->Locate(name, Variant(Value), partialKey);
    } catch (const Exception&) {
    }
    return FindFieldValue(table, Value, name, CaseSensitive, match);
  }
  return table->Locate(name, Variant(Value), CaseSensitive ? partialKey : loCaseInsensitive | partialKey);
}

// Sets the lookup table's order: with Display false by the key, for positioning on a record's
// value; with Display true by the first shown column, for typing and for the list. A closed or
// null table, one that is no TTable and one running through a query are left as they are.
void TwwDBCustomLookupCombo::OrderLookupTable(bool Display) {
  auto* table = dynamic_cast<TTable*>(LookupTable());
  if (!table || !table->Active() || TwwTableUsesQuery(table)) return;
  auto* wwTable = dynamic_cast<TwwTable*>(table);
  const bool detail = IsDetailLookupTable();
  if (!Display) {
    if (LookupField().empty()) return;
    if (detail) {
      // The index for the key changes the detail rows' order: the current row is found again.
      const std::vector<String> keys = SplitLookupFieldNames(LookupField());
      // The last key is the one that varies within the master's group, so it becomes the search
      // field: "CustNo;OrderNo" gives "OrderNo". Its value is read before the index changes, since
      // afterwards the current row may be another one.
      searchField_ = keys.empty() ? LookupField() : keys.back();
      TField* field = table->FindField(searchField_);
      const String current = field ? field->AsString() : String();
      wwTable->SelectIndexForField(LookupField());
      FindLookupValue(current, searchField_, false);
    } else if (wwTable) {
      wwTable->SelectIndexForField(LookupField());
    } else {
      SetIndexForFields(table, LookupField());
    }
    return;
  }
  if (!orderByDisplay_) return;
  // Without chosen columns a first one is made up: the shown field for a lookup-bound combo,
  // otherwise the first key field. The line has the form name, TAB, width, TAB, title, and stays
  // in Selected from then on.
  if (Selected()->Count() == 0) {
    const std::vector<String> keys = SplitLookupFieldNames(LookupField());
    TField* field = IsLookupFieldBound() ? grid_->DisplayField() : (keys.empty() ? nullptr : table->FindField(keys[0]));
    if (field) Selected()->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel());
  }
  if (Selected()->Count() == 0) return;
  const String& line = Selected()->Strings(0);
  const String first = line.substr(0, line.find('\t'));
  TField* field = table->FindField(first);
  // Read before the index is switched; a detail table is then positioned on the same value again
  // in its new order.
  const String current = field ? field->AsString() : String();
  if (wwTable) wwTable->SelectIndexForSelected(Selected());
  else SetIndexForFields(table, first);
  if (detail) {
    searchField_ = first;
    FindLookupValue(current, first, false);
  }
}

namespace {
// The TAB-separated items of a Selected line: field name, width in characters, title.
std::vector<String> LookupComboLineItems(const String& Line) {
  // "Name", TAB, "20", TAB, "Customer" gives three items. A line without a TAB gives one item and
  // an empty line one empty item, so the result has at least one entry.
  std::vector<String> items;
  size_t start = 0;
  for (;;) {
    const size_t tab = Line.find('\t', start);
    items.push_back(Line.substr(start, tab == String::npos ? String::npos : tab - start));
    if (tab == String::npos) return items;
    start = tab + 1;
  }
}
}  // namespace

// Places the drop-down in screen coordinates: under the combo, above it if the bottom would pass
// the screen's end, and under it after all if it would start above the screen. Its width is at
// least the combo's width less 4.
TRect LookupDropDownBounds(const TLookupDropDownPlace& Place) {
  const TPoint p = Place.ClientOrigin;
  const Integer below = p.Y + Place.ComboHeight - (Place.Bordered ? 1 : 0);
  Integer top = below;
  // With the combo at Y 700, bordered and 25 high, the top is 724. A grid of 150 on a screen of
  // 768 would end at 874, so it goes to 700 - 150 + 1 = 551. At Y 100 on a screen of 200 the place
  // above would be -49, so it returns to 100 + 25 - 1 = 124.
  if (top + Place.GridHeight > Place.ScreenHeight) {
    top = p.Y - Place.GridHeight + 1;
    if (top < 0) top = p.Y + Place.ComboHeight - 1;
  }
  Integer width = 0, left = p.X;
  if (Place.Alignment != taLeftJustify) {
    // Right-aligned, the grid grows to the left as far as the screen's edge. With the combo at X
    // 100 and 120 wide and 300 wanted, the width is min(218, 300) = 218 and the left edge 100 +
    // 120 - 218 + 1 = 3. Left-aligned, the room to the right is the limit instead.
    width = std::max(Place.ComboWidth - 4, std::min(p.X + Place.ComboWidth - 2, Place.WantedWidth));
    left = p.X + Place.ComboWidth - width + 1;
  } else {
    width = std::max(Place.ComboWidth - 4, std::min(Place.DesktopWidth - p.X - 2, Place.WantedWidth));
  }
  return Bounds(left, top, width, Place.GridHeight);
}

// Titles count as one more row and add 3 pixels; 2 more are added in any case. Eight rows of pitch
// 17 need 8 * 17 + 2 = 138 without titles and 9 * 17 + 3 + 2 = 158 with them.
Integer LookupDropDownHeight(Integer Rows, Integer RowPitch, bool Titles) {
  const Integer titleOffset = Titles ? 1 : 0;
  return (Rows + titleOffset) * RowPitch + titleOffset * 3 + 2;
}

// Adds up the widths of the chosen columns. SkipLast leaves out the last one: PositionDropDown
// uses that sum to see whether the last column still begins inside the grid.
Integer TwwDBCustomLookupCombo::DropDownWidthFor(bool SkipLast) {
  TCanvas* canvas = grid_->Canvas();
  canvas->Font()->Assign(grid_->Font());
  const Integer digit = canvas->TextWidth("0");
  const bool titles = Options().Contains(loTitles);
  Integer result = GetSystemMetrics(SM_CXHTHUMB) + 1;
  TStrings* lines = Selected();
  const Integer count = lines->Count() - (SkipLast ? 1 : 0);
  for (Integer i = 0; i < count; ++i) {
    const std::vector<String> items = LookupComboLineItems(lines->Strings(i));
    TField* field = LookupTable() && !items.empty() ? LookupTable()->FindField(items[0]) : nullptr;
    // The width in the Selected line counts characters, and with UseTFields the field's display
    // width replaces it. Twenty characters at 7 pixels a digit and a line of 1 make 141; a title
    // of 160 pixels widens the column to 160.
    Integer chars = items.size() > 1 ? StrToIntDef(items[1], 0) : 0;
    if (useTFields_ && field) chars = field->DisplayWidth();
    Integer amount = chars * digit + grid_->GridLineWidth();
    if (titles) {
      const String title = items.size() > 2 ? items[2] : field ? field->DisplayLabel() : String();
      canvas->Font()->Assign(grid_->TitleFont());
      amount = std::max(amount, canvas->TextWidth(title));
      canvas->Font()->Assign(grid_->Font());
    }
    result += amount;
  }
  return result;
}

void TwwDBCustomLookupCombo::PositionDropDown() {
  if (Width() <= 20) return;
  const Integer columns = Selected()->Count();
  const Integer lines = columns * grid_->GridLineWidth() + ButtonWidth();
  TLookupDropDownPlace place;
  place.ClientOrigin = ClientOrigin();
  place.ComboWidth = Width();
  place.ComboHeight = Height();
  place.Bordered = BorderStyle() == bsSingle;
  place.GridHeight = dropDownHeight_;
  place.WantedWidth = dropDownWidth_ != 0 ? dropDownWidth_ : DropDownWidthFor(false) + lines;
  place.Alignment = dropDownAlignment_;
  place.ScreenHeight = Screen->Height();
  place.DesktopWidth = Screen->Width();
  TRect at = LookupDropDownBounds(place);
  // Columns wider than the grid bring a horizontal scroll bar, which the height makes room for.
  if (DropDownWidthFor(true) + lines + 1 >= at.Width() && visibleRows_ > 0) {
    const bool rowLines = Options().Contains(loRowLines);
    const Integer titleOffset = Options().Contains(loTitles) ? 1 : 0;
    const Integer height = GetSystemMetrics(SM_CYHSCROLL) +
                           (grid_->DefaultRowHeight() + (rowLines ? 1 : 0)) * (titleOffset + visibleRows_) -
                           (rowLines ? 2 : 0) + 5;
    at.Bottom = at.Top + height;
    grid_->SetShowHorzScrollBar(true);
  } else {
    grid_->SetShowHorzScrollBar(false);
  }
  TCustomForm* form = GetParentForm(this);
  const HWND order = form && form->FormStyle() == fsStayOnTop ? HWND_TOPMOST : HWND_TOP;
  // Moves the window directly and without activating it, so the keyboard stays with the combo. On
  // a form that stays on top the grid must be topmost too, or the form would cover it.
  SetWindowPos(grid_->Handle(), order, at.Left, at.Top, at.Width(), at.Height(), SWP_NOACTIVATE);
}

// Opens the grid in a fixed order: check the table, make sure of a column, position on the value,
// call OnDropDown, then measure, place and show. A missing or closed lookup table is reported by a
// message and nothing opens.
void TwwDBCustomLookupCombo::DropDown() {
  TDataSet* table = LookupTable();
  if (!table) {
    MessageDlg(LookupComboMessages::NoLookupTable, mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  if (!table->Active()) {
    MessageDlg(LookupComboMessages::LookupTableInactive, mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  if (DroppedDown() || Width() <= 20) return;
  grid_->ForgetValueRow();
  if (Selected()->Count() == 0) {
    const std::vector<String> keys = SplitLookupFieldNames(LookupField());
    TField* field = IsLookupFieldBound() ? grid_->DisplayField()
                                         : (keys.empty() ? nullptr : table->FindField(keys[0]));
    if (field) {
      Selected()->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel());
    }
  }
  if (!droppingByKey_) {
    // A linked query follows the record, so the record goes into edit mode before it moves.
    if (InheritsFromClassName(table, "TwwQuery") && table->GetDataSource() &&
        dataLink_->DataSet() && dataLink_->DataSet()->CanModify()) {
      EnterEditMode();
    }
    // Skipped when a typed key opens the grid: the text is about to change, and the search for it
    // finds the row.
    grid_->SyncLookupTable(true);
  }
  // Called before the grid is measured, so what the handler changes in the columns or the row
  // count is still taken into account.
  if (OnDropDown) OnDropDown(this);

  const bool titles = Options().Contains(loTitles);
  grid_->HandleNeeded();
  // The grid steps its rows by their height and its line width, lines drawn or not; a height
  // by any other pitch would hide the last row.
  const Integer pitch = grid_->DefaultRowHeight() + grid_->GridLineWidth();
  visibleRows_ = std::max<Integer>(1, dropDownCount_);
  dropDownHeight_ = LookupDropDownHeight(visibleRows_, pitch, titles);
  grid_->SetSizing(true);
  PositionDropDown();
  grid_->UpdateRowCount();
  grid_->SetSizing(false);
  grid_->SetImageList(imageList_);
  // A small lookup table: the grid shrinks to its rows and needs no vertical scroll bar.
  const Integer held = grid_->DataLink()->RecordCount();
  if (held < visibleRows_) {
    // With 3 records and a count of 8 the grid shrinks to 3 rows; an empty table keeps one blank
    // row. The scroll bar and the new size must not let DataChange replace the text, hence the
    // suppression.
    visibleRows_ = std::max<Integer>(1, held);
    dropDownHeight_ = LookupDropDownHeight(visibleRows_, pitch, titles);
    LookupComboFlagScope suppress(syncSuppressed_);
    grid_->SetShowVertScrollBar(false);
    PositionDropDown();
  } else if (!grid_->ShowVertScrollBar()) {
    LookupComboFlagScope suppress(syncSuppressed_);
    grid_->SetShowVertScrollBar(true);
  }
  if (!IsLookupFieldBound() && LookupField().empty()) grid_->SetDisplayValueText(Text());
  grid_->UpdateRowCount();
  grid_->SetVisible(true);
  // The shown value counts as searched already, so opening the grid by itself starts no search.
  lastSearchText_ = DisplayValue();
  if (CanFocus()) SetFocus();
  SetReadOnly(!CanEdit());
  if (!droppingByKey_) {
    // Keeps a completion's selection: with "ith" of "Smith" selected from position 2, selecting
    // everything would make the next character wipe out what was typed.
    if (!showMatchText_ || SelLength() == 0 || SelStart() == 0) SelectAll();
  }
  Repaint();
}

// Closes the grid and settles the value, or for a closed combo settles a text typed into it.
// Enter, Escape and UpdateData come here. Messages and events raised meanwhile can call it again,
// and closingUp_ turns such a call away.
void TwwDBCustomLookupCombo::CloseUp(bool Accept) {
  if (closingUp_) return;
  if (!DroppedDown()) {
    CloseUpClosed();
    return;
  }
  LookupComboFlagScope closing(closingUp_);
  try {
    CloseUpOpen(Accept);
  } catch (...) {
    // An error from a field or a handler must not leave the grid open or the combo in a state in
    // which it ignores exits. The grid is tested because a handler may have removed it.
    if (grid_) grid_->SetVisible(false);
    resetting_ = false;
    writingBack_ = false;
    Invalidate();
    throw;
  }
}

void TwwDBCustomLookupCombo::CloseUpOpen(bool Accept) {
  // Kept in a local because searchFound_ is set back to true below, while the later steps still
  // need to know whether the typed text had a row.
  const bool found = searchFound_;
  TField* field = dataLink_->Field();
  TField* display = grid_->DisplayField();
  const bool keyIsDisplay = display && display == grid_->KeyField();
  const bool lookupBound = IsLookupFieldBound();
  bool notInListRan = false;
  bool modified = false;
  // Not-in-list handling needs an accepted text without a row. It is left out for an ordinary
  // bound field whose record is not being edited, since nothing could be stored there.
  if (Accept && !found && !(field && !dataLink_->Editing() && !lookupBound)) {
    grid_->SetVisible(false);
    searchFound_ = true;
    if (OnNotInList || (style_ == csDropDown && keyIsDisplay)) {
      // A text that matches no row: the handler adds the row, or refuses and the entry value returns.
      bool accept = true;
      if (OnNotInList && !Text().empty()) {
        // The handler may show a form of its own, which takes the focus away. With resetting_ up,
        // CMExit does not write the unfinished value and DoEnter does not replace the saved one.
        LookupComboFlagScope resetting(resetting_);
        notInListRan = true;
        OnNotInList(this, LookupTable(), Text(), accept);
      }
      if (!accept) {
        RestoreEntryValue();
        Invalidate();
        return;
      }
      savedText_ = Text();
      if (keyIsDisplay) {
        // Free text is a valid key.
        const String text = Text();
        SetLookupValue(text);
        SetDisplayValue(text);
        grid_->SetLookupValues(text, grid_->LookupValue2(), grid_->LookupValue3());
        if (field && field->AsString() != text) field->SetAsString(text);
      } else if (!lookupBound) {
        grid_->TakeRowValues();
        if (!field) ShowText(searchedText_);
      }
    } else if (style_ == csDropDown && !keyIsDisplay && Text() != savedText_) {
      RestoreEntryValue();
    }
  }
  // Storing depends on the binding: an unbound combo keeps text and key itself, a lookup-bound one
  // writes the record's key fields, and an ordinary field goes through WriteChoiceToRecord.
  if (Accept && (!field || lookupBound || dataLink_->Editing())) {
    if (!field) {
      if (found && !notInListRan) {
        ShowText(keyIsDisplay ? LookupValue() : display ? display->Text() : Text());
        AcceptListSelection(this);
      } else if (!found && ((style_ == csDropDownList && !notInListRan) || !keyIsDisplay)) {
        // With AllowClearKey an unknown text empties text and key; without it the value from
        // entering the combo returns, so the text does not stand over a key it does not name.
        if (allowClearKey_) {
          LookupComboFlagScope writing(writingText_);
          ShowText({});
          grid_->SetLookupValues({}, {}, {});
          grid_->SetDisplayValueText({});
        } else {
          RestoreEntryValue();
        }
      }
    } else if (lookupBound) {
      grid_->SetVisible(false);
      if (!LookupValue().empty()) WriteLinkFields(LookupTable(), modified);
      modified = modified && Accept;
      ShowText(field->AsString());
      SelectAll();
    } else {
      modified = WriteChoiceToRecord(found, notInListRan);
    }
  }
  grid_->SetVisible(false);
  if (!CanType()) SetCaretHidden(true);
  if (modified) {
    // A stored choice becomes the new value to return to, so a later Escape goes back to it and
    // not to the value before.
    RefreshLookupCursor();
    savedText_ = Text();
    savedLookupValue_ = LookupValue();
  }
  SetModified(modified);
  Invalidate();
  if (OnCloseUp) OnCloseUp(this, LookupTable(), dataLink_->DataSet(), modified);
}

void TwwDBCustomLookupCombo::RefreshLookupCursor() {
  TDataSet* table = LookupTable();
  // Only a browsing table is re-read, since a resync would disturb a record being edited or a key
  // being set. The positioning scope lasts until the end of the method and so covers both calls
  // below.
  if (!table || !table->Active() || table->State() != dsBrowse) return;
  std::optional<TwwTable::TPositioning> positioning;
  if (auto* wwTable = dynamic_cast<TwwTable*>(table)) positioning.emplace(*wwTable);
  table->UpdateCursorPos();
  table->Resync(0);
}

// Writes the chosen key into the bound field and tells whether the record changed. A value equal
// to the field's is not written, so picking the same row again does not mark the record as
// changed. The caller ensures that the field exists.
bool TwwDBCustomLookupCombo::WriteChoiceToRecord(bool Found, bool NotInListRan) {
  TField* field = dataLink_->Field();
  TDataSet* record = dataLink_->DataSet();
  TField* display = grid_->DisplayField();
  const bool keyIsDisplay = display && display == grid_->KeyField();
  bool modified = false;
  // The further keys are trustworthy only when a row was really chosen. They go to fields of the
  // same name in the record, and a record without such a field is passed over.
  if (grid_->ValueRow() >= 0) {
    // The chosen row's second and third keys go to record fields of the same names.
    for (TField* key : {grid_->KeyField2(), grid_->KeyField3()}) {
      TField* target = key && record ? record->FindField(key->FieldName()) : nullptr;
      const String value = key == grid_->KeyField2() ? grid_->LookupValue2() : grid_->LookupValue3();
      if (target && target->AsString() != value) {
        target->SetAsString(value);
        modified = true;
      }
    }
  }
  if (field->AsString() != LookupValue()) modified = true;
  if (modified) {
    // The field's write comes back through DataChange and SetLookupValue. With writingBack_ up the
    // latter does not position the grid again, so the chosen row and its values last until the
    // write is done.
    LookupComboFlagScope writing(writingBack_);
    if (style_ == csDropDownList && !Found && !keyIsDisplay) ShowText(DisplayValue());
    try {
      field->SetAsString(LookupValue());
    } catch (...) {
      // When the field refuses the value, the typed text stays for correction if the combo has the
      // focus; otherwise the earlier value returns. The error goes on in both cases.
      if (!Focused()) RestoreEntryValue();
      Invalidate();
      throw;
    }
  } else if (style_ == csDropDownList && !Found) {
    LookupComboFlagScope writing(writingText_);
    grid_->SetDisplayValueText(savedText_);
    if (OnNotInList && !NotInListRan)
      grid_->SetLookupValues(savedLookupValue_, grid_->LookupValue2(), grid_->LookupValue3());
    ShowText(savedText_);
  }
  return modified;
}

// Settles a text typed without opening the grid. The text is searched now; if no row has it,
// OnNotInList decides, or without a handler a typing combo whose key is not the shown field takes
// its earlier value back.
void TwwDBCustomLookupCombo::CloseUpClosed() {
  TField* display = grid_->DisplayField();
  if (!display || resetting_ || Text() == savedText_) return;
  const bool keyIsDisplay = display == grid_->KeyField();
  if (OnNotInList && (IsLookupFieldBound() || !display->Calculated())) {
    SearchTextLeftBehind();
    if (!searchFound_) {
      bool accept = true;
      if (!Text().empty()) {
        LookupComboFlagScope resetting(resetting_);
        OnNotInList(this, LookupTable(), Text(), accept);
      }
      if (!accept) {
        RestoreEntryValue();
        if (Focused()) SelectAll();
      }
    }
    // The text is settled now. Since an unchanged text leaves at the top, the handler is not asked
    // twice about the same one.
    savedText_ = Text();
  } else if (style_ == csDropDown && !keyIsDisplay) {
    // Typing into a closed combo searches nothing unless ShowMatchText or AutoDropDown asks:
    // the text is searched now, so a name that is found becomes the key and one that is not
    // gives way to the current key's text instead of showing over a key it does not name.
    SearchTextLeftBehind();
    if (!searchFound_) {
      RestoreEntryValue();
      if (Focused()) SelectAll();
    }
  }
}

void TwwDBCustomLookupCombo::SearchTextLeftBehind() {
  // The table may still be in key order from positioning, so it is ordered by the shown column
  // before the text is searched there. Clearing the last text makes sure that PerformSearch does
  // not skip it.
  OrderLookupTable(true);
  lastSearchText_.clear();
  // A search that cannot run (an empty text, or searching switched off) finds nothing.
  searchFound_ = false;
  if (!Text().empty()) PerformSearch(this);
}

// --- the value -------------------------------------------------------------------------------

void TwwDBCustomLookupCombo::ShowText(const String& Value) {
  // Setting an equal text would still raise change events and move the caret, so it is avoided.
  if (Text() != Value) SetText(Value);
}

// A library grid draws other cells by giving the combo the field's raw value. When the text equals
// the field's value and the shown field is not the key, DataChange replaces it with the row's
// display text. That sets the text again and returns here, where showingCellText_ ends the round.
void TwwDBCustomLookupCombo::CMTextChanged(TMessage& Message) {
  CMLookChanged(Message);
  if (showingCellText_ || focused_ || !grid_ || !dynamic_cast<TwwCustomDBGrid*>(Parent())) return;
  TField* field = dataLink_->Field();
  TDataSet* table = LookupTable();
  if (!field || Text() != field->AsString() || !table || !table->Active() || !grid_->DisplayField() ||
      grid_->DisplayField() == grid_->KeyField())
    return;
  LookupComboFlagScope showing(showingCellText_);
  DataChange(nullptr);
}

void TwwDBCustomLookupCombo::SetLookupValue(const String& Value) {
  if (dataLink_->DataSource() && LookupTable() && dataLink_->DataSource()->DataSet() == LookupTable())
    throw EInvalidOperation(LookupErrors::DuplicateSource);
  // Leaves early only if the text fits the key as well. An equal key with another display text
  // still goes on, because the text may have to be looked up again.
  if (LookupValue() == Value &&
      ((Text().empty() && Value.empty()) || (grid_->DisplayField() == grid_->KeyField() && Text() == Value)))
    return;
  TDataSet* table = LookupTable();
  if (table && table->Active()) {
    if (!writingBack_) grid_->SetLookupValue(Value);
    ShowText(DisplayValue());
  } else if ((LookupField().empty() && !table) || (table && !table->Active())) {
    // Without an open lookup table there is no display text to find, so the key itself is shown.
    ShowText(Value);
  }
}

void TwwDBCustomLookupCombo::SetDisplayValue(const String& Text) {
  TDataSet* table = LookupTable();
  if (DisplayValue() == Text || !table || !table->Active()) return;
  grid_->SetDisplayValue(Text);
  // The text comes from what the grid settled on and not from the argument, so it agrees with the
  // key if the search found something else.
  ShowText(DisplayValue());
}

void TwwDBCustomLookupCombo::RefreshDisplayText() {
  // The key is emptied for the positioning and put back at the end, so the combo's value is the
  // same before and after and only the text is renewed. If no row was found the text becomes
  // empty.
  const String kept = LookupValue();
  grid_->SetLookupValues({}, grid_->LookupValue2(), grid_->LookupValue3());
  grid_->SyncLookupTable(false);
  ShowText(grid_->LastSyncFound() && grid_->DisplayField() ? grid_->DisplayField()->Text() : String());
  grid_->SetLookupValues(kept, grid_->LookupValue2(), grid_->LookupValue3());
}

// Reading has an effect: the record's value for the second key is passed on to the grid, and the
// display text follows if it differs. DataChange calls it for that effect. Without a matching
// record field the value is empty.
String TwwDBCustomLookupCombo::GetLookupValue2() {
  TDataSet* dataSet = dataLink_->DataSet();
  TField* key = grid_->KeyField2();
  TField* field = dataSet && key ? dataSet->FindField(key->FieldName()) : nullptr;
  const String value = field ? field->AsString() : String();
  if (value != grid_->LookupValue2()) {
    grid_->SetLookupValues(grid_->LookupValue(), value, grid_->LookupValue3());
    if (grid_->DisplayField() && LookupTable() && LookupTable()->Active()) {
      grid_->SetDisplayValueText(grid_->DisplayField()->Text());
    }
  }
  return value;
}

String TwwDBCustomLookupCombo::GetLookupValue3() {
  TDataSet* dataSet = dataLink_->DataSet();
  TField* key = grid_->KeyField3();
  TField* field = dataSet && key ? dataSet->FindField(key->FieldName()) : nullptr;
  const String value = field ? field->AsString() : String();
  grid_->SetLookupValues(grid_->LookupValue(), grid_->LookupValue2(), value);
  return value;
}

// Compares the lookup table's current row with the chosen value, key by key. Second and third keys
// count only where they exist, and without a first key field there is nothing to differ.
bool TwwDBCustomLookupCombo::RowDiffersFromValue() {
  TField* key = grid_->KeyField();
  if (!key) return false;
  if (key->AsString() != LookupValue()) return true;
  if (grid_->KeyField2() && grid_->KeyField2()->AsString() != grid_->LookupValue2()) return true;
  return grid_->KeyField3() && grid_->KeyField3()->AsString() != grid_->LookupValue3();
}

void TwwDBCustomLookupCombo::TakeCurrentRow() {
  // Enter can come before the timer has fired, while the row still belongs to the earlier text.
  // The waiting search runs at once, and as it takes the row's values itself, nothing remains to
  // be done.
  if (searchTimer_->Enabled()) {
    searchTimer_->SetEnabled(false);
    PerformSearch(this);
    return;
  }
  if (DroppedDown() && grid_->ValueRow() < 0) return;
  // The fields give the values of the link's active record, so that is set to the chosen row
  // before they are read. The row must lie within the records the link holds.
  if (!IsLookupComboDialog(this) && grid_->ValueRow() >= 0 && grid_->ValueRow() < grid_->DataLink()->RecordCount())
    grid_->DataLink()->SetActiveRecord(grid_->ValueRow());
  grid_->TakeRowValues();
}

// Takes the grid's choice into the text and marks the link as modified, which makes it call
// UpdateData when the record is posted. It handles the grid's click and is called by KeyPress and
// CloseUpOpen. Writing the field is left to CloseUp and UpdateData.
void TwwDBCustomLookupCombo::AcceptListSelection(TObject*) {
  searchFound_ = true;
  TDataSet* dataSet = dataLink_->DataSet();
  // Neither an edit nor a typed text is under way, so a click in the list must not start changing
  // the record.
  if (dataLink_->DataSource() && !dataLink_->Editing() && !Modified()) return;
  dataLink_->Edit();
  const bool lookupBound = IsLookupFieldBound();
  if (dataLink_->DataSource() && !dataLink_->Editing() && !lookupBound) return;
  if ((lookupBound && LookupComboDataSetReadOnly(dataSet)) || dataLink_->ReadOnly()) return;
  dataLink_->Modified();
  {
    LookupComboFlagScope writing(writingText_);
    ShowText(DisplayValue());
  }
  if (CanType()) SelectAll();
  lastSearchText_ = Text();
}

void TwwDBCustomLookupCombo::Change() {
  if (dataLink_->Editing()) dataLink_->Modified();
  // A text set by code clears the edit window's own modified mark. Under writingText_ it stands
  // for a user's choice, so the mark is set again.
  if (writingText_) SetModified(true);
  // Clearing the text of a closed combo that allows it clears the key.
  if (allowClearKey_ && !writingText_ && !syncSuppressed_ && Text().empty() && !DroppedDown() && Modified() &&
      !LookupValue().empty()) {
    // Edit mode is asked for before the key goes, and the link is marked afterwards, since it may
    // not have been editing at the first test. UpdateData later writes the empty key.
    dataLink_->Edit();
    grid_->SetLookupValues({}, {}, {});
    grid_->SetDisplayValueText({});
    if (dataLink_->Editing()) dataLink_->Modified();
  }
  TCustomEdit::Change();
}

// --- record binding --------------------------------------------------------------------------

void TwwDBCustomLookupCombo::DeriveLookupField() {
  // Takes the lookup key from the field's own definition: a lookup field names its key fields, and
  // for others the data set's stored link is read. Two links ending in X and Y give "X;Y". If
  // neither source yields a name, the LookupField set by hand stays.
  TDataSet* dataSet = dataLink_->DataSet();
  if (!dataSet || DataField().empty()) return;
  TField* field = dataSet->FindField(DataField());
  String derived;
  if (field && field->FieldKind() == fkLookup) {
    derived = field->LookupKeyFields();
  } else {
    std::vector<TwwLookupLink> links;
    if (ParseLookupLinks(GetLookupLink(dataSet, DataField()), links))
      for (const TwwLookupLink& link : links) derived += (derived.empty() ? "" : ";") + link.LookupField;
  }
  if (!derived.empty()) SetLookupField(derived);
}

std::vector<String> TwwDBCustomLookupCombo::RecordLinkFieldNames() const {
  // The record's side of the same links, in the same order as DeriveLookupField joins the other
  // side. WriteLinkFields relies on this: name 0 belongs to the first key value, name 1 to the
  // second.
  TDataSet* dataSet = dataLink_->DataSet();
  TField* field = dataSet ? dataSet->FindField(DataField()) : nullptr;
  if (field && field->FieldKind() == fkLookup) return SplitLookupFieldNames(field->KeyFields());
  std::vector<String> names;
  std::vector<TwwLookupLink> links;
  if (dataSet && ParseLookupLinks(GetLookupLink(dataSet, DataField()), links))
    for (const TwwLookupLink& link : links) names.push_back(link.SourceField);
  return names;
}

// Finds the row whose LookupField equals the record's RecordField. A missing record field is
// searched as an empty value. A plain TwwTable is first ordered by its key, while a detail table
// keeps its order, which holds its rows to the master.
bool TwwDBCustomLookupCombo::PositionOnLinkPair(TDataSet* Record, const String& RecordField,
                                                const String& LookupField) {
  TField* source = Record->FindField(RecordField);
  const String value = source ? source->AsString() : String();
  auto* wwTable = dynamic_cast<TwwTable*>(LookupTable());
  if (wwTable && IsDetailLookupTable()) return FindLookupValue(value, LookupField, false);
  if (wwTable) {
    OrderLookupTable(false);
    return FindLookupValue(value, LookupField, false);
  }
  return SeqSearchLookupValue(value, LookupField, false, false);
}

bool TwwDBCustomLookupCombo::PositionLookupFieldTable() {
  TDataSet* record = dataLink_->DataSet();
  TField* field = dataLink_->Field();
  if (!record || !field) return false;
  if (field->FieldKind() == fkLookup) {
    const std::vector<String> m = SplitLookupFieldNames(field->KeyFields());
    const std::vector<String> l = SplitLookupFieldNames(field->LookupKeyFields());
    // The lists may differ in length, so the shorter one counts. Only the last pair is searched:
    // with "CustNo;OrderNo" on both sides n is 2 and OrderNo is used, while the earlier keys pick
    // the group.
    const size_t n = std::min(m.size(), l.size());
    return n > 0 && PositionOnLinkPair(record, m[n - 1], l[n - 1]);
  }
  auto* wwTable = dynamic_cast<TwwTable*>(LookupTable());
  if (wwTable && !IsDetailLookupTable()) {
    String first;
    return LinkLookupTable(record, wwTable, DataField(), first);
  }
  std::vector<TwwLookupLink> links;
  if (!ParseLookupLinks(GetLookupLink(record, DataField()), links) || links.empty()) return false;
  return PositionOnLinkPair(record, links.back().SourceField, links.back().LookupField);
}

// Brings the record's value into the combo: the key goes to the grid, which gives the display
// text. It runs on every change the link reports and also after loading, on a new window and on a
// new lookup field. It does nothing while the combo itself causes the change.
void TwwDBCustomLookupCombo::DataChange(TObject*) {
  if (syncSuppressed_ || !grid_) return;
  TField* field = dataLink_->Field();
  if (!field || ComponentState().Contains(csLoading)) {
    ShowText({});
    return;
  }
  const bool lookupBound = IsLookupFieldBound();
  auto* detail = dynamic_cast<TwwTable*>(LookupTable());
  if (detail && !IsDetailLookupTable()) detail = nullptr;
  if (detail && lookupBound && grid_->SyncCount() == 0) {
    ShowText(field->AsString());
    return;
  }
  // A detail table on the same source may not have followed the record yet. If its first index
  // field differs from the record's master field, its rows belong to another group and the key
  // would be searched there in vain, so the present text is left alone.
  if (detail && detail->MasterSource() == dataLink_->DataSource() && detail->Active() && grid_->SyncCount() == 0) {
    const std::vector<String> masters = SplitLookupFieldNames(detail->MasterFields());
    TField* master = masters.empty() ? nullptr : dataLink_->DataSet()->FindField(masters[0]);
    TField* index = detail->FindField(detail->GetFirstIndexField());
    if (master && index && master->AsString() != index->AsString() && !field->IsNull()) return;
  }
  {
    LookupComboCounterScope sync(grid_);
    // With several keys the first alone may fit several rows, so the table is positioned by the
    // keys before the value is set.
    if (grid_->KeyCount() > 1) {
      grid_->SyncLookupTable(false);
      if (grid_->DisplayField() && grid_->LastSyncFound()) grid_->SetDisplayValueText(grid_->DisplayField()->Text());
    }
    SetLookupValue(field->AsString());
    if (grid_->KeyField2()) GetLookupValue2();
    if (grid_->KeyField3()) GetLookupValue3();
    if (!grid_->DataLink()->Active()) ShowText(field->AsString());
  }
  // The saved values are what Escape returns to. They are renewed only while the record is
  // browsed, so changes during an edit do not replace the value from before it.
  if (dataLink_->DataSet()->State() == dsBrowse) {
    savedText_ = Text();
    savedLookupValue_ = LookupValue();
  }
  if (detail && lookupBound) ShowText(field->AsString());
  if (focused_ && CanType()) SelectAll();
}

void TwwDBCustomLookupCombo::WriteLinkFields(TDataSet* /*LookupTable*/, bool& Modified) {
  // Writing a key field can set off events that lead back here. The inner call leaves at once and
  // does not touch Modified.
  if (linkWriting_) return;
  LookupComboFlagScope guard(linkWriting_);
  TDataSet* dataSet = dataLink_->DataSet();
  const std::vector<String> names = RecordLinkFieldNames();
  // At most three keys are carried, matched by position with the record's link fields. A second or
  // third value is compared only if the grid has that key field, since an absent one would look
  // like a change to empty.
  const String values[3] = {LookupValue(), grid_->LookupValue2(), grid_->LookupValue3()};
  const bool compares[3] = {true, grid_->KeyField2() != nullptr, grid_->KeyField3() != nullptr};
  Modified = names.empty();
  for (size_t i = 0; i < names.size() && i < 3 && !Modified; ++i) {
    TField* field = dataSet ? dataSet->FindField(names[i]) : nullptr;
    if (compares[i] && field && field->Text() != values[i]) Modified = true;
  }
  if (!Modified) return;
  // Each field written raises DataChange. After the first of two keys the record would name a row
  // that nobody chose, so the combo ignores the changes until all are written.
  syncSuppressed_ = true;
  try {
    if (!LookupComboDataSetReadOnly(dataSet) && dataSet && dataSet->CanModify() && !dataLink_->ReadOnly()) {
      dataLink_->DataSource()->Edit();
      if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
        // In a detail lookup the leading fields tie the record to its master and are the same for
        // every row in the list, so only the last is written: of two names first is 1, of one name
        // it is 0.
        const size_t first = IsDetailLookupTable() && !names.empty() ? names.size() - 1 : 0;
        for (size_t i = first; i < names.size() && i < 3; ++i) {
          TField* field = dataSet->FindField(names[i]);
          if (field && field->Text() != values[i]) field->SetText(values[i]);
        }
      }
    }
  } catch (...) {
    syncSuppressed_ = false;
    Invalidate();
    throw;
  }
  syncSuppressed_ = false;
  Invalidate();
}

void TwwDBCustomLookupCombo::UpdateData(TObject*) {
  TField* field = dataLink_->Field();
  if (!field) return;
  // A text typed into the closed combo may not have been turned into a key yet. CloseUp does that
  // before the key is read below. While typing is being taken back this is skipped.
  if (!resetting_ && !Text().empty() && !DroppedDown()) CloseUp(true);
  LookupComboFlagScope writing(writingBack_);
  if (IsLookupFieldBound()) {
    if (grid_->ValueRow() >= 0 || grid_->LastSyncFound()) {
      bool modified = false;
      WriteLinkFields(LookupTable(), modified);
    }
    return;
  }
  if (grid_->DisplayField() && grid_->DisplayField() == grid_->KeyField()) {
    // Where the shown field is the key, the text itself is stored, which also allows a value that
    // has no row in the lookup table. In other cases the key is stored and the text is not.
    if (Text() != field->AsString()) field->SetText(Text());
  } else if (LookupValue() != field->AsString()) {
    field->SetAsString(LookupValue());
  }
  // The second and third keys come from the chosen row when the record has such fields.
  TDataSet* dataSet = dataLink_->DataSet();
  // An empty key means that no row was chosen, so the record's other key fields keep their values.
  if (LookupValue().empty()) return;
  for (TField* key : {grid_->KeyField2(), grid_->KeyField3()}) {
    if (!key) continue;
    TField* target = dataSet->FindField(key->FieldName());
    const String value = key == grid_->KeyField2() ? grid_->LookupValue2() : grid_->LookupValue3();
    if (target && target->AsString() != value) target->SetAsString(value);
  }
}

void TwwDBCustomLookupCombo::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!CanEdit()); }

void TwwDBCustomLookupCombo::ActiveChange(TObject*) {
  TDataSet* dataSet = dataLink_->DataSet();
  // At design time a new data set may lack the field, and the stale name is dropped. In a running
  // program it stays, so a wrong binding still shows itself as an error.
  if (ComponentState().Contains(csDesigning) && dataSet && !DataField().empty() &&
      !DataSetHasField(dataSet, DataField()))
    dataLink_->SetFieldName({});
  if (dataLink_->Active()) DeriveLookupField();
  if (dataLink_->Active() && LookupTable() && LookupTable()->Active()) {
    // The old values are emptied first, because SetLookupValue leaves early when the key is
    // unchanged and would then keep a text from before the data set was opened.
    grid_->SetLookupValues({}, {}, {});
    DataChange(nullptr);
  }
}

void TwwDBCustomLookupCombo::TakeBackTyping(bool StaysModified) {
  {
    LookupComboFlagScope writing(writingText_);
    grid_->SetDisplayValueText(savedText_);
    grid_->SetLookupValues(savedLookupValue_, grid_->LookupValue2(), grid_->LookupValue3());
    ShowText(savedText_);
  }
  SetModified(StaysModified);
  // Reset drops the link's modified mark, so nothing is written on leaving, but it also raises a
  // data change. That is held back so that the saved text just restored stays.
  LookupComboFlagScope suppress(syncSuppressed_);
  dataLink_->Reset();
}

// --- focus -----------------------------------------------------------------------------------

void TwwDBCustomLookupCombo::RestoreEntryValue() {
  LookupComboFlagScope writing(writingText_);
  // The display text goes first, since finding it can take the key from whichever row carries that
  // text. The saved key is set last and so decides. ShowText in between covers a closed table,
  // where SetDisplayValue does nothing.
  SetDisplayValue(savedText_);
  ShowText(savedText_);
  SetLookupValue(savedLookupValue_);
}

void TwwDBCustomLookupCombo::DoEnter() {
  TCustomEdit::DoEnter();
  // The focus is coming back in the middle of an operation, after a failed write in CMExit for
  // example. Saving now would turn the unsettled text into the value Escape returns to.
  if (resetting_) return;
  SetModified(false);
  if (!DroppedDown()) {
    savedText_ = Text();
    savedLookupValue_ = LookupValue();
  }
}

void TwwDBCustomLookupCombo::CMEnter(TMessage& Message) {
  SetEditRect();
  // When a mouse click brings the focus, the text is not selected, so the click can place the
  // caret.
  if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0 && CanType()) SelectAll();
  focused_ = true;
  // The window's own look returns before the see-through style goes, which restores its base.
  UpdatePaintLayer();
  KOVAR_INHERITED_MESSAGE(Message);
  if (ButtonShowsBackground()) RepaintComboButton();
  if (ButtonHostTransparent() && HandleAllocated()) {
    frame_->SetTransparentWindow(false);
    SetStyleWord(GWL_EXSTYLE, StyleWord(GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
  }
  Invalidate();
}

void TwwDBCustomLookupCombo::CMExit(TMessage& Message) {
  if (!resetting_) {
    try {
      // Leaving the combo writes its value through UpdateData. If that fails, the focus returns
      // with the text selected for correction and the error goes on to the caller, so the steps
      // for an unfocused combo below do not run.
      dataLink_->UpdateRecord();
    } catch (...) {
      SelectAll();
      // The write's own error is the one reported, not a refusal to take the focus.
      LookupComboFlagScope resetting(resetting_);
      if (CanFocus()) SetFocus();
      throw;
    }
    SetSelStart(0);
  }
  KOVAR_INHERITED_MESSAGE(Message);
  focused_ = false;
  if (ButtonShowsBackground()) RepaintComboButton();
  Invalidate();
  if (ButtonHostTransparent()) {
    // The see-through style comes back with a new window, which keeps the text.
    frame_->SetTransparentWindow(true);
    // The new window may come up with another text, since CreateWnd runs DataChange. What was
    // shown before is therefore kept and set again, under writingText_ because it is no typing.
    const String kept = Text();
    RecreateWnd();
    if (HandleAllocated() && Text() != kept) {
      LookupComboFlagScope writing(writingText_);
      SetText(kept);
    }
    SetEditRect();
  }
}

void TwwDBCustomLookupCombo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // The button is a child of the edit window, and clipping keeps the edit from painting over it.
  Params.Style |= WS_CLIPCHILDREN;
  if (ButtonHostTransparent() && frame_->TransparentWindow()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomLookupCombo::SetEditRect() {
  if (!HandleAllocated() || !btnControl_) return;
  // The text ends 2 pixels before the button, or before the client edge if the button is hidden: a
  // button at 100 gives a right edge of 98, a client width of 120 without a button gives 118.
  TRect rect{0, 0, ShowButton() ? btnControl_->Left() - 2 : ClientWidth() - 2, ClientHeight() + 1};
  if (BorderStyle() == bsNone && dynamic_cast<TCustomGrid*>(Parent())) {
    rect.Left = 2;
    rect.Top = 2;
  } else if (frame_->IsFrameActive()) {
    frame_->AdjustEditRect(rect);
  } else {
    rect.Left = rect.Top = BorderStyle() != bsNone ? 0 : 1;
  }
  // This form of the message sets the rectangle without repainting, so callers that need a fresh
  // picture invalidate the combo themselves.
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

// --- publishing ------------------------------------------------------------------------------

void TwwDBCustomLookupCombo::Publish(TPublisher<TwwDBCustomLookupCombo>&) {}

// Registers the properties for the form stream. Default names the value that need not be written;
// it does not set it, so it has to agree with what the constructor leaves in the field. A property
// with NoDefault is written whatever its value.
void TwwDBLookupCombo::Publish(TPublisher<TwwDBLookupCombo>& p) {
  using C = TwwDBLookupCombo;
  p.Property("ControlInfoInDataset", &C::ControlInfoInDataset, &C::SetControlInfoInDataset).Default(true);
  p.Property("ControlType", &C::ControlType, &C::SetControlType);
  p.Property("DropDownAlignment", &C::DropDownAlignment, &C::SetDropDownAlignment).NoDefault();
  p.Property("Selected", &C::Selected, &C::SetSelected);
  p.Property("DataField", &C::DataField, &C::SetDataField);
  p.Property("DataSource", &C::DataSource, &C::SetDataSource);
  p.Property("LookupTable", &C::LookupTable, [](C& c, TDataSet* v) { c.SetLookupTable(v); });
  p.Property("LookupField", &C::LookupField, &C::SetLookupField);
  p.Property("Options", &C::Options, &C::SetOptions).Default(TwwDBLookupListOptions{});
  p.Property("Style", &C::Style, &C::SetStyle).Default(csDropDown);
  p.Property("DropDownCount", &C::DropDownCount, &C::SetDropDownCount).Default(8);
  p.Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
  p.Property("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle).Default(cbsDownArrow);
  p.Property("ButtonEffects", &C::ButtonEffects, &C::SetButtonEffects);
  p.Property("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth).Default(0);
  p.Property("ButtonGlyph", &C::ButtonGlyph, &C::SetButtonGlyph).Stored(&C::IsButtonGlyphStored);
  p.Property("ShowButton", &C::ShowButton, &C::SetShowButton).NoDefault();
  p.Property("Frame", &C::Frame, &C::SetFrame);
  p.Property("ImageList", &C::ImageList, &C::SetImageList);
  p.Property("ReadOnly", &C::LinkReadOnly, &C::SetLinkReadOnly).Default(false);
  p.Property("AutoDropDown", &C::AutoDropDown, &C::SetAutoDropDown).NoDefault();
  p.Property("SeqSearchOptions", &C::SeqSearchOptions, &C::SetSeqSearchOptions)
      .Default(TwwSeqSearchOptions{ssoEnabled});
  p.Property("OrderByDisplay", &C::OrderByDisplay, &C::SetOrderByDisplay).Default(true);
  p.Property("SearchDelay", &C::SearchDelay, &C::SetSearchDelay).Default(0);
  p.Property("UseTFields", &C::UseTFields, &C::SetUseTFields).Default(true);
  p.Property("AllowClearKey", &C::AllowClearKey, &C::SetAllowClearKey).NoDefault();
  p.Property("ShowMatchText", &C::ShowMatchText, &C::SetShowMatchText).Default(false);
  p.Property("OnDropDown", &C::OnDropDown);
  p.Property("OnCloseUp", &C::OnCloseUp);
  p.Property("OnNotInList", &C::OnNotInList);
}
