#include "controls/composite/LookupSearchDialog.h"

#include <algorithm>

#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/LookupSearchDialogClasses.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DataSetProps.h"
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
#include "platform/gui/Screen.h"
#include "platform/dbtables/Table.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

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
  object DataSource1: TDataSource
  end
end
)";

bool IsTableDataSet(TDataSet* DataSet) { return dynamic_cast<TTable*>(DataSet) != nullptr; }

// Both references name one physical table when their database and table names agree, ignoring case.
bool NameTheSameLookupTable(TDataSet* A, TDataSet* B) {
  return SameText(GetDatabaseNameProp(A), GetDatabaseNameProp(B)) &&
         SameText(GetTableNameProp(A), GetTableNameProp(B));
}

void WarnLookupDialog(const char* Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

}  // namespace

// --- the form ------------------------------------------------------------------------------------

TwwLookupDlg::TwwLookupDlg(TComponent* AOwner) : TForm(AOwner) {}

TwwLookupDlg::~TwwLookupDlg() = default;

void TwwLookupDlg::AfterConstruction() {
  TForm::AfterConstruction();
  OKBtn = GlobalIntl->CreateDialogButton(this, bkOK);
  OKBtn->SetName("OKBtn");
  OKBtn->SetTabOrder(4);
  OKBtn->SetDefault(true);
  OKBtn->SetTop(600);
  CancelBtn = GlobalIntl->CreateDialogButton(this, bkCancel);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetTabOrder(5);
  CancelBtn->SetTop(600);
}

void TwwLookupDlg::PlaceForSizeLimits() {
  TRect work;
  GetWorkArea(work);
  const Integer widthLimit = GetSystemMetrics(SM_CXSCREEN) - 40;
  const Integer heightLimit = GetSystemMetrics(SM_CYSCREEN) - 200;
  MaxWidth = MaxWidth == 0 ? widthLimit : std::min(MaxWidth, widthLimit);
  MaxHeight = MaxHeight == 0 ? heightLimit : std::min(MaxHeight, heightLimit);
  SetTop(std::max<Integer>(0, (work.Top + work.Bottom - MaxHeight - 200) / 2));
  SetLeft((work.Left + work.Right - MaxWidth - 40) / 2);
}

void TwwLookupDlg::FormShow(TObject*) {
  PlaceForSizeLimits();
  if (!initialised_ && OnInitDialog) {
    const Integer width = MaxWidth, height = MaxHeight, left = Left(), top = Top();
    OnInitDialog(this);
    // A handler that changed only a limit gets the place that limit calls for.
    TRect work;
    GetWorkArea(work);
    if (MaxWidth != width && Left() == left) SetLeft((work.Left + work.Right - MaxWidth - 40) / 2);
    if (MaxHeight != height && Top() == top) SetTop((work.Top + work.Bottom - MaxHeight - 200) / 2);
  }
  initialised_ = true;
  DataSource1->SetDataSet(DataSet);
  if (!InitialText.empty()) {
    wwIncrementalSearch1->SetText(InitialText);
    wwIncrementalSearch1->DoSearch();
  }
}

void TwwLookupDlg::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  // A search still waiting for its delay runs first, so the choice is what the user typed.
  if (wwIncrementalSearch1->SearchTimer() && wwIncrementalSearch1->SearchTimer()->Enabled())
    wwIncrementalSearch1->TimerExpired(wwIncrementalSearch1);
  if (OnCloseDialog) OnCloseDialog(this);
}

void TwwLookupDlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  Key = 0;
  if (Visible() && OKBtn->CanFocus()) OKBtn->SetFocus();
  SetModalResult(mrOk);
}

void TwwLookupDlg::Publish(TPublisher<TwwLookupDlg>& p) {
  using T = TwwLookupDlg;
  p.Field("SearchCharacterLabel", &T::SearchCharacterLabel);
  p.Field("SortByLabel", &T::SortByLabel);
  p.Field("wwDBGrid1", &T::wwDBGrid1);
  p.Field("wwIncrementalSearch1", &T::wwIncrementalSearch1);
  p.Field("DataSource1", &T::DataSource1);
  p.Method("FormShow", &T::FormShow);
  p.Method("FormCloseQuery", &T::FormCloseQuery);
  p.Method("FormKeyDown", &T::FormKeyDown);
}

// --- the components ----------------------------------------------------------------------------

TwwCustomLookupDialog::TwwCustomLookupDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), selected_(std::make_unique<TStringList>()) {}

TwwCustomLookupDialog::~TwwCustomLookupDialog() = default;

void TwwCustomLookupDialog::SetSelected(TStrings* Value) { selected_->Assign(Value); }

void TwwCustomLookupDialog::SetFirstDataSet(TDataSet* Value) {
  first_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TwwCustomLookupDialog::SetSearchTableRef(TDataSet* Value) {
  second_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TwwCustomLookupDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == first_) first_ = nullptr;
  if (AComponent == second_) second_ = nullptr;
}

TDataSet* TwwCustomLookupDialog::GetPrimaryDataSet() {
  throw EInvalidOperation(LookupSearchDialogMessages::NoPrimaryDataSet);
}

void TwwCustomLookupDialog::SyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet) {
  if (OnSyncDataSets) OnSyncDataSets(this, MoveDataSet, BaseDataSet);
}

bool TwwCustomLookupDialog::RunOver(TDataSet* DataSet) { return ExecuteLookupDialog(this, DataSet, ""); }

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
    return RunOver(search);
  }
  if (shadow == search) {
    WarnLookupDialog(SameObjectTwice);
    return false;
  }
  if (search && !NameTheSameLookupTable(search, shadow)) {
    WarnLookupDialog(DifferentTables);
    return false;
  }
  if (IsTableDataSet(shadow) && GetDatabaseNameProp(shadow).empty()) {
    WarnLookupDialog(CannotOpenTable);
    return false;
  }
  if (!shadow->Active() || (search && !search->Active())) {
    WarnLookupDialog(TableNotActive);
    return false;
  }
  if (search) {
    // The shadow starts on the search table's record; when that cannot be done it simply stays.
    try {
      SyncDataSets(shadow, search);
    } catch (const Exception&) {
    }
  }
  const bool confirmed = RunOver(shadow);
  if (confirmed && search && !(shadow->Bof() && shadow->Eof())) SyncDataSets(search, shadow);
  return confirmed;
}

void TwwCustomLookupDialog::Publish(TPublisher<TwwCustomLookupDialog>& p) {
  using T = TwwCustomLookupDialog;
  p.Property("Caption", &T::Caption, &T::SetCaption);
  p.Property("Selected", &T::Selected, &T::SetSelected);
  p.Property("UseTFields", &T::UseTFields, &T::SetUseTFields).Default(true);
  p.Property("MaxWidth", &T::MaxWidth, &T::SetMaxWidth).Default(0);
  p.Property("MaxHeight", &T::MaxHeight, &T::SetMaxHeight).Default(209);
  p.Property("Options", &T::Options, &T::SetOptions).Default(kDefaultLookupDlgOptions);
  // The stream default differs from what the constructor sets, so the grid options are always written.
  p.Property("GridOptions", &T::GridOptions, &T::SetGridOptions)
      .Default(TwwDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                dgConfirmDelete});
  p.Property("GridColor", &T::GridColor, &T::SetGridColor).Type(TypeInfoColor()).Default(clWhite);
  p.Property("GridTitleAlignment", &T::GridTitleAlignment, &T::SetGridTitleAlignment).Default(taLeftJustify);
  p.Property("OnInitDialog", &T::OnInitDialog);
  p.Property("OnCloseDialog", &T::OnCloseDialog);
  p.Method("Execute", &T::Execute);
}

TwwLookupDialog::TwwLookupDialog(TComponent* AOwner) : TwwCustomLookupDialog(AOwner) { SetCaption("Lookup"); }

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
  Strings->Clear();
  if (!DataSet || !DataSet->Active()) {
    MessageDlg(LookupSearchDialogMessages::DataSetNotActive, mtInformation, TMsgDlgButtons{mbOK});
    return;
  }
  for (Integer i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()->Fields(i);
    if (!field->Visible()) continue;
    Strings->Add(field->FieldName() + "\t" + IntToStr(field->DisplayWidth()) + "\t" + field->DisplayLabel() + "\tF");
  }
}

bool ExecuteLookupDialog(TwwCustomLookupDialog* Settings, TDataSet* DataSet, const String& InitialText) {
  RegisterLookupSearchDialog();
  std::unique_ptr<TwwLookupDlg> form(NewForm<TwwLookupDlg>(Application));
  // The form's source lets go of the dataset before the form goes, whatever the outcome.
  struct DetachLookupSource {
    TwwLookupDlg* form;
    ~DetachLookupSource() { form->DataSource1->SetDataSet(nullptr); }
  } detach{form.get()};
  form->SetCaption(Settings->Caption());
  if (Screen->ActiveForm() && Screen->ActiveForm()->FormStyle() == fsStayOnTop)
    form->SetFormStyle(fsStayOnTop);
  TwwDBGrid* grid = form->wwDBGrid1;
  TStringList lines;
  if (Settings->Selected()->Count() > 0) {
    lines.Assign(Settings->Selected());
  } else {
    BuildSelectedFromFields(&lines, DataSet);
  }
  grid->SetUseTFields(Settings->UseTFields());
  grid->SetOptions(Settings->GridOptions());
  if (Settings->GridOptions().Contains(dgMultiSelect))
    grid->SetMultiSelectOptions(TwwMultiSelectOptions{msoAutoUnselect, msoShiftSelect});
  grid->SetColor(Settings->GridColor());
  grid->SetTitleAlignment(Settings->GridTitleAlignment());
  form->DataSet = DataSet;
  if (Settings->UseTFields() && Settings->Selected()->Count() > 0 && DataSet->Active())
    ApplySelectedToFields(DataSet, Settings->Selected());
  grid->SetSelected(&lines);
  grid->SetFixedCols(Settings->Options().Contains(opFixFirstColumn) ? 1 : 0);
  form->InitialText = InitialText;
  form->MaxWidth = Settings->MaxWidth();
  form->MaxHeight = Settings->MaxHeight();
  form->OnInitDialog = Settings->OnInitDialog;
  form->OnCloseDialog = Settings->OnCloseDialog;
  return form->ShowModal() == mrOk;
}

void RegisterLookupSearchDialog() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClassesOf<TLabel, TButton, TDataSource, TwwDBGrid, TwwIncrementalSearch, TwwLookupDlg>();
  RegisterResourceText("TwwLookupDlg", kLookupDlgLayout);
}

void AddLookupSearchDialogClasses(std::vector<TClass>& Classes) {
  Classes.push_back(TwwLookupDialog::StaticClass());
  Classes.push_back(TwwSearchDialog::StaticClass());
}
