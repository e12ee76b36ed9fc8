/*
 * Turns typing in an edit into moves of the bound dataset and paints the edit's framed look. KeyUp
 * decides whether a key may lead to a search and restarts the timer; TimerExpired then calls
 * DoSearch, which chooses a way to search by the kind of dataset, reports through OnAfterSearch
 * and may complete the text. KeyUp and TimerExpired share lastSearchedText_, which keeps one text
 * from being searched twice in a row. For painting, CMEnter and CMExit switch focused_, and
 * UpdatePaintLayer must follow a change of focus, size or look, because PaintLayer draws the text
 * itself while the edit is unfocused.
 */
#include "controls/composite/IncrementalSearch.h"

#include "controls/composite/SearchHourGlass.h"
#include "controls/foundation/CellPainting.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/EditKeys.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/FilterDataSets.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/LocateField.h"
#include "controls/foundation/PictureMaskLines.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/TextHelpers.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/dbtables/BDEDataSet.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

namespace {

void IncrementalSearchWarn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

// "City;Name" gives "City"; without a semicolon find returns npos and substr keeps the whole text.
String LeadingName(const String& Names) { return Names.substr(0, Names.find(';')); }

String FirstFieldName(TDataSet* DataSet) {
  return DataSet->FieldCount() > 0 ? DataSet->Fields()->Fields(0)->FieldName() : String();
}

// The index in force of a dataset that publishes its index definitions; null otherwise.
TIndexDef* PublishedCurrentIndex(TDataSet* DataSet) {
  // A dataset without the property yields null here and drops out, so callers need no check of
  // their own.
  auto* defs = dynamic_cast<TIndexDefs*>(GetObjectPropByName(DataSet, "IndexDefs"));
  if (!defs || !IsPublishedProp(DataSet, "IndexName")) return nullptr;
  const int at = defs->IndexOf(GetStrProp(DataSet, "IndexName"));
  return at >= 0 ? defs->Items(at) : nullptr;
}

bool IsDBaseTable(TTable* Table) {
  return Table->TableType() == ttDBase || SameText(ExtractFileExt(Table->TableName()), ".DBF");
}

// The first word of an expression index that names a field of the table; empty when none.
String ExpressionIndexField(TTable* Table, TIndexDef* Def) {
  // The expression is upper-cased, so the returned name is too. "Upper(City)+Zip" yields UPPER,
  // which is skipped unless the table has such a field, and then CITY.
  const String expression = UpperCase(Def->Expression());
  Integer pos = 1;
  while (pos <= static_cast<Integer>(expression.size())) {
    String word;
    const Integer before = pos;
    GetNextWord(expression, pos, wwSkipLeadingBlanks, word, " +-*/(),");
    if (!word.empty() && Table->FindField(word)) return word;
    // Without this step a call that does not advance pos would loop forever.
    if (pos <= before) ++pos;
  }
  return String();
}

// Lets through digits, letters, the numeric pad and the codes above Scroll Lock (0x91). Arrows,
// Tab, Enter and the function keys from 0x70 up do not start a search.
bool IsSearchKey(Word Key) {
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_DELETE || (Key >= 0x30 && Key <= 0x6F) || Key > 0x91;
}

}  // namespace

TwwIncrementalSearch::TwwIncrementalSearch(TComponent* AOwner)
    : TCustomEdit(AOwner), dataLink_(std::make_unique<TDataLink>()), frame_(std::make_unique<TwwEditFrame>(this)) {
  timer_ = new TTimer(this);
  // The timer stays off until StartPause arms it; an enabled timer means a search is pending.
  timer_->SetEnabled(false);
  timer_->SetInterval(static_cast<Cardinal>(baseDelay_));
  timer_->SetOnTimer(TNotifyEvent(this, &TwwIncrementalSearch::TimerExpired));
  SetText("");
}

TwwIncrementalSearch::~TwwIncrementalSearch() {
  // Stopping the timer and releasing the data source first keeps either from calling into a
  // control that is being taken apart.
  timer_->SetEnabled(false);
  dataLink_->SetDataSource(nullptr);
}

void TwwIncrementalSearch::Clear() {
  SetText("");
  // Forgetting the last text lets the same word be searched again after a clear.
  lastSearchedText_.clear();
}

void TwwIncrementalSearch::KeyUp(Word& Key, TShiftState Shift) {
  inherited::KeyUp(Key, Shift);
  // By key-up the edit already holds the new text, so the comparison sees the effect of the key.
  if (Text() == lastSearchedText_ || !IsSearchKey(Key)) return;
  TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
  // With completion on, a search after a deletion would put the removed letters straight back.
  if (showMatchText_ && (Key == VK_BACK || Key == VK_DELETE)) {
    // Taking letters back never searches; an emptied narrowed search shows every record again.
    if (auto* table = dynamic_cast<TwwTable*>(dataSet); table && table->NarrowSearch() && Text().empty())
      table->ClearSearchRange();
    return;
  }
  // Stopping the timer makes the pause count from the latest key, and no search can fire while a
  // warning is open.
  timer_->SetEnabled(false);
  if (!DataSource()) {
    IncrementalSearchWarn(IncrementalSearchWarnings::NoDataSource + Name());
    return;
  }
  if (!dataSet) {
    IncrementalSearchWarn(IncrementalSearchWarnings::NoDataSet);
    return;
  }
  StartPause(dataSet);
}

// An explicit searchDelay_ wins over the kind of dataset. Otherwise an open table or query on a
// local database waits 200 / 2 = 100 ms; client datasets are kept out of that branch.
void TwwIncrementalSearch::StartPause(TDataSet* DataSet) {
  if (searchDelay_ != 0) {
    timer_->SetInterval(static_cast<Cardinal>(searchDelay_));
  } else if (auto* local = dynamic_cast<TDBDataSet*>(DataSet);
             local && !InheritsFromClassName(DataSet, "TClientDataSet") && DataSet->Active() && local->Database() &&
             !local->Database()->IsSQLBased()) {
    // A local table answers fast: a shorter pause.
    timer_->SetInterval(static_cast<Cardinal>(baseDelay_ / 2));
  }
  timer_->SetEnabled(true);
}

void TwwIncrementalSearch::TimerExpired(TObject*) {
  // A direct call therefore does nothing unless a pause is running.
  if (!timer_->Enabled()) return;
  // Switched off before the search, so the timer fires once per pause even if the search takes
  // long.
  timer_->SetEnabled(false);
  // The text may have returned to the last searched one while the pause ran.
  if (Text() == lastSearchedText_) return;
  DoSearch();
  // Read after DoSearch, because completion may have lengthened the text: "sm" may now be "Smith",
  // and that is what the next key-up compares with.
  lastSearchedText_ = Text();
}

// DataSet must be a TTable, which DoSearch checks before the call. False makes DoSearch leave
// without raising OnAfterSearch.
bool TwwIncrementalSearch::SearchBDEDataSet(TDataSet* DataSet, String& Field, bool& ResultFromField, bool& Found) {
  auto* table = dynamic_cast<TTable*>(DataSet);
  const String text = Text();
  const bool usesQuery = TwwTableUsesQuery(table);
  // The definitions may not be loaded yet, and the index lookup below depends on them.
  if (!usesQuery && table->IndexDefs()->Count() == 0) table->IndexDefs()->Update();
  // With no index fields to position on, the search compares field values instead. ResultFromField
  // tells ShowCompletion to read the field named in Field.
  if (table->IndexFieldCount() == 0 && usesQuery) {
    ResultFromField = true;
    Field = searchField_.empty() ? FirstFieldName(table) : searchField_;
    Found = FindFieldValue(table, text, Field, false, mtPartialMatchStart);
    return true;
  }
  if (IsDBaseTable(table)) {
    const int at = table->IndexDefs()->IndexOf(table->IndexName());
    TIndexDef* def = at >= 0 ? table->IndexDefs()->Items(at) : nullptr;
    // An expression index is searched through its key field; if that field is not found, the
    // general search below takes over.
    if (def && def->Options().Contains(ixExpression)) {
      const String name = searchField_.empty() ? ExpressionIndexField(table, def) : searchField_;
      if (TField* field = table->FindField(name)) {
        // A text the key field cannot take ends the search unreported.
        if (!IsValidFieldText(field, text)) return false;
        table->EditKey();
        field->SetAsString(text);
        table->GotoNearest();
        Field = name;
        // GotoNearest moves even without a match, so the record it lands on must be tested. For
        // "smi", "Smith" counts as found and "Smythe" does not, though the dataset has moved
        // either way.
        Found = UpperCase(field->AsString()).rfind(UpperCase(text), 0) == 0;
        return true;
      }
    }
  }
  // Stays 0, the first index field, when searchField_ is empty or not part of the index.
  Integer keyPosition = 0;
  if (!searchField_.empty())
    for (Integer i = 0; i < table->IndexFieldCount(); ++i)
      if (SameText(table->IndexFields(i)->FieldName(), searchField_)) keyPosition = i;
  if (table->IndexFieldCount() < 1) {
    Field = searchField_.empty() ? FirstFieldName(table) : searchField_;
    Found = FindFieldValue(table, text, Field, false, mtPartialMatchStart);
  } else {
    // Field may still be empty here; ShowCompletion then takes the first index field.
    Found = FindNearestIndexValue(table, text, keyPosition);
  }
  return true;
}

void TwwIncrementalSearch::DoSearch() {
  TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!dataSet || !dataSet->Active()) return;
  const String text = Text();
  String field = searchField_;
  bool resultFromField = false;
  bool caseSensitiveIndex = false;
  bool found = false;
  const bool bde = dynamic_cast<TBDEDataSet*>(dataSet) != nullptr;
  if (!bde) {
    // An emptied search goes back to the first record and does not raise OnAfterSearch.
    if (text.empty()) {
      dataSet->First();
      return;
    }
    if (TIndexDef* def = PublishedCurrentIndex(dataSet)) {
      // Kept for the Locate options below, so that a case-sensitive index is not asked for a match
      // in any case.
      caseSensitiveIndex = !def->Options().Contains(ixCaseInsensitive);
      if (field.empty()) field = LeadingName(def->Fields());
    }
  }
  if (dynamic_cast<TTable*>(dataSet)) {
    if (!SearchBDEDataSet(dataSet, field, resultFromField, found)) return;
  } else {
    resultFromField = true;
    if (field.empty()) {
      const String indexFields = IsPublishedProp(dataSet, "IndexFieldNames") ? GetStrProp(dataSet, "IndexFieldNames") : String();
      field = indexFields.empty() ? FirstFieldName(dataSet) : LeadingName(indexFields);
    }
    // Captures by reference, so it uses the field name as settled above.
    auto byValue = [&] { return FindFieldValue(dataSet, text, field, false, mtPartialMatchStart); };
    const TLocateOptions anyCase = loCaseInsensitive | loPartialKey;
    // The dataset stays where it is, but OnAfterSearch still hears that nothing was found.
    if (!IsValidFieldValueText(dataSet->FindField(field), text)) {
      found = false;
    } else if (!GlobalIntl->UseLocateMethodForSearch()) {
      found = byValue();
    } else if (!InheritsFromClassName(dataSet, "TwwQuery")) {
      TwwSearchHourGlass hourGlass;
      const TLocateOptions options = !bde && caseSensitiveIndex ? TLocateOptions(loPartialKey) : anyCase;
      // Case matters only when a dataset outside the BDE has a case-sensitive index in force.
      found = dataSet->Locate(field, Variant(text), options);
    } else if (auto* query = dynamic_cast<TQuery*>(dataSet);
               query && query->RequestLive() && dataSet->CanModify() && query->DataSource()) {
      // An editable live query tied to a master source is searched by value, without Locate.
      found = byValue();
    } else {
      TwwSearchHourGlass hourGlass;
      try {
        // An index that serves any case is tried first, then one that needs exact case; with
        // neither, values are compared one by one.
        if (FieldsMapToIndex(dataSet, field, false)) found = dataSet->Locate(field, Variant(text), anyCase);
        else if (FieldsMapToIndex(dataSet, field, true)) found = dataSet->Locate(field, Variant(text), loPartialKey);
        else found = byValue();
      } catch (const std::exception&) {
        // A server that cannot locate this way is searched value by value.
        found = byValue();
      }
    }
  }
  // The handler runs before completion, so it still sees the text as typed.
  if (OnAfterSearch) OnAfterSearch(this, found);
  if (found && showMatchText_) ShowCompletion(dataSet, field, resultFromField);
}

// Typing "sm" with "Smith" found shows "Smith" with "ith" selected: the selection starts at 2 and
// is 5 - 2 = 3 long. The next letter typed replaces it.
void TwwIncrementalSearch::ShowCompletion(TDataSet* DataSet, const String& Field, bool ResultFromField) {
  const String typed = Text();
  TField* field = nullptr;
  if (ResultFromField || !Field.empty()) field = DataSet->FindField(Field);
  else if (auto* table = dynamic_cast<TTable*>(DataSet); table && table->IndexFieldCount() > 0) field = table->IndexFields(0);
  if (!field) return;
  const String value = field->AsString();
  SetText(value);
  // Must follow SetText, since setting the text resets the selection.
  SetSelStart(static_cast<Integer>(typed.size()));
  SetSelLength(static_cast<Integer>(value.size()) - static_cast<Integer>(typed.size()));
}

String TwwIncrementalSearch::GetSearchFieldName() {
  TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!dataSet || !dataSet->Active()) return String();
  String name = searchField_;
  if (!dynamic_cast<TBDEDataSet*>(dataSet))
    if (TIndexDef* def = PublishedCurrentIndex(dataSet); def && name.empty()) name = LeadingName(def->Fields());
  if (auto* table = dynamic_cast<TTable*>(dataSet)) {
    if (!TwwTableUsesQuery(table) && table->IndexDefs()->Count() == 0) table->IndexDefs()->Update();
    // For an indexed table the first index field is the answer, ahead of searchField_.
    if (table->IndexFieldCount() > 0) return table->IndexFields(0)->FieldName();
    return searchField_.empty() ? FirstFieldName(table) : searchField_;
  }
  return name.empty() ? FirstFieldName(dataSet) : name;
}

void TwwIncrementalSearch::KeyPress(char& Key) {
  // The inherited call comes first, so a key that an OnKeyPress handler changes reaches the mask
  // in its changed form.
  inherited::KeyPress(Key);
  // The control's own mask takes precedence; the field's mask is looked up only when there is
  // none.
  if (!pictureMask_.empty()) {
    ApplyPictureMaskToKey(this, pictureMask_, pictureMaskAutoFill_, Key);
  } else if (pictureMaskFromField_) {
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet) return;
    bool flag = false;
    bool autoFill = false;
    String mask;
    GetFieldPictureMask(dataSet, GetSearchFieldName(), false, flag, autoFill, mask);
    if (!mask.empty()) ApplyPictureMaskToKey(this, mask, pictureMaskAutoFill_, Key);
  }
}

// --- frame ---------------------------------------------------------------------------------------

bool TwwIncrementalSearch::IsTransparent() {
  return frame_->Transparent() && frame_->Enabled() && !ComponentState().Contains(csDesigning);
}

void TwwIncrementalSearch::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // A formatting rectangle applies only to a multi-line edit.
  if (BorderStyle() == bsNone) {
    Params.Style |= ES_MULTILINE;
    // Without these styles the multi-line edit still behaves like a single line: Enter adds no
    // break and the text does not scroll down.
    Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
  }
  // The frame draws the border itself, so the window must not add a second one.
  if (frame_->Enabled()) Params.Style &= ~WS_BORDER;
  // Depends on focused_, so the flag must be right before the window is created again.
  if (IsTransparent() && !focused_) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwIncrementalSearch::CreateWnd() {
  inherited::CreateWnd();
  // The height is settled first because SetEditRect measures the client area.
  if (BorderStyle() == bsNone && AutoSize()) frame_->AdjustHeight();
  SetEditRect();
  // A parent that clips its children would not paint behind this control, and nothing would show
  // through.
  if (IsTransparent() && Parent()) ClearClipChildrenStyle(Parent());
  UpdatePaintLayer();
}

void TwwIncrementalSearch::DestroyWnd() {
  // The layer is the window's child and paints this control: it goes first.
  paintLayer_.Release();
  inherited::DestroyWnd();
}

void TwwIncrementalSearch::SetEditRect() {
  if (!frame_->Enabled() || !HandleAllocated()) return;
  TRect rect{0, 0, ClientWidth() - 1, ClientHeight() + 1};
  frame_->AdjustEditRect(rect);
  // EM_SETRECTNP sets the rectangle without a repaint, and a single-line edit ignores it.
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
}

void TwwIncrementalSearch::CMEnter(TMessage& Message) {
  SetEditRect();
  focused_ = true;
  // The window's own look returns before the see-through style goes, which restores its base.
  UpdatePaintLayer();
  // A negative key state means the left button is down; the click then places the caret, and
  // selecting everything would undo that.
  if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
  KOVAR_INHERITED_MESSAGE(Message);
  if (IsTransparent() && HandleAllocated()) {
    SetStyleWord(GWL_EXSTYLE, StyleWord(GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
    Invalidate();
  }
  if (frame_->Enabled()) Invalidate();
}

void TwwIncrementalSearch::CMExit(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Cleared before RecreateWnd, because CreateParams adds the see-through style only to an
  // unfocused edit.
  focused_ = false;
  // The see-through style comes back with a new window.
  if (IsTransparent()) RecreateWnd();
  if (frame_->Enabled()) Invalidate();
}

void TwwIncrementalSearch::Invalidate() {
  inherited::Invalidate();
  // The layer holds its own picture of the control, so it has to be refreshed along with the
  // window.
  UpdatePaintLayer();
}

void TwwIncrementalSearch::CMLookChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  UpdatePaintLayer();
}

void TwwIncrementalSearch::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  SetEditRect();
  UpdatePaintLayer();
}

void TwwIncrementalSearch::UpdatePaintLayer() {
  QWidget* window = WidgetIfAllocated();
  if (!window || IsDestroying()) return;
  const bool framed = frame_->Enabled();
  // The last argument is true just for an unfocused frame, the case in which PaintLayer draws
  // background and text as well as the frame.
  paintLayer_.Update(window, framed, framed && !focused_);
}

void TwwIncrementalSearch::PaintLayer(TCanvas* Canvas) {
  // While focused the edit shows its own text and caret, so only the frame is drawn over it.
  if (focused_) {
    DrawEditFrame(this, frame_.get(), Canvas, true);
    return;
  }
  // The erase: a see-through control leaves what lies behind it.
  const bool transparent = IsTransparent();
  if (!transparent) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(ClientRect());
  }
  Canvas->Font()->Assign(Font());
  // On a background that is itself clGrayText, grey text would vanish, so the font keeps its
  // colour there.
  if (!Enabled() && Color() != clGrayText) Canvas->Font()->SetColor(clGrayText);
  // Set after the disabled colour, so a see-through control uses this one even when disabled.
  if (transparent && frame_->NonFocusTransparentFontColor() != clNone)
    Canvas->Font()->SetColor(frame_->NonFocusTransparentFontColor());
  TRect r = ClientRect();
  // r now starts at 1,1, so a text offset of 4 from the client edge is passed on as 3 and lands in
  // the same place.
  InflateRect(r, -1, -1);
  Integer x = 0;
  Integer y = 0;
  frame_->GetBorderOffsets(x, y, false);
  String text = Text();
  // The layer paints plain text, so the password characters must be put in here.
  if (PasswordChar()) text = String(text.size(), PasswordChar());
  // The offsets are measured from the client area; the cell text takes them from its rectangle.
  DrawCellText(Canvas, r, x - r.Left, kCellNoFill, taLeftJustify, text, y - r.Top);
  DrawEditFrame(this, frame_.get(), Canvas, false);
}

void TwwIncrementalSearch::CNKeyDown(TMessage& Message) {
  const Word key = Message.CharCode();
  // A multi-line edit would keep Enter and Escape for itself, so the parent is given them first
  // and can act on them.
  if (!ComponentState().Contains(csDesigning) && (key == VK_RETURN || key == VK_ESCAPE) && Multiline() && Parent() &&
      Parent()->HandleAllocated())
    Parent()->Perform(Message.Msg, Message.WParam, Message.LParam);
  KOVAR_INHERITED_MESSAGE(Message);
}

// The defaults must match the member initialisers, since a property equal to its default is
// normally left out of a saved form.
void TwwIncrementalSearch::Publish(TPublisher<TwwIncrementalSearch>& p) {
  using T = TwwIncrementalSearch;
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("Frame", &T::Frame, &T::SetFrame);
  p.Property("PictureMask", &T::PictureMask, &T::SetPictureMask);
  p.Property("PictureMaskAutoFill", &T::PictureMaskAutoFill, &T::SetPictureMaskAutoFill).Default(true);
  p.Property("PictureMaskFromField", &T::PictureMaskFromField, &T::SetPictureMaskFromField).Default(false);
  p.Property("SearchDelay", &T::SearchDelay, &T::SetSearchDelay).Default(0);
  p.Property("SearchField", &T::SearchField, &T::SetSearchField);
  p.Property("ShowMatchText", &T::ShowMatchText, &T::SetShowMatchText).Default(false);
  p.Property("OnAfterSearch", &T::OnAfterSearch);
}
