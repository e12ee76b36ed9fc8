// The lookup dialog's form: showing, the sort order, the layout, keys, closing and the status
// header.
#include <algorithm>
#include <vector>

#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/LookupComboDialog.h"
#include "controls/composite/LookupDialogSortCombo.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Goes by class name rather than by type, so a descendant of either class counts as well.
bool LookupDlgIsTableClass(TDataSet* DataSet) {
  return InheritsFromClassName(DataSet, "TTable") || InheritsFromClassName(DataSet, "TClientDataSet");
}

Integer BottomOf(TControl* Control) { return Control->Top() + Control->Height(); }
Integer RightOf(TControl* Control) { return Control->Left() + Control->Width(); }

// The fields of the dataset's current sort order, by name.
std::vector<String> LookupDlgSortFields(TDataSet* DataSet, TwwTempKeyCombo* Combo) {
  // Asks three sources in turn: a TTable gives its live index fields; a client dataset, one
  // without IndexDefs or one the combo lists by fields gives the single field named by the combo's
  // text; the rest look up the current index in IndexDefs. An empty result means the order could
  // not be resolved, and ApplySortOrder then moves no column.
  std::vector<String> fields;
  if (auto* table = dynamic_cast<TTable*>(DataSet)) {
    for (Integer i = 0; i < table->IndexFieldCount(); ++i) fields.push_back(table->IndexFields(i)->FieldName());
    return fields;
  }
  auto* defs = dynamic_cast<TIndexDefs*>(GetObjectPropByName(DataSet, "IndexDefs"));
  if (InheritsFromClassName(DataSet, "TClientDataSet") || !defs || Combo->UsesFieldList(DataSet)) {
    String name;
    // The combo shows display labels, so its text has to be turned back into a field name; a label
    // without a match adds nothing.
    FieldNameFromDisplayLabel(DataSet, Combo->Text(), name);
    if (!name.empty()) fields.push_back(name);
    return fields;
  }
  const String indexName = IsPublishedProp(DataSet, "IndexName") ? GetStrProp(DataSet, "IndexName") : String();
  // The definitions are brought up to date before the lookup, since the index may be newer than
  // the list.
  defs->Update();
  const Integer at = defs->IndexOf(indexName);
  if (at < 0) return fields;
  String rest = defs->Items(at)->Fields();
  // Splits the field list at the semicolons: "Last;First" gives "Last" and leaves "First", which
  // has no semicolon, so it is taken whole and the rest becomes empty, ending the loop. Names the
  // dataset has no field for are dropped.
  while (!rest.empty()) {
    const auto semicolon = rest.find(';');
    const String name = rest.substr(0, semicolon);
    if (DataSet->FindField(name)) fields.push_back(name);
    rest = semicolon == String::npos ? String() : rest.substr(semicolon + 1);
  }
  return fields;
}

// Holds the dataset's controls disabled for a scope. The destructor pairs the calls on an early
// return or an exception too, and the dataset must not be null.
struct LookupDlgControlsDisabled {
  explicit LookupDlgControlsDisabled(TDataSet* DataSet) : dataSet(DataSet) { dataSet->DisableControls(); }
  ~LookupDlgControlsDisabled() { dataSet->EnableControls(); }
  LookupDlgControlsDisabled(const LookupDlgControlsDisabled&) = delete;
  LookupDlgControlsDisabled& operator=(const LookupDlgControlsDisabled&) = delete;
  TDataSet* dataSet;
};

}  // namespace

TwwLookupDlg::TwwLookupDlg(TComponent* AOwner) : TForm(AOwner) {}

TwwLookupDlg::~TwwLookupDlg() = default;

// Runs once the form's own components exist, because it fills StatusHeader and hands DataSource1
// to the combo. The two dialog buttons and the sort combo are made here in code, which is why
// Publish does not name them.
void TwwLookupDlg::AfterConstruction() {
  TForm::AfterConstruction();
  OKBtn = GlobalIntl->CreateDialogButton(this, bkOK);
  OKBtn->SetName("OKBtn");
  OKBtn->SetTabOrder(4);
  OKBtn->SetDefault(true);
  // A provisional place; LayoutControls sets the real one when the buttons are shown.
  OKBtn->SetTop(600);
  OKBtn->SetTabStop(false);
  CancelBtn = GlobalIntl->CreateDialogButton(this, bkCancel);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetTabOrder(5);
  CancelBtn->SetTop(600);
  CancelBtn->SetTabStop(false);
  // Both sections must exist before their widths are set; RefreshStatusBar later writes the table
  // name into section 0 and the record position into section 1.
  StatusHeader->Sections()->Add(String());
  StatusHeader->Sections()->Add(String());
  StatusHeader->SetSectionWidth(0, 100);
  StatusHeader->SetSectionWidth(1, 140);
  wwKeyCombo1 = new TwwTempKeyCombo(this, this);
  wwKeyCombo1->SetName("wwKeyCombo1");
  wwKeyCombo1->SetParent(this);
  wwKeyCombo1->SetBounds(8, 64, 329, 21);
  wwKeyCombo1->SetTabOrder(2);
  wwKeyCombo1->SetVisible(false);
  wwKeyCombo1->SetDataSource(DataSource1);
}

// Zero stands for no limit of the caller's own. On a 1024 by 768 screen the bounds are 984 and
// 568, so a MaxWidth of 0 becomes 984 while a MaxHeight of 209 stays. A repeated call changes
// nothing unless a limit or the screen changed in between.
void TwwLookupDlg::BoundSizeLimits() {
  const Integer widthLimit = GetSystemMetrics(SM_CXSCREEN) - 40;
  const Integer heightLimit = GetSystemMetrics(SM_CYSCREEN) - 200;
  MaxWidth = MaxWidth == 0 ? widthLimit : std::min(MaxWidth, widthLimit);
  MaxHeight = MaxHeight == 0 ? heightLimit : std::min(MaxHeight, heightLimit);
}

bool TwwLookupDlg::DataSetHasSortOrders() {
  return DataSet && (LookupDlgIsTableClass(DataSet) || IsPublishedProp(DataSet, "IndexDefs") ||
                     wwKeyCombo1->UsesFieldList(DataSet));
}

void TwwLookupDlg::FormShow(TObject*) {
  // While this is set wwKeyCombo1Change returns at once, so filling the combo below is not taken
  // for a user's choice. The local struct clears it even when a handler throws.
  showing_ = true;
  struct ShowingEnds {
    bool& flag;
    ~ShowingEnds() { flag = false; }
  } showingEnds{showing_};
  // Without sort orders the option is dropped from the form's own copy, so the later steps need to
  // test the option alone.
  if (!DataSetHasSortOrders()) Options.Exclude(opShowSearchBy);

  TRect work;
  GetWorkArea(work);
  BoundSizeLimits();
  // Centres the form in the work area, allowing 200 beyond the grid's height: with an area from 0
  // to 728 and a MaxHeight of 209 the top is (728 - 209 - 200) / 2 = 159.
  SetTop(std::max<Integer>(0, (work.Top + work.Bottom - MaxHeight - 200) / 2));
  SetLeft((work.Left + work.Right - MaxWidth - 40) / 2);
  // Kept so that a move made by OnInitDialog can be told from the place chosen here.
  const Integer placedLeft = Left(), placedTop = Top();

  if (auto* combo = dynamic_cast<TwwDBLookupComboDlg*>(Component))
    wwIncrementalSearch1->SetSearchDelay(combo->SearchDelay());

  // -1 tells LayoutControls to centre the form; another value is a left edge to keep.
  savedLeft_ = -1;
  if (!initialised_ && !activated_ && OnInitDialog) {
    const Integer width = MaxWidth, height = MaxHeight;
    OnInitDialog(this);
    // A handler that changed only a limit gets the place that limit calls for.
    if (MaxWidth != width && Left() == placedLeft) SetLeft((work.Left + work.Right - MaxWidth - 40) / 2);
    if (MaxHeight != height && Top() == placedTop) SetTop((work.Top + work.Bottom - MaxHeight - 200) / 2);
    // Covers both a handler that moved the form and one whose new MaxWidth moved it just above.
    if (Left() != placedLeft) savedLeft_ = Left();
  }
  initialised_ = true;

  // The combo lets go of the data source before the dataset is attached to it, so a hidden combo
  // does not follow the dataset.
  if (!Options.Contains(opShowSearchBy)) wwKeyCombo1->SetDataSource(nullptr);
  DataSource1->SetDataSet(DataSet);

  const TwwSearchDialogIntl* texts = GlobalIntl->SearchDialog();
  Font()->SetStyle(GlobalIntl->DialogFontStyle());
  SearchCharacterLabel->SetCaption(texts->SearchCharLabel);
  SortByLabel->SetCaption(texts->SearchByLabel);
  wwIncrementalSearch1->SetHint(texts->SearchCharHint);
  wwKeyCombo1->SetHint(texts->SearchByHint);

  // Comes before the layout, which measures the columns as they stand after reordering.
  if (DataSet && DataSet->Active()) ApplySortOrder();
  wwIncrementalSearch1->SetPictureMaskFromField(PictureMaskFromField);
  LayoutControls(false);
  if (Options.Contains(opShowSearchBy)) wwKeyCombo1->RefreshIndexList(wwDBGrid1);
}

// The work inside the condition happens on the first activation only; coming back to the form
// later must not repeat the initial search or move the focus.
void TwwLookupDlg::Activate() {
  if (!activated_) {
    if (wwIncrementalSearch1->Visible() && wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
    activated_ = true;
    RefreshStatusBar();
    if (!InitialText.empty()) wwIncrementalSearch1->SetText(InitialText);
    // Tests the edit rather than InitialText, so a text that OnInitDialog put there is searched
    // for as well.
    if (!wwIncrementalSearch1->Text().empty()) {
      wwIncrementalSearch1->SetShowMatchText(true);
      wwIncrementalSearch1->DoSearch();
    } else {
      wwIncrementalSearch1->SetSelStart(static_cast<Integer>(wwIncrementalSearch1->Text().size()));
    }
  }
  TForm::Activate();
}

// --- the sort order --------------------------------------------------------------------------

void TwwLookupDlg::SearchFirstColumn() {
  if (wwDBGrid1->GetFieldCount() == 0) return;
  if (TField* field = wwDBGrid1->GetField(0)) wwIncrementalSearch1->SetSearchField(field->FieldName());
}

void TwwLookupDlg::ApplySortOrder() {
  TwwDBGrid* grid = wwDBGrid1;
  auto* table = dynamic_cast<TTable*>(DataSet);
  const bool tableWithIndex = table && table->IndexFieldCount() > 0;
  // With the grid's own column lines and no index fields to go by, the leftmost column is
  // searched. For a dataset with sort orders this is only provisional, as the search field is
  // reset below.
  if (!grid->UseTFields() && !tableWithIndex && grid->GetFieldCount() > 0) SearchFirstColumn();
  if (!DataSetHasSortOrders()) return;

  // Cleared first, so a field of the previous order does not linger when no field of the new one
  // is shown.
  wwIncrementalSearch1->SetSearchField(String());
  const std::vector<String> sortFields = LookupDlgSortFields(DataSet, wwKeyCombo1);
  const bool reorder = !Options.Contains(opDisableReorderColumns);
  LookupDlgControlsDisabled disabled(DataSet);
  // The column lines are applied before the moves below, which then have the last word on the
  // field order.
  if (!sortFields.empty() && grid->UseTFields()) ApplySelectedToFields(DataSet, grid->Selected());
  bool first = true;
  if (grid->UseTFields()) {
    Integer position = 0;
    for (const String& name : sortFields) {
      TField* field = DataSet->FindField(name);
      // Hidden fields take no position: for an order of A, B and C with B hidden, A goes to index
      // 0 and C to index 1.
      if (!field || !field->Visible()) continue;
      if (reorder) field->SetIndex(position++);
      if (first) wwIncrementalSearch1->SetSearchField(name);
      first = false;
    }
    return;
  }
  TStrings* lines = grid->Selected();
  for (Integer i = 0; i < static_cast<Integer>(sortFields.size()); ++i) {
    Integer at = 0;
    if (!FindFieldInSelected(lines, sortFields[i], at)) continue;
    // Each line moves to its rank in the sort order. With lines City, Name, Zip and the order
    // Zip;Name, the first pass gives Zip, City, Name and the second Zip, Name, City.
    if (reorder && i < lines->Count()) lines->Move(at, i);
    if (first) wwIncrementalSearch1->SetSearchField(sortFields[i]);
    first = false;
  }
  // The grid takes over the rearranged lines once, after the last move.
  grid->ApplySelected();
}

void TwwLookupDlg::wwKeyCombo1Change(TObject*) {
  if (showing_) return;
  // The typed text belonged to the old search field, so it goes before the new one is set.
  wwIncrementalSearch1->Clear();
  ApplySortOrder();
  LayoutControls(true);
  // An open list keeps the focus, so the user can go on browsing it; otherwise typing continues in
  // the search edit.
  if (!wwKeyCombo1->GetDroppedDown() && wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
  if (OnSortChange) OnSortChange(this);
}

void TwwLookupDlg::GridColumnMoved(TObject*, Integer, Integer) {
  // When the columns follow the dataset's fields, dragging one leaves the search field as it was.
  if (!wwDBGrid1->UseTFields()) SearchFirstColumn();
}

// --- the layout ------------------------------------------------------------------------------

void TwwLookupDlg::LayoutControls(bool WidthOnly) {
  TwwDBGrid* grid = wwDBGrid1;
  // Height of the window frame and caption, added at the end because the form's height includes
  // them.
  const Integer captionAllowance = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 9;
  Integer gridWidth = GetSystemMetrics(SM_CXHTHUMB) + 4;
  for (Integer i = 0; i < grid->ColCount(); ++i) gridWidth += grid->ColWidths(i) + grid->GridLineWidth();

  const bool button1 = !UserButton1->Caption().empty();
  const bool button2 = !UserButton2->Caption().empty();
  // The least width that holds the controls under the grid. With OK and Cancel the label no longer
  // counts: buttons 75 wide need 75 + 75 + 18 = 168, and one user button of that width raises it
  // to 273.
  Integer minimum = RightOf(SortByLabel) + 3;
  if (Options.Contains(opShowOKCancel)) {
    minimum = OKBtn->Width() + CancelBtn->Width() + 18;
    if (button1) minimum += UserButton1->Width() + 30;
    if (button2) minimum += UserButton2->Width() + 30;
  } else if (button1 && button2) {
    minimum = std::max(minimum, UserButton1->Width() + UserButton2->Width() + 35);
  } else if (button1 || button2) {
    minimum = std::max(minimum, UserButton1->Width() + 35);
  }
  if (Options.Contains(opShowStatusBar)) minimum = std::max(minimum, StatusHeader->Width());

  // The last column takes up the shortfall: columns totalling 200 against a minimum of 273 widen
  // it by 73. A grid without columns has none to widen.
  if (gridWidth < minimum && grid->ColCount() > 0) {
    const Integer last = grid->ColCount() - 1;
    grid->SetColWidths(last, grid->ColWidths(last) + minimum - gridWidth);
    gridWidth = minimum;
  }
  if (WidthOnly) return;

  // Repeated because OnInitDialog may have changed the limits after FormShow bounded them.
  BoundSizeLimits();
  // Starts from the greatest height; FitHeightToRows then brings it to whole rows.
  grid->SetHeight(MaxHeight);
  // The minimum outranks MaxWidth: columns of 900 with a limit of 400 and a minimum of 273 give
  // 400, but a limit of 200 gives 273.
  const Integer width = std::max(std::min(gridWidth, MaxWidth), minimum);
  const Integer oldGridWidth = grid->Width();
  grid->SetWidth(width);
  if (width >= gridWidth) grid->SetShowHorzScrollBar(false);
  grid->FitHeightToRows();
  // The form grows or shrinks by the grid's change in width, which keeps the margins; the old
  // width therefore has to be read before the grid is resized.
  SetWidth(Width() + grid->Width() - oldGridWidth);
  SetLeft(savedLeft_ == -1 ? (GetSystemMetrics(SM_CXSCREEN) - Width()) / 2 : savedLeft_);

  SearchCharacterLabel->SetTop(8);
  wwIncrementalSearch1->SetTop(PixelsPerInch() * 13 / 96 + SearchCharacterLabel->Top() + 3);
  grid->SetTop(BottomOf(wwIncrementalSearch1) + 8);
  // The running lower edge: each block placed under the grid moves it down, and the next one
  // starts from it.
  Integer bottom = BottomOf(grid);

  auto* table = dynamic_cast<TTable*>(DataSet);
  StatusHeader->SetVisible(Options.Contains(opShowStatusBar) && table && table->Active() && table->IsSequenced());
  if (StatusHeader->Visible()) {
    const bool buttonsBelow = Options.Contains(opShowOKCancel) || button1 || button2;
    // With buttons below, the header overlaps the grid's edge by one pixel; otherwise it stands 10
    // below it.
    StatusHeader->SetBounds(grid->Left(), buttonsBelow ? bottom - 1 : bottom + 10, grid->Width(),
                            StatusHeader->Height());
    bottom = BottomOf(StatusHeader);
  }

  const bool searchBy = Options.Contains(opShowSearchBy);
  wwKeyCombo1->SetVisible(searchBy);
  SortByLabel->SetVisible(searchBy);
  if (!searchBy) {
    wwIncrementalSearch1->SetWidth(grid->Width());
  } else if (Options.Contains(opGroupControls)) {
    // Two equal halves with a gap of 20: a grid 329 wide gives 154 each, 328 in all.
    const Integer half = (grid->Width() - 20) / 2;
    wwIncrementalSearch1->SetWidth(half);
    wwKeyCombo1->SetBounds(RightOf(wwIncrementalSearch1) + 20, wwIncrementalSearch1->Top(), half,
                           wwKeyCombo1->Height());
    SortByLabel->SetBounds(wwKeyCombo1->Left(), SearchCharacterLabel->Top(), SortByLabel->Width(),
                           SortByLabel->Height());
    wwKeyCombo1->SetTabOrder(1);
  } else {
    wwIncrementalSearch1->SetWidth(grid->Width());
    SortByLabel->SetBounds(grid->Left(), bottom + 8, SortByLabel->Width(), SortByLabel->Height());
    wwKeyCombo1->SetBounds(grid->Left(), BottomOf(SortByLabel) + 3, grid->Width(), wwKeyCombo1->Height());
    bottom = BottomOf(wwKeyCombo1);
  }

  UserButtonPanel->SetVisible(button1 || button2);
  if (UserButtonPanel->Visible()) {
    Integer right = 0;
    UserButton1->SetVisible(button1);
    UserButton2->SetVisible(button2);
    if (button1) {
      UserButton1->SetLeft(10);
      right = RightOf(UserButton1);
    }
    if (button2) {
      UserButton2->SetLeft(button1 ? right + 15 : 10);
      right = RightOf(UserButton2);
    }
    // Beside OK and Cancel the panel is only as wide as its buttons need; alone it spans the grid.
    UserButtonPanel->SetBounds(grid->Left(), bottom + 5,
                               Options.Contains(opShowOKCancel) ? right + 10 : grid->Width(),
                               UserButtonPanel->Height());
  }

  // The dialog buttons are made hidden; they show only with opShowOKCancel.
  OKBtn->SetVisible(Options.Contains(opShowOKCancel));
  CancelBtn->SetVisible(Options.Contains(opShowOKCancel));
  if (Options.Contains(opShowOKCancel)) {
    OKBtn->SetTabStop(true);
    CancelBtn->SetTabStop(true);
    const Integer shift = width == minimum ? 5 : 0;
    // Both buttons are placed from the right edge. In a form 400 wide with buttons of 75 and no
    // shift, OK starts at 214 and Cancel at 302, leaving 13 between them and 23 to the edge.
    OKBtn->SetBounds(Width() - 2 * OKBtn->Width() - 36 + shift, bottom + 13, OKBtn->Width(), OKBtn->Height());
    CancelBtn->SetBounds(Width() - OKBtn->Width() - 23 + shift, bottom + 13, CancelBtn->Width(), CancelBtn->Height());
    SetHeight(BottomOf(OKBtn) + captionAllowance);
  } else {
    SetHeight((UserButtonPanel->Visible() ? BottomOf(UserButtonPanel) : bottom) + captionAllowance);
  }

  if (searchBy && Options.Contains(opGroupControls) &&
      wwIncrementalSearch1->Width() < SearchCharacterLabel->Width())
    SearchCharacterLabel->SetCaption(GlobalIntl->SearchDialog()->SearchCharShortLabel);
}

// --- the status header -----------------------------------------------------------------------

void TwwLookupDlg::RefreshStatusBar() {
  if (!StatusHeader->Visible()) return;
  auto* table = dynamic_cast<TTable*>(DataSet);
  if (!table || !table->Active() || !table->IsSequenced()) return;
  Integer number = -1, count = -1;
  // Reading the position can raise an exception; the header then keeps its last text, so moving
  // through the records is not interrupted.
  try {
    number = table->RecNo();
    count = table->RecordCount();
  } catch (const Exception&) {
    return;
  }
  if (number < 0 || count < 0) return;
  const TwwSearchDialogIntl* texts = GlobalIntl->SearchDialog();
  TStrings* sections = StatusHeader->Sections();
  sections->SetStrings(0, TrimRight(table->TableName()));
  sections->SetStrings(1, texts->StatusRecLabel + " " + IntToStr(number) + " " + texts->StatusOfLabel + " " +
                              IntToStr(count));
  StatusHeader->Invalidate();
}

void TwwLookupDlg::DataSource1DataChange(TObject*, TField*) {
  // Changes during the showing are passed over; Activate does the first refresh itself.
  if (activated_) RefreshStatusBar();
}

// --- keys, mouse and closing -----------------------------------------------------------------

void TwwLookupDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
  // Keys in the sort combo are its own, so Enter there does not confirm the dialog; FormKeyUp
  // deals with it.
  if (ActiveControl() == wwKeyCombo1) return;
  switch (Key) {
    case VK_RETURN:
      Key = 0;
      if (Visible() && OKBtn->CanFocus()) OKBtn->SetFocus();
      // Set directly, so Enter confirms even when the OK button is hidden.
      SetModalResult(mrOk);
      break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      // The grid's own keys come back here first (the form previews them): those go on.
      if (ActiveControl() == wwDBGrid1 || forwardingToGrid_) break;
      {
        forwardingToGrid_ = true;
        struct ForwardEnds {
          bool& flag;
          ~ForwardEnds() { flag = false; }
        } forwardEnds{forwardingToGrid_};
        wwDBGrid1->Perform(WM_KEYDOWN, Key, 0);
      }
      // Cleared so that the focused control does not act on a key the grid has already handled.
      Key = 0;
      break;
    default:
      break;
  }
}

void TwwLookupDlg::FormKeyUp(TObject*, Word& Key, TShiftState) {
  // Enter and Escape both just close the list and return to the search edit, leaving the dialog
  // open.
  if (ActiveControl() != wwKeyCombo1 || (Key != VK_RETURN && Key != VK_ESCAPE)) return;
  wwKeyCombo1->CloseUp(true);
  if (wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
}

void TwwLookupDlg::FormCloseQuery(TObject*, bool& CanClose) {
  if (wwKeyCombo1->GetDroppedDown()) {
    // A refused close returns before OnCloseDialog, which therefore hears only of closes this
    // method allows.
    CanClose = false;
    return;
  }
  CanClose = true;
  // A search still waiting for its delay runs first, so the choice is what the user typed.
  if (wwIncrementalSearch1->SearchTimer() && wwIncrementalSearch1->SearchTimer()->Enabled())
    wwIncrementalSearch1->TimerExpired(wwIncrementalSearch1);
  // Called after the pending search, so the handler finds the dataset where that search left it;
  // it runs on Cancel too.
  if (OnCloseDialog) OnCloseDialog(this);
}

void TwwLookupDlg::GridMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  const TGridCoord cell = wwDBGrid1->MouseCoord(X, Y);
  // A double click brings no coordinates, so the press before it records whether it hit a memo
  // cell.
  memoCellClicked_ = wwDBGrid1->IsMemoCell(cell.X, cell.Y);
}

void TwwLookupDlg::GridDblClick(TObject*) {
  const bool editable = wwDBGrid1->Options().Contains(dgEditing) && !wwDBGrid1->ReadOnly();
  // In a grid that cannot edit, an ordinary cell confirms and a memo cell does not. With
  // mDisableDialog set, a double click confirms in either case, even in an editable grid.
  if ((!editable && !memoCellClicked_) || wwDBGrid1->MemoAttributes().Contains(mDisableDialog)) SetModalResult(mrOk);
}

void TwwLookupDlg::UserButton1Click(TObject*) {
  // The handler gets the form as sender and its dataset; no modal result is set here, so the form
  // stays open unless the handler closes it.
  if (OnUserButton1Click) OnUserButton1Click(this, DataSet);
}

void TwwLookupDlg::UserButton2Click(TObject*) {
  if (OnUserButton2Click) OnUserButton2Click(this, DataSet);
}

// Ties the names used in the text form to the members here. A name changed on one side only would
// leave a component pointer unset or an event without its handler.
void TwwLookupDlg::Publish(TPublisher<TwwLookupDlg>& p) {
  using T = TwwLookupDlg;
  p.Field("SearchCharacterLabel", &T::SearchCharacterLabel);
  p.Field("SortByLabel", &T::SortByLabel);
  p.Field("wwDBGrid1", &T::wwDBGrid1);
  p.Field("wwIncrementalSearch1", &T::wwIncrementalSearch1);
  p.Field("StatusHeader", &T::StatusHeader);
  p.Field("UserButtonPanel", &T::UserButtonPanel);
  p.Field("UserButton1", &T::UserButton1);
  p.Field("UserButton2", &T::UserButton2);
  p.Field("DataSource1", &T::DataSource1);
  p.Method("FormShow", &T::FormShow);
  p.Method("FormCloseQuery", &T::FormCloseQuery);
  p.Method("FormKeyDown", &T::FormKeyDown);
  p.Method("FormKeyUp", &T::FormKeyUp);
  p.Method("GridDblClick", &T::GridDblClick);
  p.Method("GridMouseDown", &T::GridMouseDown);
  p.Method("GridColumnMoved", &T::GridColumnMoved);
  p.Method("UserButton1Click", &T::UserButton1Click);
  p.Method("UserButton2Click", &T::UserButton2Click);
  p.Method("DataSource1DataChange", &T::DataSource1DataChange);
}
