// Apart from the unity batches: the spreadsheet server's application class shares its name
// with the window layer's application object.
#include "app/import/FormImport.h"

// Before the window layer's headers, whose application object would hide the server's class.
#include "app/base/ProgramRegistrations.h"
#include "office/Excel.h"
#include "office/ExcelItems.h"
#include "office/ExcelRange.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollTransaction.h"
#include "app/base/StorageFailure.h"
#include "app/base/TableHeldByAnotherUser.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/LookupCombo.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/LibraryComponents.h"
#include "controls/foundation/FileNameEdit.h"
#include "platform/automation/OleErrors.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/Fields.h"
#include "platform/data/StringFields.h"
#include "platform/engine/Ace.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Panel.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ProgressBar.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

// Imports rows of an Excel sheet into a payroll table, led by mapping rows that tie a sheet column
// to a table field. Setup opens the chosen target and its mappings for editing; the import click
// then checks the input, opens tables and workbook, and writes inside a single transaction. The
// sheet is read downwards from row 2: the key cell picks or creates the target record, the mapped
// cells fill it, and follow-up work for that target comes after the post. The current row number,
// its key and the one reusable sheet range are members shared by these steps. Rows that are
// refused go to the log form, which is shown at the end if it holds a line.
TFormIMPORT* FormIMPORT = nullptr;
TFormInit* FormInit = nullptr;

namespace {

// The streamed layout of the log form. Component names and the OnClick handler name here are
// matched by name with those TFormInit::Publish declares, so a rename has to be made in both
// places.
const char* const kFormInitLayout = R"(object FormInit: TFormInit
  Left = 300
  Top = 200
  Width = 520
  Height = 360
  Caption = 'FormInit'
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -13
  Font.Name = 'Times New Roman'
  Font.Style = [fsBold]
  Position = poScreenCenter
  object Memo1: TMemo
    Left = 0
    Top = 0
    Width = 512
    Height = 285
    Align = alClient
    ScrollBars = ssBoth
    TabOrder = 0
  end
  object Panel1: TPanel
    Left = 0
    Top = 285
    Width = 512
    Height = 41
    Align = alBottom
    TabOrder = 1
    object BitBtn1: TBitBtn
      Left = 216
      Top = 8
      Width = 81
      Height = 25
      Caption = 'Close'
      TabOrder = 0
      OnClick = BitBtn1Click
    end
  end
end
)";

// The streamed layout of the import form, tied by name to TFormIMPORT::Publish. The order of
// wwDBComboBox1's items matters, because PositionTargetRow works with the item's index: 0 appends,
// 1 edits, 2 overwrites. The IndexFieldNames of the lookup tables matter as well, since FindKey
// takes its values in that order, as with CATEGORY;CODE for CODE.ADT.
const char* const kFormImportLayout = R"(object FormIMPORT: TFormIMPORT
  Left = 220
  Top = 120
  Width = 640
  Height = 480
  Caption = 'IMPORT UTILITY'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 632
    Height = 105
    Align = alTop
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 20
      Width = 70
      Height = 13
      Caption = 'Excel Filename'
    end
    object Label2: TLabel
      Left = 12
      Top = 48
      Width = 76
      Height = 13
      Caption = 'Target  Filename'
    end
    object LabelMode: TLabel
      Left = 260
      Top = 48
      Width = 27
      Height = 13
      Caption = 'Mode'
    end
    object LabelBatch: TLabel
      Left = 12
      Top = 76
      Width = 44
      Height = 13
      Caption = 'Batch No'
    end
    object FilenameEdit1: TFilenameEdit
      Left = 100
      Top = 16
      Width = 417
      Height = 21
      Filter = 'Excel workbooks|*.xls;*.xlsx|All files|*.*'
      TabOrder = 0
    end
    object TargetFile: TComboBox
      Left = 100
      Top = 44
      Width = 145
      Height = 21
      ItemHeight = 13
      TabOrder = 1
      Text = 'MEDICAL'
      OnChange = TargetFileChange
      Items.Strings = (
        'EMPLOYEE'
        'MEDICAL')
    end
    object wwDBComboBox1: TwwDBComboBox
      Left = 300
      Top = 44
      Width = 121
      Height = 21
      ShowButton = True
      Style = csDropDownList
      MapList = False
      AllowClearKey = False
      ItemHeight = 0
      Items.Strings = (
        'Append Mode'
        'Edit Mode'
        'Overwrite')
      ItemIndex = 1
      TabOrder = 2
    end
    object EditBatch: TEdit
      Left = 100
      Top = 72
      Width = 73
      Height = 21
      MaxLength = 6
      TabOrder = 3
    end
    object Button1: TButton
      Left = 440
      Top = 42
      Width = 75
      Height = 25
      Caption = 'Setup'
      TabOrder = 4
      OnClick = Button1Click
    end
    object BitBtn3: TBitBtn
      Left = 190
      Top = 70
      Width = 121
      Height = 25
      Caption = 'Check Claim Batch'
      TabOrder = 5
      OnClick = BitBtn3Click
    end
  end
  object wwDBGrid1: TwwDBGrid
    Left = 0
    Top = 105
    Width = 632
    Height = 300
    ControlType.Strings = (
      'FIELD_CODE;CustomEdit;wwDBComboBoxFIELD'
      'MAPCODE;CustomEdit;wwDBLookupCombo1')
    Selected.Strings = (
      'SEQ_NO'#9'6'#9'SEQ_NO'
      'COLUMN_NO'#9'10'#9'COLUMN_NO'
      'FIELD_CODE'#9'26'#9'FIELD_CODE'
      'MAP_COLUMN_NO'#9'14'#9'COLUMN_NO ~ CODE DESCRIPTION'
      'MAPCODE'#9'8'#9'MAPCODE')
    IniAttributes.Delimiter = ';;'
    TitleColor = clBtnFace
    FixedCols = 0
    Align = alClient
    DataSource = wwDataSource1
    KeyOptions = [dgEnterToTab]
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit, dgWordWrap]
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = [fsBold]
    TitleLines = 2
  end
  object wwDBComboBoxFIELD: TwwDBComboBox
    Left = 200
    Top = 200
    Width = 121
    Height = 21
    ShowButton = True
    Style = csDropDown
    MapList = True
    AllowClearKey = False
    DataField = 'FIELD_CODE'
    DataSource = wwDataSource1
    ItemHeight = 18
    TabOrder = 2
    Visible = False
  end
  object wwDBLookupCombo1: TwwDBLookupCombo
    Left = 340
    Top = 200
    Width = 121
    Height = 21
    DropDownAlignment = taLeftJustify
    Selected.Strings = (
      'CODE'#9'3'#9'CODE'
      'FIELD_NAME'#9'20'#9'FIELD_NAME'
      'DESCRIPTION'#9'30'#9'DESCRIPTION')
    DataField = 'MAPCODE'
    DataSource = wwDataSource1
    LookupTable = AdsTableSetCode
    LookupField = 'CODE'
    TabOrder = 3
    Visible = False
    ShowButton = True
  end
  object Panel1: TPanel
    Left = 0
    Top = 405
    Width = 632
    Height = 41
    Align = alBottom
    TabOrder = 4
    object ProgressBar1: TProgressBar
      Left = 12
      Top = 12
      Width = 300
      Height = 16
      Min = 0
      Max = 100
      TabOrder = 0
    end
    object BitBtn1: TBitBtn
      Left = 340
      Top = 8
      Width = 89
      Height = 25
      Caption = 'IMPORT'
      TabOrder = 1
      OnClick = BitBtn1Click
    end
    object BitBtn2: TBitBtn
      Left = 440
      Top = 8
      Width = 89
      Height = 25
      TabOrder = 2
      Kind = bkClose
    end
  end
  object wwLookupDialog1: TwwLookupDialog
    Selected.Strings = (
      'BATCH'#9'6'#9'BATCH'
      'REC_NO'#9'8'#9'REC_NO'
      'AMOUNT'#9'12'#9'AMOUNT')
    GridOptions = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgPerfectRowFit]
    LookupTable = AdsQueryBatch
    MaxWidth = 0
    MaxHeight = 209
  end
  object OpExcel1: TOpExcel
    Workbooks = <
      item
        Worksheets = <
          item
            Name = 'Sheet1'
          end>
      end>
  end
  object wwTableTEMPLATE: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    OnNewRecord = wwTableTEMPLATENewRecord
    RequestLive = True
    SQL.Strings = (
      'SELECT * FROM EXCELTEMPLATE'
      'WHERE TABLENAME=:TEMPLATE'
      'ORDER BY TABLENAME,SEQ_NO')
    ParamData = <
      item
        DataType = ftString
        Name = 'TEMPLATE'
        ParamType = ptInput
      end>
  end
  object wwDataSource1: TwwDataSource
    DataSet = wwTableTEMPLATE
  end
  object AdsTable1: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    BeforePost = AdsTable1BeforePost
    OnNewRecord = AdsTable1NewRecord
  end
  object AdsTableSetCode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CODE'
    TableName = 'SETCODE.ADT'
  end
  object AdsTableCode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CATEGORY;CODE'
    TableName = 'CODE.ADT'
  end
  object AdsTableTrnNo: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    Exclusive = True
    TableName = 'TRNNO.ADT'
  end
  object wwTableEmp: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_NO'
    TableName = 'EMPLOYEE.ADT'
  end
  object wwTableEmpBank: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_CODE;BANK_ID;BANK_AC_NO;CYCLE'
    TableName = 'EMP_BNK.ADT'
  end
  object AdsTablePayBank: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'BANK_ID;BANK_BRANCH'
    TableName = 'PAY_BANK.ADT'
  end
  object AdsTableEmpMisc: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_NO'
    TableName = 'EMPMISC.ADT'
  end
  object AdsTableEmploymt: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_NO'
    TableName = 'EMPLOYMT.ADT'
  end
  object AdsTableLeave: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'LEAVE_CODE;EMPCODE;DATE;ID'
    TableName = 'LEAV_TRX.ADT'
  end
  object wwTableEmpCareer: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    RequestLive = True
    SQL.Strings = (
      'SELECT * FROM EMP_PROS WHERE EMP_CODE=:EMP_NO'
      'ORDER BY EMP_CODE,PROGRESSION_DATE')
    ParamData = <
      item
        DataType = ftString
        Name = 'EMP_NO'
        ParamType = ptInput
      end>
  end
  object AdsQueryEmpList: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    SQL.Strings = (
      'select EMP_NO FROM EMPLOYEE ')
  end
  object AdsQueryBatch: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    SQL.Strings = (
      'SELECT BATCH,COUNT(EMPCODE) AS REC_NO,SUM(CLAIM_AMOUNT)  AS AMOUNT'
      'FROM MEDICAL'
      'GROUP BY BATCH'
      'ORDER BY BATCH')
  end
  object AdsTablePayGroupSetup: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    TableName = 'PGRP_HDR.ADT'
  end
  object AdsTablePayGroupPeriods: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    ReadOnly = True
    TableName = 'PGRP_TRX.ADT'
  end
  object AdsTableEmpSetup: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    TableName = 'EMP_OTH.ADT'
  end
  object AdsTableCalendar: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    TableName = 'EMP_CLD.ADT'
  end
  object AdsTablePublic: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    TableName = 'PUBLIC.ADT'
  end
end
)";

// The targets whose first mapping row is the key column only, found by EMP_NO.
bool EmployeeFamily(const String& target) {
  // The answer decides three things: the index order of the target, whether the first mapping is
  // skipped as a value, and whether the mode choice applies when a row is positioned.
  return target == "EMPLOYEE" || target == "EMPMISC" || target == "EMPLOYMT" || target == "GILBRAKE";
}

// The targets that replace a batch of rows: the batch text names it.
bool BatchTarget(const String& target) { return target == "MEDICAL" || target == "CODE" || target == "PSMAPCODE"; }

// The index order the target is opened with. PositionTargetRow passes its key values in this same
// order, so CODE, opened by CATEGORY;CODE, is searched with the batch text first and the key
// second. An empty result, as for MEDICAL, asks for no order; such targets are appended to without
// a search.
String TargetOrder(const String& target) {
  if (target == "PSMAPCODE") return "CATEGORY;PSCODE";
  if (target == "ALLOWNCE") return "ALLOW_CODE;YEAR";
  if (target == "EMP_PROS") return "EMP_CODE";
  if (target == "EMP_ALW") return "EMP_NO;ALLOW_CODE;ID";
  if (EmployeeFamily(target)) return "EMP_NO";
  if (target == "CODE") return "CATEGORY;CODE";
  return String();
}

// The code categories that always hold a "NONE" row after an import.
constexpr const char* kNoneCategories[] = {"MED", "SUB", "SEC", "DIA", "CTY", "MST", "RES",
                                           "GR1", "MAJ", "DEG", "ED",  "EDU", "COU", "SPO"};

// The sheet's last cell: the block from a row's column A to it covers that row and all below.
constexpr Integer kLastRow = 1048576;
// Together with kLastRow this makes up kLastCell, so the three constants have to change together.
const char* const kLastColumn = "XFD";
const char* const kLastCell = "XFD1048576";

// Tells whether a record is being changed or inserted, the two states in which there is something
// to cancel.
bool Editing(TDataSet* table) { return table->State() == dsEdit || table->State() == dsInsert; }

String FieldText(TDataSet* table, const char* field) { return table->FieldByName(field)->AsString(); }
void PutField(TDataSet* table, const char* field, const String& value) { table->FieldByName(field)->SetAsString(value); }

// One mapping row as the import reads it.
struct TMapping {
  // column and mapColumn are sheet column letters, to which CellText adds the row number. field is
  // the target's field. mapColumn may be empty; when it is not, it holds the description stored
  // with the value as a code of category mapCode. The first mapping read supplies the key column.
  String column, field, mapColumn, mapCode;
};

}  // namespace

TFormInit::TFormInit(TComponent* AOwner) : TForm(AOwner) {}
TFormInit::~TFormInit() {
  // The global is cleared only if it points to this instance, so destroying another one does not
  // lose the current log form.
  if (FormInit == this) FormInit = nullptr;
}
void TFormInit::BitBtn1Click(TObject*) { Close(); }
// Binds the names used in kFormInitLayout to members, which lets the streamed layout fill the
// pointers and connect the click handler.
void TFormInit::Publish(TPublisher<TFormInit>& p) {
  p.Field("Memo1", &TFormInit::Memo1);
  p.Field("Panel1", &TFormInit::Panel1);
  p.Field("BitBtn1", &TFormInit::BitBtn1);
  p.Method("BitBtn1Click", &TFormInit::BitBtn1Click);
}

TFormIMPORT::TFormIMPORT(TComponent* AOwner) : TForm(AOwner) {}

TFormIMPORT::~TFormIMPORT() {
  if (FormIMPORT == this) FormIMPORT = nullptr;
  // The log form is created without an owner, so it is freed here; its destructor then clears the
  // global. Deleting a null pointer does nothing, so a log form that is already gone does no harm.
  delete FormInit;
}

// Binds names in kFormImportLayout to members and handlers. A component or event handler added to
// the layout needs its line here too, under the same name.
void TFormIMPORT::Publish(TPublisher<TFormIMPORT>& p) {
  p.Field("GroupBox1", &TFormIMPORT::GroupBox1);
  p.Field("Label1", &TFormIMPORT::Label1);
  p.Field("FilenameEdit1", &TFormIMPORT::FilenameEdit1);
  p.Field("Label2", &TFormIMPORT::Label2);
  p.Field("TargetFile", &TFormIMPORT::TargetFile);
  p.Field("LabelMode", &TFormIMPORT::LabelMode);
  p.Field("wwDBComboBox1", &TFormIMPORT::wwDBComboBox1);
  p.Field("LabelBatch", &TFormIMPORT::LabelBatch);
  p.Field("EditBatch", &TFormIMPORT::EditBatch);
  p.Field("Button1", &TFormIMPORT::Button1);
  p.Field("BitBtn3", &TFormIMPORT::BitBtn3);
  p.Field("wwDBGrid1", &TFormIMPORT::wwDBGrid1);
  p.Field("wwDBComboBoxFIELD", &TFormIMPORT::wwDBComboBoxFIELD);
  p.Field("wwDBLookupCombo1", &TFormIMPORT::wwDBLookupCombo1);
  p.Field("Panel1", &TFormIMPORT::Panel1);
  p.Field("ProgressBar1", &TFormIMPORT::ProgressBar1);
  p.Field("BitBtn1", &TFormIMPORT::BitBtn1);
  p.Field("BitBtn2", &TFormIMPORT::BitBtn2);
  p.Field("wwLookupDialog1", &TFormIMPORT::wwLookupDialog1);
  p.Field("OpExcel1", &TFormIMPORT::OpExcel1);
  p.Field("wwTableTEMPLATE", &TFormIMPORT::wwTableTEMPLATE);
  p.Field("wwDataSource1", &TFormIMPORT::wwDataSource1);
  p.Field("AdsTable1", &TFormIMPORT::AdsTable1);
  p.Field("AdsTableSetCode", &TFormIMPORT::AdsTableSetCode);
  p.Field("AdsTableCode", &TFormIMPORT::AdsTableCode);
  p.Field("AdsTableTrnNo", &TFormIMPORT::AdsTableTrnNo);
  p.Field("wwTableEmp", &TFormIMPORT::wwTableEmp);
  p.Field("wwTableEmpBank", &TFormIMPORT::wwTableEmpBank);
  p.Field("AdsTablePayBank", &TFormIMPORT::AdsTablePayBank);
  p.Field("AdsTableEmpMisc", &TFormIMPORT::AdsTableEmpMisc);
  p.Field("AdsTableEmploymt", &TFormIMPORT::AdsTableEmploymt);
  p.Field("AdsTableLeave", &TFormIMPORT::AdsTableLeave);
  p.Field("wwTableEmpCareer", &TFormIMPORT::wwTableEmpCareer);
  p.Field("AdsQueryEmpList", &TFormIMPORT::AdsQueryEmpList);
  p.Field("AdsQueryBatch", &TFormIMPORT::AdsQueryBatch);
  p.Field("AdsTablePayGroupSetup", &TFormIMPORT::AdsTablePayGroupSetup);
  p.Field("AdsTablePayGroupPeriods", &TFormIMPORT::AdsTablePayGroupPeriods);
  p.Field("AdsTableEmpSetup", &TFormIMPORT::AdsTableEmpSetup);
  p.Field("AdsTableCalendar", &TFormIMPORT::AdsTableCalendar);
  p.Field("AdsTablePublic", &TFormIMPORT::AdsTablePublic);
  p.Method("Button1Click", &TFormIMPORT::Button1Click);
  p.Method("wwTableTEMPLATENewRecord", &TFormIMPORT::wwTableTEMPLATENewRecord);
  p.Method("TargetFileChange", &TFormIMPORT::TargetFileChange);
  p.Method("BitBtn3Click", &TFormIMPORT::BitBtn3Click);
  p.Method("AdsTable1NewRecord", &TFormIMPORT::AdsTable1NewRecord);
  p.Method("BitBtn1Click", &TFormIMPORT::BitBtn1Click);
  p.Method("AdsTable1BeforePost", &TFormIMPORT::AdsTable1BeforePost);
}

namespace {

// True when the connection goes to loose tables and not through a data dictionary. Only then do
// the helpers below hand the table password over themselves.
bool FreeTables() { return !DataModule1->AdsConnection1->IsDictionaryConnection(); }

// For tables taken to be encrypted: the password is given without asking the table. It needs the
// table open, hence the order, and a table that is already open is left as it is.
void OpenEncrypted(TAdsDataSet* table) {
  if (table->Active()) return;
  table->Open();
  if (FreeTables()) EnableTableEncryption(table, kPayrollTablePassword);
}

// For tables that may or may not be encrypted, such as a target chosen at run time. The mark can
// be read only once the table is open, so the check comes between opening and giving the password.
void OpenEncryptedWhenMarked(TAdsTable* table) {
  if (table->Active()) return;
  table->Open();
  if (FreeTables() && IsTableEncrypted(table)) EnableTableEncryption(table, kPayrollTablePassword);
}

void OpenPlain(TDataSet* table) {
  if (!table->Active()) table->Open();
}

// The FIELD_CODE cells show and offer the target's fields: the combo maps each stored name
// through its items, so without them the cells would show nothing.
void LoadFieldItems(TFormIMPORT& form) {
  // AdsTable1 has to be open on the target at this point, since the names come from its field
  // list.
  TStrings* items = form.wwDBComboBoxFIELD->Items();
  items->Clear();
  TFields* fields = form.AdsTable1->Fields();
  for (Integer i = 0; i < fields->Count(); ++i) {
    const String& name = fields->Fields(i)->FieldName();
    // A mapped combo item is the shown text, a tab, then the stored text. Both halves are the
    // field name here, so EMP_NO becomes "EMP_NO", tab, "EMP_NO" and the cell shows what is
    // stored.
    items->Add(name + "\t" + name);
  }
  // The items were changed in code, so the combo has to rebuild its display list before the grid
  // repaints its cells from it.
  form.wwDBComboBoxFIELD->LoadDisplayItems();
  form.wwDBGrid1->Invalidate();
}

}  // namespace

// Opens the target for its field list and the mapping rows for editing in the grid; no sheet is
// read here. AdsTable1 stays open afterwards, which is why OpenTables closes it before naming it
// again.
void TFormIMPORT::Button1Click(TObject*) {
  try {
    const String target = TargetFile->Text();
    // The table name and index order can be changed only on a closed table, and an earlier Setup
    // may have left it open.
    AdsTable1->Close();
    AdsTable1->SetTableName(target);
    AdsTable1->SetIndexFieldNames(TargetOrder(target));
    // Feeds the drop-down of the MAPCODE column in the grid.
    OpenPlain(AdsTableSetCode);
    OpenEncryptedWhenMarked(AdsTable1);
    wwTableTEMPLATE->Close();
    // The parameter is set while the query is closed, so that reopening it fetches the rows of the
    // newly chosen target.
    wwTableTEMPLATE->ParamByName("TEMPLATE")->SetAsString(target);
    wwTableTEMPLATE->Open();
    LoadFieldItems(*this);
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

// The mapping query selects by TABLENAME, so a row added in the grid needs the target's name or it
// would not be found when the query is opened again.
void TFormIMPORT::wwTableTEMPLATENewRecord(TDataSet* DataSet) { PutField(DataSet, "TABLENAME", TargetFile->Text()); }

// Shows the inputs that go with the target: EMPLOYEE shows the mode, CODE shows the batch text,
// and MEDICAL shows the batch text and the batch check. No table is opened or closed here, and
// hiding a control leaves its value unchanged.
void TFormIMPORT::TargetFileChange(TObject*) {
  const String target = TargetFile->Text();
  const bool batch = BatchTarget(target);
  EditBatch->SetVisible(batch);
  LabelBatch->SetVisible(batch);
  BitBtn3->SetVisible(target == "MEDICAL");
  const bool mode = target == "EMP_PROS" || (EmployeeFamily(target) && target != "GILBRAKE");
  wwDBComboBox1->SetVisible(mode);
  LabelMode->SetVisible(mode);
}

// Lists the claim batches already stored, with their row counts and totals, so that a batch number
// can be checked before an import replaces it.
void TFormIMPORT::BitBtn3Click(TObject*) {
  try {
    // Closing first makes the query run again, so the list includes claims stored since it was
    // last shown.
    AdsQueryBatch->Close();
    AdsQueryBatch->Open();
    wwLookupDialog1->Execute();
    AdsQueryBatch->Close();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

// Runs while AdsTable1 appends, so key_ must already hold the current row's key. ImportRows reads
// the key cell before it positions the row, which keeps that order.
void TFormIMPORT::AdsTable1NewRecord(TDataSet* DataSet) {
  const String target = TargetFile->Text();
  if (target == "EMPLOYEE" || target == "EMPMISC" || target == "EMPLOYMT") PutField(DataSet, "EMP_NO", key_);
}

// A line added here also changes how the import ends: Import shows the log form instead of the
// completion message once the memo holds any line.
void TFormIMPORT::Log(const String& line) { FormInit->Memo1->Lines()->Add(line); }

// What the import raises is shown here, in the click: the import's transaction has been
// rolled back by then, and the spreadsheet server stays connected for the next import.
void TFormIMPORT::BitBtn1Click(TObject*) {
  try {
    try {
      Import();
    } catch (const std::exception& error) {
      // Opening, the calendar, the commit: a file that failed, or that another user held,
      // anywhere left nothing imported.
      RaiseIfHeldByAnotherUser(error, TargetFile->Text(), "imported");
      // Both checks raise their own message when the error is of their kind and otherwise return,
      // so an unrelated error reaches the rethrow below unchanged.
      RaiseIfStorageFailed(error, "imported");
      throw;
    }
  } catch (...) {
    // A table can still be in edit or insert state after the failure. The edits are dropped before
    // the message appears, so that a later step does not post a half-filled record.
    CancelEveryEdit();
    Application->HandleException(std::current_exception());
  }
}

// Returns the listed tables to browsing. It serves both a failed row, where a companion table may
// be halfway through an edit as well as the target, and an import that failed as a whole.
void TFormIMPORT::CancelEveryEdit() {
  for (TDataSet* table : std::initializer_list<TDataSet*>{
           AdsTable1, AdsTableSetCode, AdsTableCode, AdsTableTrnNo, wwTableEmp, wwTableEmpBank, AdsTablePayBank,
           AdsTableEmpMisc, AdsTableEmploymt, AdsTableLeave, wwTableEmpCareer, AdsTablePayGroupSetup,
           AdsTablePayGroupPeriods, AdsTableEmpSetup, AdsTableCalendar, AdsTablePublic})
    if (table != nullptr && Editing(table)) table->Cancel();
}

// The steps depend on their order. The blank check needs nothing open, the length check needs the
// target's field sizes and so follows OpenTables, and the workbook is opened before the
// transaction begins. Deleting, storing, the salary increments and the NONE codes then succeed or
// fail together.
void TFormIMPORT::Import() {
  FormInit->SetCaption(String());
  // The log is emptied at the start, because the lines counted at the end must come from this
  // import alone.
  FormInit->Memo1->Lines()->Clear();
  const String target = TargetFile->Text();
  CheckBatchInput(target);
  OpenTables(target);
  CheckBatchFits(target);
  OpenWorkbook();

  // Every target in one transaction, as a batch's replacement always was: an import that
  // fails, or a program killed while it imports, leaves the tables as they were, never an
  // employee's calendar without the employee.
  TPayrollTransaction import;
  // The old rows go before the new ones are stored. The other way round, the delete would take the
  // new rows too, as they carry the same batch or category.
  if (BatchTarget(target)) DeleteOldBatch(target);
  ImportRows(target);
  // Left until the rows are in, so the calculation runs once over the stored careers and not after
  // each row.
  if (target == "EMP_PROS") ComputeSalaryIncrements();
  SaveNoneCodes();
  import.Commit();

  // Shown after the commit, so the figures describe what has really been stored. Claims report
  // their number and summed amount, other targets the number of rows posted.
  ShowMessage(target == "MEDICAL"
                  ? "Total Record Count : " + IntToStr(claimCount_) + " Total Claim $ " + FloatToStr(claimTotal_)
                  : "Total Record Count : " + IntToStr(rowsStored_));
  // An empty log means no row was refused or skipped with a note; otherwise the log is shown and
  // waits to be closed.
  if (FormInit->Memo1->Lines()->Count() == 0) ShowMessage("- IMPORT COMPLETE -");
  else FormInit->ShowModal();
  CloseAfterImport();
}

namespace {

// A string field keeps no more than its size: a longer text refuses the row rather than being
// cut without a word. Empty when the text fits.
String TooLongFor(TField* field, const String& text) {
  // Trailing spaces are not counted. For a string field of size 6, "MED01" followed by three
  // spaces counts as 5 and fits, while "MED0001" counts as 7 and is refused.
  const auto length = static_cast<Integer>(TrimRight(text).size());
  // Fields that are not strings pass here, since their Size is no limit on the text; a bad number
  // or date is left to the conversion when the text is assigned. A text exactly as long as the
  // field fits.
  if (!dynamic_cast<TStringField*>(field) || length <= field->Size()) return String();
  return field->FieldName() + " takes at most " + IntToStr(field->Size()) + " characters, not " + IntToStr(length);
}

}  // namespace

// Runs before a table or the workbook is opened. An empty text would make DeleteOldBatch remove
// the rows whose batch or category is blank, and the new rows would belong to no named batch.
void TFormIMPORT::CheckBatchInput(const String& target) {
  const String batch = EditBatch->Text();
  if (target == "MEDICAL" && batch.empty()) throw Exception("Invalid Blank Batch No!");
  if ((target == "CODE" || target == "PSMAPCODE") && batch.empty()) throw Exception("Invalid Category!");
}

// The batch text names the rows the import deletes and the rows it stores: cut to its field
// when stored, it would name another batch than the one deleted (and replace that one's rows
// next time), so a text longer than its field is refused before anything changes.
void TFormIMPORT::CheckBatchFits(const String& target) {
  if (!BatchTarget(target)) return;
  // Claims keep the batch text in BATCH, the two code targets keep it in CATEGORY. The size comes
  // from the field itself, so AdsTable1 must already be open on the target.
  const bool claims = target == "MEDICAL";
  const String batch = EditBatch->Text();
  const String tooLong = TooLongFor(AdsTable1->FieldByName(claims ? "BATCH" : "CATEGORY"), batch);
  if (!tooLong.empty())
    throw Exception(String(claims ? "Invalid Batch No! " : "Invalid Category! ") + batch + ": " + target + "." + tooLong);
}

// Opens what the import reads and writes, and names to the engine the tables it will write. All of
// this has to precede the transaction, which covers only tables already open at its first write.
void TFormIMPORT::OpenTables(const String& target) {
  OpenEncrypted(wwTableEmpBank);
  // TRNNO is set to Exclusive in the layout, so this open fails while another user has the table,
  // and the import stops before it changes anything.
  for (TDataSet* table : {static_cast<TDataSet*>(AdsTablePayBank), static_cast<TDataSet*>(AdsTableTrnNo),
                          static_cast<TDataSet*>(AdsTableCode)})
    OpenPlain(table);
  // The mappings are fetched again for the target as it stands now, which may differ from the one
  // Setup was last pressed for.
  wwTableTEMPLATE->Close();
  wwTableTEMPLATE->ParamByName("TEMPLATE")->SetAsString(target);
  wwTableTEMPLATE->Open();
  // Setup leaves the target open, and a table takes its name only while closed.
  if (AdsTable1->Active()) AdsTable1->Close();
  AdsTable1->SetTableName(target);
  AdsTable1->SetIndexFieldNames(TargetOrder(target));
  OpenEncryptedWhenMarked(AdsTable1);
  // Opening another target changes the field list, so the grid's combo is filled again; this must
  // follow the open above.
  LoadFieldItems(*this);
  OpenEncryptedWhenMarked(AdsTableEmploymt);
  OpenEncryptedWhenMarked(AdsTableEmpMisc);
  OpenEncrypted(wwTableEmp);
  // A newcomer's calendar is written in the import's transaction, which holds only the tables open
  // at its first write, and of many, those it is told it writes first.
  if (target == "EMPLOYEE")
    for (TAdsTable* table : {AdsTablePayGroupSetup, AdsTablePayGroupPeriods, AdsTableEmpSetup, AdsTableCalendar}) {
      // The cursor handle belongs to an open table, so opening comes before the call that names
      // the table to the engine.
      if (!table->Active()) table->Open();
      EngineWillWriteInTransaction(table->GetCursorHandle());
    }
  // A leave's days go to LEAV_TRX, written in the same transaction after each row.
  if (target == "EMPLEAVE" && !AdsTableLeave->Active()) AdsTableLeave->Open();
  // AdsTableLeave may be closed, as it is opened above just for EMPLEAVE, so tables that are not
  // active are passed over.
  for (TAdsTable* table : {AdsTable1, AdsTableEmploymt, AdsTableEmpMisc, AdsTableLeave, wwTableEmp, wwTableEmpBank,
                           AdsTablePayBank, AdsTableTrnNo})
    if (table->Active()) EngineWillWriteInTransaction(table->GetCursorHandle());
}

// The workbook opens before anything changes: one that cannot be read ends the import here.
void TFormIMPORT::OpenWorkbook() {
  // A failed import leaves the server connected, so the next try uses that connection; a completed
  // one disconnects in CloseAfterImport.
  if (!OpExcel1->Connected()) OpExcel1->SetConnected(true);
  OpExcel1->SetVisible(false);
  TOpExcelWorkbook* book = OpExcel1->Workbooks()->GetItem(0);
  // The file name edit may hold the path in double quotes, as is usual for names with spaces. They
  // are removed, because the workbook needs the bare path.
  book->SetFilename(StringReplace(FilenameEdit1->Text(), "\"", "", {rfReplaceAll}));
  // One range object is made and then moved from address to address for each read, also in a later
  // import on this form. Without the check, every import would add another range to the sheet.
  if (!range_) {
    range_ = book->Worksheets()->GetItem(0)->Ranges()->Add();
    range_->SetName("CustomerRange");
  }
}

// The batch text is bound, never pasted into the statement.
void TFormIMPORT::DeleteOldBatch(const String& target) {
  // The target and column names become part of the statement text. That holds because Import calls
  // this only for the three names BatchTarget accepts, and the column is one of the two literals
  // here.
  const String column = target == "MEDICAL" ? "batch" : "category";
  TAdsQuery remove(nullptr);
  remove.SetAdsConnection(DataModule1->AdsConnection1);
  remove.SQL()->SetText("delete from " + target + " where " + column + " = :batch");
  remove.ParamByName("batch")->SetAsString(EditBatch->Text());
  remove.ExecSQL();
  // The rows were deleted through another query, so AdsTable1 reads again; its cursor could
  // otherwise still stand on a row that is gone.
  AdsTable1->Refresh();
}

// Joins column and row, so "B" and 7 read cell B7. This moves the shared range_, and the read
// helpers below do the same, so none of them may rely on the address an earlier call has set.
String TFormIMPORT::CellText(const String& column, Integer row) {
  range_->SetAddress(Trim(column) + IntToStr(row));
  return range_->SimpleText();
}

// Whether any cell from row `first` down to the sheet's end shows a text.
bool TFormIMPORT::TextFromRow(Integer first) {
  // For row 5 the address is A5:XFD1048576, which takes in row 5 itself.
  range_->SetAddress("A" + IntToStr(first) + ":" + kLastCell);
  return !range_->SimpleText().empty();
}

// Looks at a single row, A5:XFD5 for row 5. This separates an empty row, passed over silently,
// from a row that has values but lacks its key.
bool TFormIMPORT::RowHasText(Integer row) {
  range_->SetAddress("A" + IntToStr(row) + ":" + kLastColumn + IntToStr(row));
  return !range_->SimpleText().empty();
}

// The last row showing a text, at or after `first` which does; a search over the rows below,
// each probe reading only the cells in use.
Integer TFormIMPORT::LastRowWithText(Integer first) {
  // A binary search. TextFromRow is true for rows up to the last one with text and false after it,
  // so each probe halves the span, and about 20 probes cover the sheet. With low 2, high 9 and the
  // last text in row 5, it probes 6 (no, high is 5), 4 (yes, low is 4), then 5 (yes), and returns
  // 5.
  Integer low = first, high = kLastRow;
  while (low < high) {
    // Rounded up on purpose: with low 4 and high 5 the middle is 5. Rounded down it would be 4,
    // low would stay at 4, and the loop would not end.
    const Integer middle = low + (high - low + 1) / 2;
    if (TextFromRow(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

namespace {

// Raises before the field is touched when the text is too long. ImportRows catches that, cancels
// the row and logs the message. The conversion in SetAsString may raise too and is handled the
// same way.
void AssignCellText(TField* field, const String& text) {
  const String tooLong = TooLongFor(field, text);
  if (!tooLong.empty()) throw Exception(tooLong);
  field->SetAsString(text);
}

}  // namespace

void TFormIMPORT::ImportRows(const String& target) {
  // The mappings are copied out first, so the row loop needs no walk through the query for each
  // sheet row. The column and field names are trimmed here once.
  std::vector<TMapping> mappings;
  for (wwTableTEMPLATE->First(); !wwTableTEMPLATE->Eof(); wwTableTEMPLATE->Next())
    mappings.push_back({Trim(FieldText(wwTableTEMPLATE, "COLUMN_NO")), Trim(FieldText(wwTableTEMPLATE, "FIELD_CODE")),
                        Trim(FieldText(wwTableTEMPLATE, "MAP_COLUMN_NO")), Trim(FieldText(wwTableTEMPLATE, "MAPCODE"))});
  // Reset before the early return below, so that a target without mappings reports zero and not
  // the figures of an earlier import.
  rowsStored_ = claimCount_ = 0;
  claimTotal_ = 0;
  if (mappings.empty()) return;
  // For the employee targets the key is stored by PositionTargetRow, so the values start at the
  // second mapping. For the others the first mapping is both key and value, and its field is
  // filled in the loop like the rest.
  const size_t firstValue = EmployeeFamily(target) ? 1 : 0;
  std::vector<String> values(mappings.size()), descriptions(mappings.size());
  ProgressBar1->SetPosition(0);

  // Rows go on past an empty key cell while rows below hold something: an empty row is passed
  // over, a row with values but no key is logged.
  Integer lastRow = 0;
  // Row 1 is not read. The loop has no end condition of its own: it stops at the first blank key
  // with no text from there down, or when an error ends the import.
  for (row_ = 2;; ++row_) {
    key_ = CellText(mappings[0].column, row_);
    if (Trim(key_).empty()) {
      // lastRow remembers the search result so that a gap is not searched again row by row. Say
      // row 5 has no key and the last text is in row 8: the search runs once at row 5 and gives 8,
      // and blank keys in rows 6 to 8 skip it. At row 9, 8 is less than 9, nothing is found below,
      // and the loop breaks.
      if (lastRow < row_) {
        if (!TextFromRow(row_)) break;
        lastRow = LastRowWithText(row_);
      }
      if (RowHasText(row_)) Log("Blank key column " + mappings[0].column + " row : " + IntToStr(row_) + " skipped !");
      continue;
    }
    // The number of rows is not known, so the bar cycles from 0 to 100: row 2 gives 1, row 101
    // gives 100, and row 102 starts again at 0.
    ProgressBar1->SetPosition((row_ - 1) % 101);
    // False means the row was logged and no record is open for editing. The call stands outside
    // the try below, so an error raised in it ends the import and is not treated as one bad row.
    if (!PositionTargetRow(target)) continue;
    // A row that fails (a field's conversion, a refused post) is cancelled and logged; the
    // import goes on with the next row.
    try {
      for (size_t i = firstValue; i < mappings.size(); ++i) {
        const TMapping& mapping = mappings[i];
        values[i] = CellText(mapping.column, row_);
        if (!mapping.mapColumn.empty()) {
          descriptions[i] = CellText(mapping.mapColumn, row_);
          // The code and its description are posted to the CODE table here, ahead of the target
          // row that uses the code.
          SaveCodeRow(mapping.mapCode, values[i], descriptions[i]);
        }
        // An empty cell is not assigned. In a record being edited the stored value therefore
        // stays, and in a new one the defaults set by PositionTargetRow remain.
        if (!values[i].empty()) AssignCellText(AdsTable1->FieldByName(mapping.field), values[i]);
      }
      // Comes after the cells are assigned, because the employee number is read from the filled
      // record. On a false result the record has already been cancelled and logged.
      if (target == "MEDICAL" && !KnownClaimant()) continue;
      AdsTable1->Post();
    } catch (const EOleError&) {
      // An error from the spreadsheet server is no fault of the row, so it ends the import. This
      // handler has to stand before the general one, since handlers are tried in order.
      throw;
    } catch (const std::exception& error) {
      // Done before the two checks below, as either may raise and leave this block with the record
      // still open.
      CancelEveryEdit();
      // A table another user's load or import holds would fail every row alike: the import
      // stops whole, rolled back, rather than skip rows that did nothing wrong.
      RaiseIfHeldByAnotherUser(error, target, "imported");
      // A file that cannot be written (a full disk) fails the row for no fault of its own, and
      // SQLite may have taken back the file's transaction with it: the import stops whole.
      RaiseIfStorageFailed(error, "imported");
      Log(String(error.what()) + " row : " + IntToStr(row_) + " value " + key_);
      continue;
    }
    // Reached only after a successful post, so refused rows are not counted. The follow-up work is
    // outside the try: if it fails, the whole import is rolled back, and no row is kept without
    // the records that belong to it.
    ++rowsStored_;
    AfterTargetPost(target);
  }

  // The mapping rows keep the texts of the last row imported.
  size_t i = 0;
  // The query is walked in the order in which the mappings were copied, so i pairs each mapping
  // row with its texts. The bound on i keeps the index inside the vectors.
  for (wwTableTEMPLATE->First(); !wwTableTEMPLATE->Eof() && i < mappings.size(); wwTableTEMPLATE->Next(), ++i) {
    wwTableTEMPLATE->Edit();
    PutField(wwTableTEMPLATE, "VALUE", i == 0 ? key_ : values[i]);
    PutField(wwTableTEMPLATE, "MAPDESC", descriptions[i]);
    wwTableTEMPLATE->Post();
  }
}

// A claim is filed only for an employee the company has; another is cancelled and logged.
bool TFormIMPORT::KnownClaimant() {
  // The number is taken into a local before the record is cancelled, because the log line still
  // needs it afterwards.
  const String employee = Trim(FieldText(AdsTable1, "EMPCODE"));
  // wwTableEmp is ordered by EMP_NO, so the single value is looked up there. A blank number is
  // refused without a search.
  if (!employee.empty() && wwTableEmp->FindKey({Variant(employee)})) return true;
  AdsTable1->Cancel();
  Log("Unable to locate Employee : " + employee + " skipped ! (row " + IntToStr(row_) + ")");
  return false;
}

// AdsTable1 still stands on the row just posted, and the branches build on that. A target not
// named here needs nothing beyond its own row.
void TFormIMPORT::AfterTargetPost(const String& target) {
  if (target == "EMPLOYEE") {
    EmployeeCalendarAndCompanions();
    AddBankAccount();
  }
  if (target == "EMPLEAVE") PostLeaveDays(row_);
  if (target == "EMP_PROS") NoneCodesOfCareerEmployee();
  if (target == "EDUCATE") CountEducationRow();
  if (target == "MEDICAL") {
    ++claimCount_;
    // Adds up the amount as the posted record holds it, not the text of the cell, so the total
    // agrees with the table.
    claimTotal_ += AdsTable1->FieldByName("CLAIM_AMOUNT")->AsFloat();
  }
}

// Leaves AdsTable1 in edit or insert state and returns true, or logs the reason and returns false
// with nothing open. ImportRows relies on this: after true it assigns fields and posts, after
// false it goes to the next row.
bool TFormIMPORT::PositionTargetRow(const String& target) {
  const String batch = EditBatch->Text();
  if (target == "PSMAPCODE" || target == "CODE") {
    // Cut to the field, the key would name (and overwrite) another code.
    const String tooLong = TooLongFor(AdsTable1->FieldByName(target == "CODE" ? "CODE" : "PSCODE"), key_);
    if (!tooLong.empty()) {
      Log(tooLong + " row : " + IntToStr(row_) + " value " + key_);
      return false;
    }
    // The category's earlier rows have already been deleted, so a match here is a row written
    // during this import, such as a key the sheet repeats. Editing it lets the later row win and
    // avoids a second row with the same code.
    if (AdsTable1->FindKey({Variant(batch), Variant(key_)})) {
      AdsTable1->Edit();
    } else {
      AdsTable1->Append();
      PutField(AdsTable1, "CATEGORY", batch);
      PutField(AdsTable1, target == "CODE" ? "CODE" : "PSCODE", key_);
    }
    return true;
  }
  if (EmployeeFamily(target)) {
    // The key is no value column: cut to the field, it would name another employee.
    const String tooLong = TooLongFor(AdsTable1->FieldByName("EMP_NO"), key_);
    if (!tooLong.empty()) {
      Log(tooLong + " row : " + IntToStr(row_) + " value " + key_);
      return false;
    }
    // With 0 the row is appended without a search. With 1 an existing employee is edited and an
    // unknown one is logged and skipped. With any other index an existing employee is edited and
    // an unknown one is added.
    const Integer mode = wwDBComboBox1->ItemIndex();
    if (mode == 0) {
      AdsTable1->Append();
      PutField(AdsTable1, "EMP_NO", key_);
    } else if (AdsTable1->FindKey({Variant(key_)})) {
      AdsTable1->Edit();
    } else if (mode == 1) {
      Log("Unable to locate Employee : " + key_ + " skipped ! (row " + IntToStr(row_) + ")");
      return false;
    } else {
      AdsTable1->Append();
      PutField(AdsTable1, "EMP_NO", key_);
    }
    return true;
  }
  if (target == "ALLOWNCE") {
    // FindNearest stops at the first row at or after the key, so landing on a row proves nothing
    // by itself. With codes B01 and B07 stored, the key B05 lands on B07; the comparison then
    // fails and a new row is appended.
    AdsTable1->FindNearest({Variant(key_)});
    if (!AdsTable1->Eof() && Trim(FieldText(AdsTable1, "ALLOW_CODE")) == Trim(key_)) {
      AdsTable1->Edit();
    } else {
      AdsTable1->Append();
      // Starting values for a new allowance. They are set before ImportRows assigns the cells, so
      // a mapped column with a text replaces them.
      for (const char* flag : {"IS_VOL", "IS_SOCSO", "IS_OT", "IS_NSP", "IS_NPL", "IS_GRP"}) PutField(AdsTable1, flag, "F");
      PutField(AdsTable1, "YEAR", IntToStr(DataModule1->Session.PayYear));
    }
    return true;
  }
  // The remaining targets, MEDICAL and EMP_PROS among them, get a new record for each sheet row
  // without looking for an existing one.
  AdsTable1->Append();
  return true;
}

// Runs after the rows are stored, so a NONE row that DeleteOldBatch removed with its category, MED
// for example, is put back before the commit.
void TFormIMPORT::SaveNoneCodes() {
  for (const char* category : kNoneCategories) SaveCodeRow(category, "NONE", "NONE");
}

// Adds the code or, if the category already has it, changes just its description. When a sheet
// gives one code several descriptions, the last one read stays.
void TFormIMPORT::SaveCodeRow(const String& Category, const String& Code, const String& Description) {
  if (AdsTableCode->FindKey({Variant(Category), Variant(Code)})) {
    AdsTableCode->Edit();
  } else {
    AdsTableCode->Append();
    PutField(AdsTableCode, "CATEGORY", Category);
    PutField(AdsTableCode, "CODE", Code);
  }
  PutField(AdsTableCode, "DESC", Description);
  AdsTableCode->Post();
}

// Reached only when an import has been committed. It lets go of the server and the tables opened
// for the target, then closes the form; after a failure the form stays open for another try.
void TFormIMPORT::CloseAfterImport() {
  OpExcel1->SetConnected(false);
  AdsTable1->Close();
  AdsTableSetCode->Close();
  wwTableTEMPLATE->Close();
  Close();
}

// The control classes used in the two layouts are registered first, because a streamed layout
// names its components by class. Each layout is stored under the class name of its form.
void RegisterFormIMPORT() {
  RegisterClassesOf<TGroupBox, TLabel, TEdit, TMemo, TComboBox, TButton, TBitBtn, TPanel, TProgressBar, TFilenameEdit,
                    TwwDBComboBox, TwwDBLookupCombo, TwwDBGrid, TwwDataSource, TwwLookupDialog, TAdsTable, TAdsQuery,
                    TOpExcel, TFormIMPORT, TFormInit>();
  RegisterResourceText("TFormIMPORT", kFormImportLayout);
  RegisterResourceText("TFormInit", kFormInitLayout);
}

// Takes back the layouts and the two form classes in reverse order. The general control classes
// remain registered.
void UnregisterFormIMPORT() {
  UnregisterResourceText("TFormInit");
  UnregisterResourceText("TFormIMPORT");
  UnRegisterClass(TFormInit::StaticClass());
  UnRegisterClass(TFormIMPORT::StaticClass());
}

// The log form is made first, since Import and Log reach it through the global without testing for
// null. Neither form has an owner; the import form's destructor frees the log form.
TFormIMPORT* NewFormIMPORT() {
  FormInit = NewForm<TFormInit>(nullptr);
  return NewForm<TFormIMPORT>(nullptr);
}
