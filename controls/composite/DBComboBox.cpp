// The combo box of DBComboBox.h: its lines and their mapping, the field's value, the popup list,
// opening and closing. Keys are in DBComboBoxKeys.cpp.
#include "controls/composite/DBComboBox.h"

#include <QtWidgets/QWidget>

#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"

namespace {

// An item line can hold two parts split by this tab: the text shown and the value stored in the
// field. "Red\tR" shows "Red" and stores "R". The two helpers below take a line apart, and the
// mapping methods rely on them.
constexpr char kComboLineTab[] = "\t";

String ComboLineDisplayPart(const String& Line) {
  Integer pos = 1;
  return GetNextToken(Line, kComboLineTab, pos);
}

// The first token is read only to move pos past it. A negative pos means nothing follows, so a
// line without a second part has an empty stored value.
String ComboLineStoredPart(const String& Line) {
  Integer pos = 1;
  GetNextToken(Line, kComboLineTab, pos);
  if (pos < 0) return {};
  return GetNextToken(Line, kComboLineTab, pos);
}

// Null means the system tick count. The pointer is file-wide, so a replacement affects the popup
// lists of all combos at once.
Cardinal (*gPopupListTickSource)() = nullptr;

Cardinal PopupListTick() { return gPopupListTickSource ? gPopupListTickSource() : GetTickCount(); }

}  // namespace

// Places the list below the combo, overlapping its bottom edge by one pixel. With the corner at Y
// 700, a combo 21 high, a list 84 high and a screen 768 high, 720 + 84 = 804 does not fit, so the
// list goes above, at 700 - 84 = 616. A list that would reach the right screen edge is aligned to
// the combo's right side instead, one pixel in.
TPoint ComboListPosition(TPoint Corner, TSize Combo, TSize List, TSize ScreenSize) {
  TPoint at{Corner.X, Corner.Y + Combo.cy - 1};
  if (at.Y + List.cy > ScreenSize.cy) at.Y = Corner.Y - List.cy;
  if (Corner.X + List.cx >= ScreenSize.cx) at.X = Corner.X + Combo.cx - List.cx - 1;
  return at;
}

// --- the popup list --------------------------------------------------------------------------

TwwPopupListbox::TwwPopupListbox(TComponent* AOwner) : TCustomListBox(AOwner) {
  controlStyle_.Include(csReplicatable);
}

// Depends on CreatePopupList passing the combo as owner. Under any other owner the cast gives
// null, which is why callers test the result.
TwwDBCustomComboBox* TwwPopupListbox::Combo() const { return dynamic_cast<TwwDBCustomComboBox*>(Owner()); }

void TwwPopupListbox::SetTickSourceForTest(Cardinal (*Source)()) { gPopupListTickSource = Source; }

void TwwPopupListbox::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  SetDropDownWindowParams(Params);
}

// The parent widget is dropped on purpose: a widget without a parent is a top-level window, so the
// list is not clipped to the combo's small rectangle.
QWidget* TwwPopupListbox::CreateWidget(const TCreateParams& Params, QWidget*) {
  QWidget* w = TCustomListBox::CreateWidget(Params, nullptr);
  MakeDropDownWindowWidget(w);
  return w;
}

void TwwPopupListbox::BoundsChanged() {
  // An empty list keeps the height of its border: no row to round it up to.
  if (Items()->Count() == 0) TWinControl::BoundsChanged();
  else TCustomListBox::BoundsChanged();
}

// The combo's handler draws the row and receives the combo, not this list, as sender. Unselected
// rows get the list's colours and a cleared background first; a selected row keeps whatever
// colours the canvas already has.
void TwwPopupListbox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  TwwDBCustomComboBox* combo = Combo();
  if (!combo || !combo->OnDrawItem.Assigned()) {
    TCustomListBox::DrawItem(Index, Rect, State);
    return;
  }
  if (!State.Contains(odSelected)) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Font()->SetColor(Font()->Color());
    Canvas()->FillRect(Rect);
  }
  combo->OnDrawItem(combo, Index, Rect, State);
}

// Incremental search with two sources for the pattern. An owner-drawn combo has no caret to type
// at, so keys are collected here; otherwise the pattern is the text the combo would hold after
// this key. Backspace and Escape only clear the pattern and go on to the base class unchanged.
void TwwPopupListbox::KeyPress(char& Key) {
  TwwDBCustomComboBox* combo = Combo();
  // The unsigned cast keeps characters above 127 searchable; as a signed char they would be
  // negative and fail the test for 32 and up.
  const auto code = static_cast<unsigned char>(Key);
  if (Key == '\b' || Key == 27) {
    searchText_.clear();
  } else if (code >= 32 && combo) {
    const bool ownerDrawn = combo->IsOwnerDrawn();
    if (ownerDrawn) {
      const Cardinal now = PopupListTick();
      // A pause longer than SearchRestartMs starts a new search word. The unsigned subtraction
      // stays right when the tick counter wraps: 0x10 - 0xFFFFFFF0 is 32.
      if (now - lastKeyTick_ > SearchRestartMs) searchText_.clear();
      lastKeyTick_ = now;
    } else {
      searchText_ = combo->Text();
    }
    if (searchText_.size() < 32) {
      if (ownerDrawn) searchText_ += Key;
      else searchText_ = combo->TextAfterKeyForList(Key);
    }
    const String pattern = searchText_.substr(0, 255);
    const LRESULT found = Perform(LB_SELECTSTRING, 0xFFFF, reinterpret_cast<LPARAM>(pattern.c_str()));
    // A miss removes the selection so that closing does not accept a row unrelated to the typed
    // text. With ShowMatchText the previous row stays selected.
    if (found == LB_ERR && !combo->ShowMatchText()) SetItemIndex(-1);
    Key = 0;
  }
  TCustomListBox::KeyPress(Key);
}

// Moves the selection itself for the navigation keys and consumes them; other keys go to the base
// class. Without a selection (-1), Up and Down both land on row 0 and Page Down on the last row of
// the first page.
void TwwPopupListbox::KeyDown(Word& Key, TShiftState Shift) {
  const Integer count = Items()->Count();
  // The 4 is the same border allowance DropDown adds to the list height: a height of 88 with rows
  // of 21 gives (88 - 4) / 21 = 4 rows. A page is at least one row, so the paging keys still move
  // in a very low list.
  const Integer page = std::max<Integer>(1, ItemHeight() > 0 ? (Height() - 4) / ItemHeight() : 1);
  Integer index = ItemIndex();
  switch (Key) {
    case VK_UP: index = index < 0 ? 0 : index - 1; break;
    case VK_DOWN: index = index + 1; break;
    case VK_PRIOR: index = index - page; break;
    case VK_NEXT: index = index < 0 ? page - 1 : index + page; break;
    case VK_HOME: index = 0; break;
    case VK_END: index = count - 1; break;
    default: TCustomListBox::KeyDown(Key, Shift); return;
  }
  // The count test also protects the clamp, whose upper bound would be -1, below its lower bound,
  // on an empty list.
  if (count > 0) SetItemIndex(std::clamp<Integer>(index, 0, count - 1));
  Key = 0;
}

void TwwPopupListbox::CMCancelMode(TMessage& Message) {
  if (TwwDBCustomComboBox* combo = Combo()) combo->ListCancelMode(reinterpret_cast<TControl*>(Message.LParam));
}

// --- construction ----------------------------------------------------------------------------

TwwDBCustomComboBox::TwwDBCustomComboBox(TComponent* AOwner)
    : TwwDBCustomCombo(AOwner), items_(std::make_unique<TStringList>()) {
  SetButtonStyle(cbsDownArrow);
  // The inherited handler must be saved before it is replaced, because ComboDataChange still calls
  // it for unmapped content.
  editDataChange_ = DataLink()->OnDataChange;
  DataLink()->OnDataChange = TNotifyEvent(this, &TwwDBCustomComboBox::ComboDataChange);
}

TwwDBCustomComboBox::~TwwDBCustomComboBox() {
  // Marking the destruction first makes ComboDataChange return at once, and the handler is then
  // detached. The list is deleted here, while its owner is still a TwwDBCustomComboBox; once this
  // destructor has finished, the cast in Combo() would no longer succeed.
  Destroying();
  DataLink()->OnDataChange = nullptr;
  delete list_;
  list_ = nullptr;
}

void TwwDBCustomComboBox::SetItems(TStrings* Value) {
  items_->Assign(Value);
  // The same field value may map to another line now, or to none, so it is shown again against the
  // new lines.
  ComboDataChange(this);
}

// Only entering or leaving csSimple touches the button; changes between the other styles keep its
// present state. style_ must be set before IsEditStyle is asked, since that reads it.
void TwwDBCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == csSimple) SetShowButton(false);
  else if (style_ == csSimple) SetShowButton(true);
  style_ = Value;
  SetEditStyle(IsEditStyle() ? 0 : 1);
}

bool TwwDBCustomComboBox::IsOwnerDrawn() { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }

// The answer for csDropDownList depends on the list being open, so DropDown and CloseUp change the
// dropped-down mark before they ask.
bool TwwDBCustomComboBox::HasCaret() {
  if (IsOwnerDrawn()) return false;
  if (style_ == csDropDownList && !GetDroppedDown() && !showMatchText_) return false;
  return true;
}

bool TwwDBCustomComboBox::IsEditStyle() { return !IsOwnerDrawn() && style_ != csDropDownList; }

// --- lines and values ------------------------------------------------------------------------

Integer TwwDBCustomComboBox::ItemIndex() { return list_ ? list_->ItemIndex() : itemIndex_; }

// An index outside -1 to count - 1 is ignored, and -1 clears the text. The index is written to
// both places because ItemIndex reads the popup list once that exists and itemIndex_ until then.
void TwwDBCustomComboBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= items_->Count()) return;
  itemIndex_ = Value;
  if (list_) SetListIndex(Value);
  SetText(Value >= 0 ? ComboLineDisplayPart(items_->Strings(Value)) : String());
}

// Needs an existing list; callers test list_ or have just loaded it. -1 removes the selection.
void TwwDBCustomComboBox::SetListIndex(Integer Index) {
  list_->Perform(LB_SETCURSEL, static_cast<WPARAM>(Index), 0);
  list_->SetItemIndex(Index);
}

// Compares exactly and returns the first match, so of two lines with the same display part the
// later one is never found.
Integer TwwDBCustomComboBox::IndexOfDisplay(const String& Text) const {
  for (Integer i = 0; i < items_->Count(); ++i)
    if (ComboLineDisplayPart(items_->Strings(i)) == Text) return i;
  return -1;
}

// Without MapList the value passes through unchanged. With it, a value found on no line shows as
// empty: given the single line "Red\tR", "R" becomes "Red" and "X" becomes "".
String TwwDBCustomComboBox::StoredToDisplay(const String& Value) const {
  if (!mapList_) return Value;
  for (Integer i = 0; i < items_->Count(); ++i)
    if (ComboLineStoredPart(items_->Strings(i)) == Value) return ComboLineDisplayPart(items_->Strings(i));
  return {};
}

// The reverse lookup, through the display part. Text that matches no line gives an empty value,
// not the text itself.
String TwwDBCustomComboBox::DisplayToStored(const String& Text) const {
  if (!mapList_) return Text;
  const Integer index = IndexOfDisplay(Text);
  return index < 0 ? String() : ComboLineStoredPart(items_->Strings(index));
}

String TwwDBCustomComboBox::GetComboValue() {
  // Empty text in a csDropDown combo means no value, without a lookup that could hit a line whose
  // display part is empty.
  if (style_ == csDropDown && Text().empty()) return {};
  return DisplayToStored(Text());
}

// The result tells whether mapping is on, not whether the value was found; an unknown value still
// answers true, with Display empty.
bool TwwDBCustomComboBox::MapStoredToDisplay(const String& Stored, String& Display) {
  if (!mapList_) return false;
  Display = StoredToDisplay(Stored);
  return true;
}

void TwwDBCustomComboBox::ShowStoredValue(const String& Value) {
  // Skips the work when the value is already shown. An empty value under MapList is the exception:
  // unmatched text also maps to empty, so equality does not prove that the text on screen is
  // right.
  if (Value == GetComboValue() && !(Value.empty() && mapList_)) return;
  // Here the value has to be one of the lines. With mapping, the first line whose stored part
  // matches wins; without it, the whole line is compared. No match leaves index -1 and an empty
  // text.
  if (style_ != csDropDown || mapList_) {
    Integer index = -1;
    if (mapList_) {
      for (Integer i = 0; i < items_->Count(); ++i) {
        if (ComboLineStoredPart(items_->Strings(i)) != Value) continue;
        index = i;
        SetText(ComboLineDisplayPart(items_->Strings(i)));
        break;
      }
    } else if (!Value.empty()) {
      index = items_->IndexOf(Value);
    }
    SetItemIndex(index);
    if (index < 0 && ItemIndex() < 0) SetText("");
    return;
  }
  // A plain csDropDown combo accepts free text, so a value that is not among the lines is still
  // shown, with index -1.
  SetText(Value);
  itemIndex_ = items_->IndexOf(Value);
  if (list_) SetListIndex(itemIndex_);
}

void TwwDBCustomComboBox::ComboDataChange(TObject* Sender) {
  // Flag 1 is set by CloseUp while it accepts a row. Without this test, a data change raised by
  // that edit could put the field's old value back over the accepted text.
  if (IsDestroying() || ExtensionFlags()[1].AsBoolean()) return;
  TField* field = Field();
  if (mapList_) {
    if (field) ShowStoredValue(field->AsString());
    else ShowStoredValue(ComponentState().Contains(csDesigning) ? Name() : String());
    return;
  }
  if (field) {
    ShowStoredValue(field->DisplayText());
    if (IsOwnerDrawn()) {
      // The lines are matched against the raw value, not the formatted display text used above.
      // DrawEditText hands this index to the draw handler, so the closed combo has to be repainted
      // when it changes.
      itemIndex_ = items_->IndexOf(field->AsString());
      if (list_) SetListIndex(itemIndex_);
      Invalidate();
    }
  }
  if (editDataChange_) editDataChange_(Sender);
}

// For an owner-drawn combo the OnDrawItem handler also paints the closed edit area. It is given
// the current ItemIndex, which is -1 when no line matches the value, so a handler must cope with
// that.
void TwwDBCustomComboBox::DrawEditText(TCanvas* Canvas, const TRect& Rect, const String& Text, Integer X,
                                       Integer Y) {
  if (!OnDrawItem.Assigned() || !IsOwnerDrawn()) {
    Canvas->TextRect(Rect, X, Y, Text);
    return;
  }
  paintingCanvas_ = Canvas;
  // Clears paintingCanvas_ on leaving the method, even when the handler throws, so the pointer
  // does not outlive this paint.
  struct ClearCanvas {
    TCanvas*& canvas;
    ~ClearCanvas() { canvas = nullptr; }
  } clear{paintingCanvas_};
  if (GetDroppedDown()) {
    Canvas->Brush()->SetColor(Color());
    Canvas->Font()->SetColor(Font()->Color());
  }
  Canvas->TextRect(Rect, Rect.Left, Rect.Top, "");
  OnDrawItem(this, ItemIndex(), Rect, TOwnerDrawState{odFocused});
}

// --- the popup list --------------------------------------------------------------------------

void TwwDBCustomComboBox::CreatePopupList() {
  // The combo is both owner and parent: the owner lets the list find its combo, and the parent
  // chain lets ListCancelMode recognise clicks inside it.
  list_ = new TwwPopupListbox(this);
  list_->SetVisible(false);
  list_->SetParent(this);
  list_->SetIntegralHeight(true);
  list_->SetItemHeight(11);
  list_->SetParentShowHint(false);
  list_->SetShowHint(false);
  list_->OnMouseUp = TMouseEvent(this, &TwwDBCustomComboBox::ListMouseUp);
  list_->HandleNeeded();
  SetWindowPos(list_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (itemIndex_ >= 0) list_->SetItemIndex(itemIndex_);
}

// Refills the list with the display parts only, creating it on first use. The index is read before
// Clear, which would lose it, and restored by position if that row still exists.
void TwwDBCustomComboBox::LoadDisplayItems() {
  if (!list_) CreatePopupList();
  const Integer keep = ItemIndex();
  TStrings* shown = list_->Items();
  shown->BeginUpdate();
  shown->Clear();
  for (Integer i = 0; i < items_->Count(); ++i) shown->Add(ComboLineDisplayPart(items_->Strings(i)));
  shown->EndUpdate();
  if (keep >= 0 && keep < shown->Count()) list_->SetItemIndex(keep);
}

void TwwDBCustomComboBox::DropDown() {
  if (GetDroppedDown() || style_ == csSimple) return;
  Repaint();
  LoadDisplayItems();
  if (OnDropDown) {
    OnDropDown(this);
    // The OnDropDown handler may have changed Items, so the rows are loaded a second time.
    LoadDisplayItems();
  }
  if (style_ == csOwnerDrawFixed) list_->SetStyle(lbOwnerDrawFixed);
  else if (style_ == csOwnerDrawVariable) list_->SetStyle(lbOwnerDrawVariable);
  list_->SetSorted(Sorted());
  list_->SetColor(Color());
  list_->Font()->Assign(Font());
  Integer rowHeight = itemHeight_;
  // An item height of 0 means measure: a font whose "A" is 13 pixels high gives rows of 15.
  if (rowHeight == 0) {
    list_->Canvas()->Font()->Assign(list_->Font());
    rowHeight = list_->Canvas()->TextHeight("A") + 2;
  }
  list_->SetItemHeight(rowHeight);

  const Integer count = list_->Items()->Count();
  // Shows at most dropDownCount_ rows plus 4 pixels of border. With 20 items, a limit of 8 and
  // rows of 15, the height is 8 * 15 + 4 = 124.
  const Integer listHeight = std::min(count, dropDownCount_) * rowHeight + 4;
  const Integer listWidth = dropDownWidth_ != 0 ? dropDownWidth_ : Width();

  Integer index = -1;
  // Owner-drawn combos look up the field's value among the lines, the others look up the visible
  // text among the display parts. No match opens the list without a selection.
  if (IsOwnerDrawn() && Field()) index = items_->IndexOf(Field()->AsString());
  else if (!Text().empty()) index = list_->Items()->IndexOf(Text());
  SetListIndex(index);

  const TPoint corner = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
  const TPoint at =
      ComboListPosition(corner, {Width(), Height()}, {listWidth, listHeight}, {Screen->Width(), Screen->Height()});
  // Shown without activation, so the form keeps the keyboard and typing still reaches the combo.
  SetWindowPos(list_->Handle(), HWND_TOPMOST, at.X, at.Y, listWidth, listHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // The mark has to be set before the caret calls below: a csDropDownList combo has a caret only
  // while its list is open.
  SetDroppedDownMark(true);
  firstKey_ = true;
  if (CanFocus()) SetFocus();
  // With droppedByKey_ set the selection is left alone; selecting everything would let the next
  // typed character replace the text.
  if (!droppedByKey_) SelectAllIfCaret();
  if (HasCaret()) SetCaretHidden(false);
  savedShowHint_ = ShowHint();
  SetShowHint(false);
  Repaint();
}

// Closes the list and, with Accept, takes over the selected row. The mark is cleared early, so a
// nested call, for instance from a focus change, returns at the first test.
void TwwDBCustomComboBox::CloseUp(bool Accept) {
  if (!GetDroppedDown()) return;
  String text;
  // Whatever control holds the mouse capture is told to let go before the list window disappears.
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  const Integer selected = list_->ItemIndex();
  // The row's text is used only when accepting into writable data with a row selected. Failing
  // that, csDropDown keeps what was typed, and the other styles are left with an empty text.
  if (Accept && !DataReadOnly() && selected >= 0 && list_->Items()->Count() > 0)
    text = list_->Items()->Strings(selected);
  else if (style_ == csDropDown)
    text = Text();
  SetWindowPos(list_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDroppedDownMark(false);
  if (Accept) {
    // Makes ComboDataChange ignore data changes while the text is being set; the guard below
    // resets the flag even if an exception leaves the block.
    ExtensionFlags()[1] = Variant(true);
    struct ClearClosingUp {
      TwwDBCustomComboBox* combo;
      ~ClearClosingUp() { combo->ExtensionFlags()[1] = Variant(false); }
    } clear{this};
    // EditCanModify is asked only when the text really differs, so accepting the row already shown
    // does not request an edit here. An empty result clears the text only for csDropDownList or
    // mapped combos; an unmapped owner-drawn combo keeps its old text.
    if (text != Text() && EditCanModify()) {
      if (!text.empty()) SetText(text);
      else if (style_ == csDropDownList || mapList_) SetText("");
    }
    itemIndex_ = list_->ItemIndex();
    MarkModified(true);
  }
  if (!HasCaret()) SetCaretHidden(true);
  Repaint();
  SelectAllIfCaret();
  // Runs for cancelled closings too, with Accept false, and only after text and index are settled.
  // The hint setting saved by DropDown is restored after the handler.
  if (auto* box = dynamic_cast<TwwDBComboBox*>(this); box && OnCloseUp) OnCloseUp(box, Accept);
  SetShowHint(savedShowHint_);
}

void TwwDBCustomComboBox::SetDroppedDown(bool Value) {
  if (Value && !GetDroppedDown()) DropDown();
  else if (!Value && GetDroppedDown()) CloseUp(true);
}

void TwwDBCustomComboBox::SelectAllIfCaret() {
  if (HasCaret()) SelectAll();
}

void TwwDBCustomComboBox::ListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button == mbLeft) CloseUp(true);
}

// Walks up from the clicked control: a click in the combo, the list or one of their children
// leaves the list open. A click elsewhere, or a null control, closes it and accepts the selection.
void TwwDBCustomComboBox::ListCancelMode(TControl* Clicked) {
  for (TControl* c = Clicked; c; c = c->Parent())
    if (c == this || c == list_) return;
  if (GetDroppedDown()) CloseUp(true);
}

void TwwDBCustomComboBox::CMCancelMode(TMessage& Message) { ListCancelMode(reinterpret_cast<TControl*>(Message.LParam)); }

void TwwDBCustomComboBox::WMKillFocus(TMessage& Message) {
  // The base class handles the focus loss first; after that the list is closed if focus has really
  // gone.
  KOVAR_INHERITED_MESSAGE(Message);
  // Showing the list may take the window activation for a moment (a modal form's combo does)
  // while the combo keeps the focus: only a focus that went elsewhere closes the list.
  if (GetDroppedDown() && GetFocus() != Handle()) CloseUp(true);
}

// --- streaming -------------------------------------------------------------------------------

void TwwDBCustomComboBox::Publish(TPublisher<TwwDBCustomComboBox>&) {}

void TwwDBComboBox::Publish(TPublisher<TwwDBComboBox>& p) {
  using T = TwwDBComboBox;
  PublishComboButtonProperties(p, cbsDownArrow);
  p.Property("AllowClearKey", &T::AllowClearKey, &T::SetAllowClearKey);
  p.Property("AutoDropDown", &T::AutoDropDown, &T::SetAutoDropDown).Default(false);
  p.Property("AutoFillDate", &T::AutoFillDate, &T::SetAutoFillDate).Default(true);
  p.Property("DataField", &T::DataField, &T::SetDataField);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("DropDownCount", &T::DropDownCount, &T::SetDropDownCount);
  p.Property("DropDownWidth", &T::DropDownWidth, &T::SetDropDownWidth).Default(0);
  p.Property("Frame", &T::Frame, &T::SetFrame);
  p.Property("ItemHeight", &T::ItemHeight, &T::SetItemHeight);
  p.Property("Items", &T::Items, &T::SetItems);
  // Belongs after Items: SetItemIndex ignores an index beyond the present lines, so one read
  // before them would be lost.
  p.Property("ItemIndex", &T::ItemIndex, &T::SetItemIndex).Default(-1);
  p.Property("MapList", &T::MapList, &T::SetMapList);
  // The qualified call reads the mask edit's own Picture(), whatever a class derived from it
  // declares under that name.
  p.Property("Picture", [](T& e) { return e.TwwCustomMaskEdit::Picture(); },
             [](T& e, TwwDBPicture* v) { e.SetPicture(v); })
      .Stored(&T::IsPictureStored);
  p.Property("ReadOnly", &T::DataReadOnly, &T::SetDataReadOnly).Default(false);
  p.Property("ShowMatchText", &T::ShowMatchText, &T::SetShowMatchText).Default(false);
  p.Property("Sorted", &T::Sorted, &T::SetSorted);
  p.Property("Style", &T::Style, &T::SetStyle);
  p.Property("UnboundAlignment", &T::UnboundAlignment, &T::SetUnboundAlignment).Default(taLeftJustify);
  p.Property("UnboundDataType", &T::UnboundDataType, &T::SetUnboundDataType);
  p.Property("UsePictureMask", &T::UsePictureMask, &T::SetUsePictureMask).Default(true);
  p.Property("OnCheckValue", &T::OnCheckValue);
  p.Property("OnCloseUp", &T::OnCloseUp);
  p.Property("OnDrawItem", &T::OnDrawItem);
  p.Property("OnDropDown", &T::OnDropDown);
  p.Property("OnMeasureItem", &T::OnMeasureItem);
}

