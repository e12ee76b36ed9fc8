// Apart from the unity batches: the spreadsheet component's headers name the server's
// application class, which the window layer's application object hides here.
#include "app/workbooks/FormGLexcel2.h"

#include <exception>

#include "app/base/ProgramRegistrations.h"
#include "office/DataSetModel.h"
#include "office/Excel.h"
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollPasswords.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Paths.h"

TFormGLexcel2* FormGLexcel2 = nullptr;

namespace {

const char* const kFormGLexcel2Layout = R"(object FormGLexcel2: TFormGLexcel2
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Export Program'
  ClientHeight = 121
  ClientWidth = 408
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 24
    Width = 42
    Height = 13
    Caption = 'Filename'
  end
  object Edit1: TEdit
    Left = 72
    Top = 20
    Width = 313
    Height = 21
    TabOrder = 0
    Text = 'C:\KOVARSOFT\GLREPORT.XLS'
  end
  object Panel1: TPanel
    Left = 0
    Top = 80
    Width = 408
    Height = 41
    Align = alBottom
    TabOrder = 1
    object Button1: TButton
      Left = 104
      Top = 8
      Width = 97
      Height = 25
      Caption = 'Generate File'
      TabOrder = 0
      OnClick = Button1Click
    end
    object BitBtn1: TBitBtn
      Left = 216
      Top = 8
      Width = 89
      Height = 25
      TabOrder = 1
      Kind = bkClose
    end
  end
  object OpExcel: TOpExcel
    Workbooks = <
      item
        Worksheets = <
          item
            Name = 'Sheet1'
            Ranges = <
              item
                Address = 'A1'
              end>
          end
          item
            Name = 'Sheet2'
            Ranges = <
              item
                Address = 'A1'
              end>
          end
          item
            Name = 'Sheet3'
            Ranges = <
              item
                Address = 'A1'
              end>
          end
          item
            Name = 'Sheet4'
            Ranges = <
              item
                Address = 'A1'
              end>
          end>
      end>
  end
  object AdsQueryGL: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    SQL.Strings = (
      'SELECT GLCOST.* FROM GLCOST, GLCODE'
      'WHERE GLCODE.GLCODE = GLCOST.GLCODE'
      'ORDER BY GLCODE.SEQ, GLCOST.GLCODE')
  end
  object AdsTableOUTGL: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CODE;FIELDTYPE'
    TableName = 'OUTGL_D.ADT'
  end
  object AdsTableGLcode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'GLCODE'
    TableName = 'GLCODE.ADT'
  end
  object AdsTableCode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'CATEGORY;CODE'
    TableName = 'CODE.ADT'
  end
  object AdsQueryALLW: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    BeforeOpen = AdsQueryALLWBeforeOpen
  end
  object AdsQueryBank: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    BeforeOpen = AdsQueryBankBeforeOpen
  end
  object AdsQueryAW: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    BeforeOpen = AdsQueryAWBeforeOpen
  end
  object QryCostCtrCost: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    BeforeOpen = QryCostCtrCostBeforeOpen
  end
  object AdsTableEmp: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
  end
  object AdsTable1: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'USERID;DEPT_CODE;COL_DESC1;COL_DESC2'
    TableName = 'P_HIST5.ADT'
  end
  object AdsQueryCostCtr: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    SQL.Strings = (
      'SELECT COST_CENTRE FROM GLCOST'
      'GROUP BY COST_CENTRE'
      'ORDER BY COST_CENTRE')
  end
  object OpDataSetModel1: TOpDataSetModel
  end
  object AdsQueryCLS: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    SQL.Strings = (
      'SELECT CODE, "DESC", MAPFIELD FROM CODE'
      'WHERE CATEGORY='#39'MAP'#39
      'ORDER BY CODE')
  end
  object AdsQueryBONUSKM: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
  end
  object wwTableGLcode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexFieldNames = 'GLCODE'
    TableName = 'GLCODE.ADT'
  end
  object AdsTableCtrSetup: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexName = 'PRIMARY'
    TableName = 'CTRSETUP.adt'
  end
end
)";

}  // namespace

TFormGLexcel2::TFormGLexcel2(TComponent* AOwner) : TForm(AOwner) {}

TFormGLexcel2::~TFormGLexcel2() {
  if (FormGLexcel2 == this) FormGLexcel2 = nullptr;
}

void TFormGLexcel2::Publish(TPublisher<TFormGLexcel2>& p) {
  p.Field("Label1", &TFormGLexcel2::Label1);
  p.Field("Edit1", &TFormGLexcel2::Edit1);
  p.Field("Panel1", &TFormGLexcel2::Panel1);
  p.Field("Button1", &TFormGLexcel2::Button1);
  p.Field("BitBtn1", &TFormGLexcel2::BitBtn1);
  p.Field("OpExcel", &TFormGLexcel2::OpExcel);
  p.Field("AdsQueryGL", &TFormGLexcel2::AdsQueryGL);
  p.Field("AdsTableOUTGL", &TFormGLexcel2::AdsTableOUTGL);
  p.Field("AdsTableGLcode", &TFormGLexcel2::AdsTableGLcode);
  p.Field("AdsTableCode", &TFormGLexcel2::AdsTableCode);
  p.Field("AdsQueryALLW", &TFormGLexcel2::AdsQueryALLW);
  p.Field("AdsQueryBank", &TFormGLexcel2::AdsQueryBank);
  p.Field("AdsQueryAW", &TFormGLexcel2::AdsQueryAW);
  p.Field("QryCostCtrCost", &TFormGLexcel2::QryCostCtrCost);
  p.Field("AdsTableEmp", &TFormGLexcel2::AdsTableEmp);
  p.Field("AdsTable1", &TFormGLexcel2::AdsTable1);
  p.Field("AdsQueryCostCtr", &TFormGLexcel2::AdsQueryCostCtr);
  p.Field("OpDataSetModel1", &TFormGLexcel2::OpDataSetModel1);
  p.Field("AdsQueryCLS", &TFormGLexcel2::AdsQueryCLS);
  p.Field("AdsQueryBONUSKM", &TFormGLexcel2::AdsQueryBONUSKM);
  p.Field("wwTableGLcode", &TFormGLexcel2::wwTableGLcode);
  p.Field("AdsTableCtrSetup", &TFormGLexcel2::AdsTableCtrSetup);
  p.Method("Button1Click", &TFormGLexcel2::Button1Click);
  p.Method("AdsQueryALLWBeforeOpen", &TFormGLexcel2::AdsQueryALLWBeforeOpen);
  p.Method("AdsQueryBankBeforeOpen", &TFormGLexcel2::AdsQueryBankBeforeOpen);
  p.Method("AdsQueryAWBeforeOpen", &TFormGLexcel2::AdsQueryAWBeforeOpen);
  p.Method("QryCostCtrCostBeforeOpen", &TFormGLexcel2::QryCostCtrCostBeforeOpen);
}

void TFormGLexcel2::Button1Click(TObject*) {
  try {
    switch (LayoutCodeTraits(Run().LayoutCode).ExcelOutput) {
      case TExcelOutput::HeadCountFile: WriteHeadCountFile(); break;
      case TExcelOutput::SalarySummary: BuildSalarySummary(); break;
      case TExcelOutput::PayrollSummary: BuildPayrollSummaryWorkbook(); break;
      case TExcelOutput::TemplateJournal: BuildTemplateJournal(); break;
      case TExcelOutput::CellLayoutJournal: BuildCellLayoutJournal(); break;
      case TExcelOutput::LayoutJournal: BuildLayoutJournal(); break;
    }
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

const TJournalRun& TFormGLexcel2::Run() const {
  static const TJournalRun none;
  return JournalRun ? *JournalRun : none;
}

void TFormGLexcel2::SetPasswords(TDataSet* DataSet, std::initializer_list<const char*> Tables) {
  if (DataModule1->AdsConnection1->IsDictionaryConnection()) return;
  auto* query = static_cast<TAdsQuery*>(DataSet);
  for (const char* table : Tables) query->SetTablePassword(table, kPayrollTablePassword);
  // The pay rows are kept to the employees the run's user serves.
  query->SetTablePassword("EMPSERV", kPayrollTablePassword);
}

void TFormGLexcel2::AdsQueryALLWBeforeOpen(TDataSet* DataSet) { SetPasswords(DataSet, {"EMPLOYEE", "P_DTRXAW"}); }
void TFormGLexcel2::AdsQueryBankBeforeOpen(TDataSet* DataSet) { SetPasswords(DataSet, {"EMPLOYEE", "P_HTRX"}); }
void TFormGLexcel2::AdsQueryAWBeforeOpen(TDataSet* DataSet) { SetPasswords(DataSet, {"EMPLOYEE", "P_DTRXAW"}); }
void TFormGLexcel2::QryCostCtrCostBeforeOpen(TDataSet* DataSet) { SetPasswords(DataSet, {"P_HTRX", "EMPLOYEE"}); }

bool TFormGLexcel2::ExcelConnected() const { return OpExcel->Connected(); }

void RegisterFormGLexcel2() {
  RegisterOfficeClasses();
  RegisterClassesOf<TLabel, TEdit, TPanel, TButton, TBitBtn, TAdsQuery, TAdsTable, TFormGLexcel2>();
  RegisterResourceText("TFormGLexcel2", kFormGLexcel2Layout);
}

void UnregisterFormGLexcel2() {
  UnregisterResourceText("TFormGLexcel2");
  UnRegisterClass(TFormGLexcel2::StaticClass());
}

TFormGLexcel2* NewFormGLexcel2() {
  TFormGLexcel2* form = NewForm<TFormGLexcel2>(nullptr);
  // The program's own folder always exists, unlike a drive the map may not name.
  form->Edit1->SetText(ProgramFolder() + "GLREPORT.XLS");
  return form;
}
