/*
 * Runs a modal lookup form over a dataset and reports whether the user confirmed a record. A
 * dialog component gathers its properties into a TwwLookupDlgSettings value, and
 * ExecuteLookupDialog copies that onto a new form before showing it. With a shadow dataset,
 * Execute lets the form move the shadow and brings the search table to the chosen record on
 * confirmation; without one the form moves the search table directly. The form's layout is text in
 * this unit, so RegisterLookupSearchDialog has to run before the first dialog is shown.
 */
#include "controls/composite/LookupSearchDialog.h"

#include <algorithm>

#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/LookupComboDialog.h"
#include "controls/composite/LookupDialogSortCombo.h"
#include "controls/composite/LookupSearchDialogClasses.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/gui/Label.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/Screen.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/Table.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Names here tie the layout to the form class: the object names, such as wwDBGrid1 and
// DataSource1, and the handler names have to match its members. Grid and search box share
// DataSource1, so setting that one source serves both. StatusHeader (top 296 to 316) and
// UserButtonPanel (300 to 340) overlap as laid out, and both start hidden.
const char* const kLookupDlgLayout = R"(object wwLookupDlg: TwwLookupDlg
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Lookup'
  ClientHeight = 343
  ClientWidth = 344
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  KeyPreview = True
  OnShow = FormShow
  OnCloseQuery = FormCloseQuery
  OnKeyDown = FormKeyDown
  OnKeyUp = FormKeyUp
  PixelsPerInch = 96
  TextHeight = 13
  object SearchCharacterLabel: TLabel
    Left = 8
    Top = 8
    Width = 111
    Height = 13
    Caption = '&Search Characters'
    FocusControl = wwIncrementalSearch1
  end
  object SortByLabel: TLabel
    Left = 8
    Top = 48
    Width = 60
    Height = 13
    Caption = 'Search &By'
    Visible = False
  end
  object wwDBGrid1: TwwDBGrid
    Left = 8
    Top = 84
    Width = 329
    Height = 209
    DataSource = DataSource1
    TabOrder = 1
    FixedCols = 0
    ShowHorzScrollBar = True
    IniAttributes.SectionName = 'wwLookupDlgwwDBGrid1'
    IniAttributes.Delimiter = ';;'
    OnDblClick = GridDblClick
    OnMouseDown = GridMouseDown
    OnColumnMoved = GridColumnMoved
  end
  object wwIncrementalSearch1: TwwIncrementalSearch
    Left = 8
    Top = 24
    Width = 329
    Height = 20
    Hint = 'Enter characters for incremental search'
    DataSource = DataSource1
    AutoSize = False
    TabOrder = 0
  end
  object StatusHeader: THeader
    Left = 8
    Top = 296
    Width = 240
    Height = 20
    Hint = 'Table Name and current record position'
    Visible = False
  end
  object UserButtonPanel: TPanel
    Left = 8
    Top = 300
    Width = 329
    Height = 40
    BevelInner = bvRaised
    BevelOuter = bvLowered
    Visible = False
    object UserButton1: TButton
      Left = 12
      Top = 8
      Width = 89
      Height = 26
      Visible = False
      OnClick = UserButton1Click
    end
    object UserButton2: TButton
      Left = 124
      Top = 8
      Width = 89
      Height = 26
      Visible = False
      OnClick = UserButton2Click
    end
  end
  object DataSource1: TDataSource
    OnDataChange = DataSource1DataChange
  end
end
)";

// A null dataset gives false, as does a dataset of another kind, such as a query.
bool IsTableDataSet(TDataSet* DataSet) { return dynamic_cast<TTable*>(DataSet) != nullptr; }

// Both references name one physical table when their database and table names agree, ignoring case.
bool NameTheSameLookupTable(TDataSet* A, TDataSet* B) {
  // "Orders" and "ORDERS" in the same database count as one table. Two empty names also compare
  // equal, so datasets without these names pass as a match.
  return SameText(GetDatabaseNameProp(A), GetDatabaseNameProp(B)) &&
         SameText(GetTableNameProp(A), GetTableNameProp(B));
}

void WarnLookupDialog(const char* Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

// A library table on an SQL database that keeps to the record it is moved to by a range.
bool SyncsByRange(TwwTable* Table) {
  // A null table is accepted, because callers pass the result of a dynamic_cast; it leads to a
  // null database and so to false.
  TDatabase* database = Table ? Table->Database() : nullptr;
  return database && database->IsSQLBased() && Table->SyncSQLByRange();
}

}  // namespace

// --- the components ----------------------------------------------------------------------------

TwwLookupDlgCommonSettings::TwwLookupDlgCommonSettings() : pictureMasks_(std::make_unique<TStringList>()) {}

// Defined here, where TStringList is a complete type, which deleting it through the unique_ptr
// requires.
TwwLookupDlgCommonSettings::~TwwLookupDlgCommonSettings() = default;

void TwwLookupDlgCommonSettings::SetPictureMasks(TStrings* Value) { pictureMasks_->Assign(Value); }

// The picture masks are not part of the settings. ExecuteLookupDialog fetches them through
// Settings.Component instead, so a new common property needs a line here but a mask change does
// not.
void TwwLookupDlgCommonSettings::FillCommonSettings(TwwLookupDlgSettings& Settings) const {
  Settings.PictureMaskFromField = pictureMaskFromField_;
  Settings.MaxWidth = maxWidth_;
  Settings.MaxHeight = maxHeight_;
  Settings.GridTitleAlignment = gridTitleAlignment_;
  Settings.GridColor = gridColor_;
  Settings.GridOptions = gridOptions_;
  Settings.UserButton1Caption = userButton1Caption_;
  Settings.UserButton2Caption = userButton2Caption_;
  Settings.OnUserButton1Click = OnUserButton1Click;
  Settings.OnUserButton2Click = OnUserButton2Click;
  Settings.OnInitDialog = OnInitDialog;
  Settings.OnCloseDialog = OnCloseDialog;
  Settings.OnSortChange = OnSortChange;
}

TwwCustomLookupDialog::TwwCustomLookupDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner),
      selected_(std::make_unique<TStringList>()),
      controlType_(std::make_unique<TStringList>()) {}

TwwCustomLookupDialog::~TwwCustomLookupDialog() = default;

// Assign copies the lines, so the caller keeps its own list and the object behind selected_ stays
// the same for the component's whole life.
void TwwCustomLookupDialog::SetSelected(TStrings* Value) { selected_->Assign(Value); }
void TwwCustomLookupDialog::SetControlType(TStrings* Value) { controlType_->Assign(Value); }

// Settings.Selected is a borrowed pointer to this component's list, so the result must not outlive
// the component. Setting Component to this lets ExecuteLookupDialog find the picture masks and
// control types.
TwwLookupDlgSettings TwwCustomLookupDialog::DialogSettings() {
  TwwLookupDlgSettings settings;
  FillCommonSettings(settings);
  settings.Caption = caption_;
  settings.Selected = selected_.get();
  settings.UseTFields = useTFields_;
  settings.CharCase = charCase_;
  settings.Options = options_;
  settings.Component = this;
  return settings;
}

void TwwCustomLookupDialog::SetFirstDataSet(TDataSet* Value) {
  first_ = Value;
  // Asks the dataset to announce its destruction even when it has another owner; Notification then
  // clears the pointer. Null is a valid value and simply unlinks.
  if (Value) Value->FreeNotification(this);
}

void TwwCustomLookupDialog::SetSearchTableRef(TDataSet* Value) {
  second_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TwwCustomLookupDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Two separate tests rather than an else, since both references may hold the same dataset;
  // Execute refuses that case only when it runs.
  if (AComponent == first_) first_ = nullptr;
  if (AComponent == second_) second_ = nullptr;
}

// Raises instead of returning null, so a caller that reaches this base version gets an error at
// once.
TDataSet* TwwCustomLookupDialog::GetPrimaryDataSet() {
  throw EInvalidOperation(LookupSearchDialogMessages::NoPrimaryDataSet);
}

// The first dataset is the one to move, the second the one to follow. Without a handler neither
// moves.
void TwwCustomLookupDialog::SyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet) {
  if (OnSyncDataSets) OnSyncDataSets(this, MoveDataSet, BaseDataSet);
}

bool TwwCustomLookupDialog::RunOver(TDataSet* DataSet) { return ExecuteLookupDialog(DialogSettings(), DataSet, ""); }

// Returns true only when the form is confirmed. Each failed check shows a warning and returns
// false before a form appears. The order matters: the null checks come first because the later
// ones read from the shadow.
bool TwwCustomLookupDialog::Execute() {
  using namespace LookupSearchDialogMessages;
  TDataSet* shadow = first_;
  TDataSet* search = second_;
  if (!shadow) {
    if (dynamic_cast<TwwLookupDialog*>(this)) {
      WarnLookupDialog(NoLookupTable);
      return false;
    }
    if (!search) {
      WarnLookupDialog(NoSearchTable);
      return false;
    }
    // Without a shadow the form moves the search table itself: a cancelled search puts it back
    // on the record it was on.
    const TBookmark before = search->GetBookmark();
    const bool confirmed = RunOver(search);
    // The table may have been closed or put into edit while the form was up. Going to a bookmark
    // then would fail or disturb the pending edit, so the return happens only in browse state.
    if (!confirmed && !before.empty() && search->Active() && search->State() == dsBrowse) {
      try {
        search->GotoBookmark(before);
      } catch (const std::exception&) {
        // The record went while the form showed: the table stays where the form left it.
      }
    }
    return confirmed;
  }
  // With one object in both roles, browsing the shadow would move the search table too, and a
  // cancel could no longer leave it untouched.
  if (shadow == search) {
    WarnLookupDialog(SameObjectTwice);
    return false;
  }
  // A shadow without a search table skips this test and is browsed alone, with no syncing before
  // or after.
  if (search && !NameTheSameLookupTable(search, shadow)) {
    WarnLookupDialog(DifferentTables);
    return false;
  }
  // Applies to TTable descendants only; other datasets may have no database name and still go on.
  if (IsTableDataSet(shadow) && GetDatabaseNameProp(shadow).empty()) {
    WarnLookupDialog(CannotOpenTable);
    return false;
  }
  // Both datasets have to be open already, as neither is opened here.
  if (!shadow->Active() || (search && !search->Active())) {
    WarnLookupDialog(TableNotActive);
    return false;
  }
  // Either cast gives null for a dataset that is not a TwwTable. The range steps are then skipped
  // and positioning rests on SyncDataSets alone.
  auto* shadowTable = dynamic_cast<TwwTable*>(shadow);
  auto* searchTable = dynamic_cast<TwwTable*>(search);
  if (search) {
    // An SQL table shows only the search record's neighbourhood; a narrowed one shows all again.
    if (SyncsByRange(shadowTable)) {
      if (searchTable) SetRangeFromDataSet(shadowTable, searchTable);
    } else if (shadowTable && shadowTable->NarrowSearch()) {
      // Lifting the range lets the user find records outside the narrowed part.
      shadowTable->CancelRange();
    }
    // The shadow starts on the search table's record; when that cannot be done it simply stays.
    try {
      SyncDataSets(shadow, search);
    } catch (const Exception&) {
    }
  }
  const bool confirmed = RunOver(shadow);
  // After a cancel the search table is left alone, since the form moved just the shadow.
  if (confirmed && search) {
    // The range comes before the sync, so that the search table already covers the chosen record
    // when the handler moves it.
    if (SyncsByRange(searchTable) && shadowTable) SetRangeFromDataSet(searchTable, shadowTable);
    // Bof and Eof together mean an empty shadow, which has no record to follow. Unlike the sync
    // before the form, an exception raised here reaches the caller.
    if (!(shadow->Bof() && shadow->Eof())) SyncDataSets(search, shadow);
  }
  return confirmed;
}

void TwwCustomLookupDialog::Publish(TPublisher<TwwCustomLookupDialog>& p) {
  using T = TwwCustomLookupDialog;
  p.Property("Caption", &T::Caption, &T::SetCaption);
  p.Property("Selected", &T::Selected, &T::SetSelected);
  p.Property("UseTFields", &T::UseTFields, &T::SetUseTFields).Default(true);
  p.Property("Options", &T::Options, &T::SetOptions).Default(kDefaultLookupDlgOptions);
  // This option set has no dgMultiSelect, the option that makes ExecuteLookupDialog set the
  // multi-select behaviour.
  PublishCommonSettings(p, TwwDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                            dgTabs, dgConfirmDelete});
  p.Property("CharCase", &T::CharCase, &T::SetCharCase).Default(ecNormal);
  p.Property("ControlType", &T::ControlType, &T::SetControlType);
  p.Property("ControlInfoInDataset", &T::ControlInfoInDataset, &T::SetControlInfoInDataset).Default(true);
  p.Method("Execute", &T::Execute);
}

TwwLookupDialog::TwwLookupDialog(TComponent* AOwner) : TwwCustomLookupDialog(AOwner) { SetCaption("Lookup"); }

// Works on the lookup table itself, with no shadow and no sync. No bookmark is taken here, so
// after a cancel the table stays where the form left it.
bool TwwLookupDialog::Execute() {
  using namespace LookupSearchDialogMessages;
  if (!LookupTable()) {
    WarnLookupDialog(NoLookupTable);
    return false;
  }
  if (!LookupTable()->Active()) {
    WarnLookupDialog(TableNotActive);
    return false;
  }
  return RunOver(LookupTable());
}

void TwwLookupDialog::Publish(TPublisher<TwwLookupDialog>& p) {
  using T = TwwLookupDialog;
  p.Property("LookupTable", &T::LookupTable, [](T& d, TDataSet* v) { d.SetLookupTable(v); });
}

TwwSearchDialog::TwwSearchDialog(TComponent* AOwner) : TwwCustomLookupDialog(AOwner) {}

void TwwSearchDialog::Publish(TPublisher<TwwSearchDialog>& p) {
  using T = TwwSearchDialog;
  p.Property("SearchTable", &T::SearchTable, [](T& d, TDataSet* v) { d.SetSearchTable(v); });
  p.Property("ShadowSearchTable", &T::ShadowSearchTable, [](T& d, TDataSet* v) { d.SetShadowSearchTable(v); });
  p.Property("OnSyncDataSets", &T::OnSyncDataSets);
}

// --- running the form ----------------------------------------------------------------------------

void BuildSelectedFromFields(TStrings* Strings, TDataSet* DataSet) {
  // Clearing comes first, so a null or closed dataset leaves an empty list after the message, not
  // the previous lines.
  Strings->Clear();
  if (!DataSet || !DataSet->Active()) {
    MessageDlg(LookupSearchDialogMessages::DataSetNotActive, mtInformation, TMsgDlgButtons{mbOK});
    return;
  }
  for (Integer i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!field->Visible()) continue;
    // Four parts separated by tabs: a field CustNo of width 10 labelled Number gives CustNo, 10,
    // Number and F. Invisible fields were skipped above, and the order is that of the dataset's
    // fields.
    Strings->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel() + "\tF");
  }
}

// Everything is set before ShowModal, which returns only once the form has closed. The pointers in
// Settings need to stay valid until then. A null or closed dataset without Selected lines brings
// up a message, and the form still opens.
bool ExecuteLookupDialog(const TwwLookupDlgSettings& Settings, TDataSet* DataSet, const String& InitialText) {
  std::unique_ptr<TwwLookupDlg> form(NewForm<TwwLookupDlg>(Application));
  // The form's source lets go of the dataset before the form goes, whatever the outcome.
  struct DetachLookupSource {
    TwwLookupDlg* form;
    // Locals are destroyed in reverse order, so this runs before the unique_ptr deletes the form,
    // also when an exception leaves the function. It must stay declared after form.
    ~DetachLookupSource() { form->DataSource1->SetDataSet(nullptr); }
  } detach{form.get()};
  // Replaces the caption from the layout, even with an empty one.
  form->SetCaption(Settings.Caption);
  // Read before the dialog is shown, while the active form is still the caller's. A normal dialog
  // could otherwise open behind a stay-on-top form that it blocks.
  if (Screen->ActiveForm() && Screen->ActiveForm()->FormStyle() == fsStayOnTop)
    form->SetFormStyle(fsStayOnTop);
  TwwDBGrid* grid = form->wwDBGrid1;
  // A null list and an empty one are treated alike: the columns then come from the dataset's
  // visible fields.
  const bool hasLines = Settings.Selected && Settings.Selected->Count() > 0;
  TStringList lines;
  if (hasLines) {
    lines.Assign(Settings.Selected);
  } else {
    BuildSelectedFromFields(&lines, DataSet);
  }
  grid->SetSelected(&lines);
  form->PictureMaskFromField = Settings.PictureMaskFromField;
  form->Component = Settings.Component;
  if (Settings.Component) {
    // When no masks are found the grid keeps what it has; the control types below follow the same
    // rule.
    if (TStrings* masks = GetPictureMasksProp(GetPictureMaskSource(Settings.Component, nullptr)))
      grid->SetPictureMasks(masks);
    if (TStrings* types = GetControlTypeProp(GetControlTypeSource(Settings.Component, nullptr)))
      grid->SetControlType(types);
  }
  grid->SetUseTFields(Settings.UseTFields);
  grid->SetOptions(Settings.GridOptions);
  if (Settings.GridOptions.Contains(dgMultiSelect))
    grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoAutoUnselect, msoShiftSelect});
  grid->SetColor(Settings.GridColor);
  grid->SetTitleAlignment(Settings.GridTitleAlignment);
  form->DataSet = DataSet;
  // Only lines given by the caller are applied to the fields. Generated lines were read from those
  // fields, so applying them would add nothing.
  if (hasLines && Settings.UseTFields && DataSet && DataSet->Active()) ApplySelectedToFields(DataSet, Settings.Selected);
  form->Options = Settings.Options;
  form->MaxWidth = Settings.MaxWidth;
  form->MaxHeight = Settings.MaxHeight;
  form->wwIncrementalSearch1->SetCharCase(Settings.CharCase);
  form->InitialText = InitialText;
  // One fixed column with opFixFirstColumn, otherwise none, whatever the layout says.
  grid->SetFixedCols(Settings.Options.Contains(opFixFirstColumn) ? 1 : 0);
  form->OnInitDialog = Settings.OnInitDialog;
  form->OnCloseDialog = Settings.OnCloseDialog;
  form->OnUserButton1Click = Settings.OnUserButton1Click;
  form->OnUserButton2Click = Settings.OnUserButton2Click;
  form->OnSortChange = Settings.OnSortChange;
  form->UserButton1->SetCaption(Settings.UserButton1Caption);
  form->UserButton2->SetCaption(Settings.UserButton2Caption);
  // Closing the form with any result other than mrOk counts as a cancel.
  return form->ShowModal() == mrOk;
}

// The layout is read by class name, so each class it mentions has to be in this list; a new kind
// of control in the layout needs an entry here too. The resource name must equal the form's class
// name.
void RegisterLookupSearchDialog() {
  RegisterClassesOf<TLabel, TButton, TDataSource, THeader, TPanel, TwwDBGrid, TwwIncrementalSearch, TwwLookupDlg>();
  RegisterResourceText("TwwLookupDlg", kLookupDlgLayout);
}

// Takes back the layout and the form class only. The label, button, grid and other control classes
// stay registered.
void UnregisterLookupSearchDialog() {
  UnregisterResourceText("TwwLookupDlg");
  UnRegisterClass(TwwLookupDlg::StaticClass());
}

// Appends to the caller's list without clearing it. The form class is left out, as these are the
// components that open it.
void AddLookupSearchDialogClasses(std::vector<TClass>& Classes) {
  Classes.push_back(TwwLookupDialog::StaticClass());
  Classes.push_back(TwwSearchDialog::StaticClass());
  Classes.push_back(TwwDBLookupComboDlg::StaticClass());
}
