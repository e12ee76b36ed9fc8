/*
 * Builds the data module of a posting run from an embedded layout text, opens the datasets the run
 * starts with, and closes datasets again when the module goes. RegisterDataGL1 has to run first,
 * so that the layout and the classes it names can be found. NewDataGL1 then stores the run, and
 * AfterConstruction leads to DataGL1Create, which opens the tables, hands out table passwords and
 * chooses the GLCOST statement from the run's company code. Component and handler names link the
 * layout to Publish, so each must be spelled the same in both places.
 */
#include "app/posting/DataGL1.h"

#include <memory>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/ProgramRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

TDataGL1* DataGL1 = nullptr;

namespace {

// The index orders below are relied on by the posting code. GLCOST is sorted by side, cost centre,
// account and EMPCODE, the default key FindGLCostRow searches by, and RequestLive asks for an
// updatable result because the run writes through this query. wwTableGLdetail follows the current
// GL line: its index starts with the two master fields, which leaves ALLOW_DED_CODE to order the
// items within one line. AdsTable1 reads the same GLBODY by item first, and AdsTableGLHeader2 is a
// second cursor on GLHEADER that moves independently of wwTableGLheader.
const char* const kDataGL1Layout = R"(object DataGL1: TDataGL1
  OldCreateOrder = False
  OnCreate = DataGL1Create
  OnDestroy = DataGL1Destroy
  Left = 200
  Top = 120
  Height = 480
  Width = 640
  object wwTableGLCOST: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE'
    RequestLive = True
  end
  object wwTableCode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'CATEGORY;CODE'
    TableName = 'CODE.ADT'
  end
  object wwQueryHTRX: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
  end
  object wwTableGLline: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'DEBIT_CREDIT;LINE'
    TableName = 'GLLINE.ADT'
  end
  object wwDataSourceGLline: TDataSource
    DataSet = wwTableGLline
  end
  object wwTableGLcode: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'GLCODE'
    TableName = 'GLCODE.ADT'
  end
  object wwTableCostTable: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMPCODE;PERIOD;COST_CENTRE'
    TableName = 'COSTCTR.ADT'
  end
  object wwTableGLheader: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'DEBIT_CREDIT;CATEGORY;LINE'
    TableName = 'GLHEADER.ADT'
  end
  object wwTableGLdetail: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'DEBIT_CREDIT;LINE;ALLOW_DED_CODE'
    MasterFields = 'DEBIT_CREDIT;LINE'
    MasterSource = wwDataSourceGLline
    TableName = 'GLBODY.ADT'
  end
  object wwTableCSTTable: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMPCODE;PERIOD;CITY;PRODUCT;SEGMENT;PROJECT'
    TableName = 'DAYCOST.ADT'
  end
  object wwQueryHTRXAW: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
  end
  object wwTableEmp: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_NO'
    TableName = 'EMPLOYEE.ADT'
  end
  object wwTableRep: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    TableName = 'GLREPORT.ADT'
  end
  object TableEmpBnk: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_CODE;BANK_ID;BANK_AC_NO'
    TableName = 'EMP_BNK.ADT'
  end
  object TableEmpTrxHdr: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
  end
  object AdsTable1: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'ALLOW_DED_CODE;DEBIT_CREDIT'
    TableName = 'GLBODY.ADT'
  end
  object AdsTableAllw: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'ALLOW_CODE;YEAR'
    TableName = 'ALLOWNCE.ADT'
  end
  object AdsQueryMedical: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
  end
  object AdsTableGLTYPE: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    TableName = 'GLTYPE.adt'
  end
  object AdsQuerySDFGL: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
  end
  object AdsTableGLFile: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'ALLOW_DED_CODE'
    TableName = 'GLFILE.adt'
  end
  object AdsTableSuppGL: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    SQL.Strings = (
      'SELECT * FROM GLSUPP'
      'ORDER BY '
      'COST_CENTRE,STD_GL')
  end
  object AdsTableGLHeader2: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'DEBIT_CREDIT;CATEGORY;LINE'
    TableName = 'GLHEADER.ADT'
  end
  object AdsTableEmpMisc: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'EMP_NO'
    TableName = 'EMPMISC.ADT'
  end
  object wwQueryBonusTable: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    TableName = 'GLBONUCPFER.adt'
  end
  object AdsTableCPF: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'YEAR;CPF_CAT;CPF_AGE_TYPE'
    TableName = 'CPF.ADT'
  end
  object AdsQueryCPF: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'PERIOD;CYCLE;EMPCODE'
    BeforeOpen = AdsQueryCPFBeforeOpen
  end
  object AdsQueryBONUSKM: TAdsQuery
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    SQL.Strings = (
      'SELECT * FROM GLBODY'
      'ORDER BY ALLOW_DED_CODE,DEBIT_CREDIT')
  end
  object ADS_INVOICE_TYPE_NEW: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    AdsTableOptions.AdsRightsCheck = False
    IndexFieldNames = 'INVOICE_TYPE_NEW_ID'
    TableName = 'INVOICE_TYPE_NEW'
  end
  object AdsTableCtrSetup: TAdsTable
    DatabaseName = 'DataModule1.AdsConnection1'
    IndexName = 'PRIMARY'
    TableName = 'CTRSETUP.adt'
  end
end
)";

// The test lets a table stand in more than one opening list: AdsTable1 is opened by the first loop
// of DataGL1Create and passed over by the last.
void OpenWhenClosed(TAdsTable* table) {
  if (!table->Active()) table->Open();
}

// The encrypted tables a statement reads get the payroll's table password.
void GiveTablePasswords(TAdsQuery* query, std::initializer_list<const char*> tables) {
  query->EnableEncryption(kPayrollTablePassword);
  // One password serves every listed table. The list has to follow the SQL: a statement that comes
  // to read a further encrypted table needs that table's name added where this is called.
  for (const char* table : tables) query->SetTablePassword(table, kPayrollTablePassword);
}

}  // namespace

// Only stores the run; the datasets are opened later, by DataGL1Create. run_ is a const copy, so
// changes the caller makes to its own options afterwards do not reach the posting.
TDataGL1::TDataGL1(TComponent* AOwner, const TJournalRun& run) : TDataModule(AOwner), run_(run) {}

TDataGL1::~TDataGL1() {
  // The global is cleared only while it still points here. If a second module has been assigned to
  // DataGL1 before the first is freed, the pointer to the second survives.
  if (DataGL1 == this) DataGL1 = nullptr;
}

void TDataGL1::Publish(TPublisher<TDataGL1>& p) {
  // Each string is a component name of the layout, paired with the member that receives the
  // component. A new dataset needs an object in the layout, a member in the class and a line here.
  p.Field("wwTableGLCOST", &TDataGL1::wwTableGLCOST);
  p.Field("wwTableCode", &TDataGL1::wwTableCode);
  p.Field("wwQueryHTRX", &TDataGL1::wwQueryHTRX);
  p.Field("wwTableGLline", &TDataGL1::wwTableGLline);
  p.Field("wwTableGLcode", &TDataGL1::wwTableGLcode);
  p.Field("wwTableCostTable", &TDataGL1::wwTableCostTable);
  p.Field("wwTableGLheader", &TDataGL1::wwTableGLheader);
  p.Field("wwTableGLdetail", &TDataGL1::wwTableGLdetail);
  p.Field("wwTableCSTTable", &TDataGL1::wwTableCSTTable);
  p.Field("wwQueryHTRXAW", &TDataGL1::wwQueryHTRXAW);
  p.Field("wwTableEmp", &TDataGL1::wwTableEmp);
  p.Field("wwTableRep", &TDataGL1::wwTableRep);
  p.Field("TableEmpBnk", &TDataGL1::TableEmpBnk);
  p.Field("TableEmpTrxHdr", &TDataGL1::TableEmpTrxHdr);
  p.Field("AdsTable1", &TDataGL1::AdsTable1);
  p.Field("AdsTableAllw", &TDataGL1::AdsTableAllw);
  p.Field("AdsQueryMedical", &TDataGL1::AdsQueryMedical);
  p.Field("AdsTableGLTYPE", &TDataGL1::AdsTableGLTYPE);
  p.Field("AdsQuerySDFGL", &TDataGL1::AdsQuerySDFGL);
  p.Field("AdsTableGLFile", &TDataGL1::AdsTableGLFile);
  p.Field("AdsTableSuppGL", &TDataGL1::AdsTableSuppGL);
  p.Field("AdsTableGLHeader2", &TDataGL1::AdsTableGLHeader2);
  p.Field("AdsTableEmpMisc", &TDataGL1::AdsTableEmpMisc);
  p.Field("wwQueryBonusTable", &TDataGL1::wwQueryBonusTable);
  p.Field("AdsTableCPF", &TDataGL1::AdsTableCPF);
  p.Field("AdsQueryCPF", &TDataGL1::AdsQueryCPF);
  p.Field("AdsQueryBONUSKM", &TDataGL1::AdsQueryBONUSKM);
  p.Field("ADS_INVOICE_TYPE_NEW", &TDataGL1::ADS_INVOICE_TYPE_NEW);
  p.Field("AdsTableCtrSetup", &TDataGL1::AdsTableCtrSetup);
  p.Field("wwDataSourceGLline", &TDataGL1::wwDataSourceGLline);
  // These are the handlers the layout names under OnCreate, OnDestroy and BeforeOpen; they are
  // bound by this text, not by a call in the code.
  p.Method("DataGL1Create", &TDataGL1::DataGL1Create);
  p.Method("DataGL1Destroy", &TDataGL1::DataGL1Destroy);
  p.Method("AdsQueryCPFBeforeOpen", &TDataGL1::AdsQueryCPFBeforeOpen);
}

// What fails here passes on to the caller: a run on half-opened datasets would post wrong rows.
void TDataGL1::DataGL1Create(TObject*) {
  RowCount = 0;
  for (TAdsTable* table : {AdsTableGLHeader2, AdsTableAllw, AdsTable1, TableEmpBnk, AdsTableEmpMisc, wwTableEmp})
    OpenWhenClosed(table);
  // A data dictionary keeps the passwords of its own encrypted tables. On a connection without one
  // the program has to supply them for each statement and table.
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) {
    GiveTablePasswords(AdsQueryMedical, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_HTRX.ADT"});
    // These three tables are already open at this point, from the loop above; the queries around
    // them get their passwords before they are opened.
    for (TAdsTable* table : {AdsTableEmpMisc, wwTableEmp, TableEmpBnk}) EnableTableEncryption(table, kPayrollTablePassword);
    GiveTablePasswords(wwQueryHTRXAW, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_DTRXAW.ADT"});
    GiveTablePasswords(wwQueryHTRX, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_HTRX.ADT"});
    // The nett pay statement also reads the bank accounts, so EMP_BNK.ADT joins the three tables
    // that the pay header query lists.
    GiveTablePasswords(TableEmpTrxHdr, {"EMPLOYEE.ADT", "EMPSERV.ADT", "P_HTRX.ADT", "EMP_BNK.ADT"});
  }
  for (TAdsTable* table : {wwTableGLheader, wwTableGLdetail, wwTableGLcode}) OpenWhenClosed(table);

  // The query is closed before its text is replaced, and the text is cleared first because Add
  // appends: a leftover line would become part of the new statement.
  wwTableGLCOST->Close();
  wwTableGLCOST->SQL()->Clear();
  // Where users share GLCOST the cursor is limited to the run user's rows: if the table holds 10
  // rows and 3 carry this user code, the module sees 3. Rows written by the run must therefore
  // carry the same code, or later reads through this cursor would miss them.
  if (CompanyCodeTraits(run_.CompanyCode).GLCostByUser) {
    wwTableGLCOST->SQL()->Add("SELECT * FROM GLCOST WHERE USERID=:USERID");
    // The parameter exists only once the SQL text naming it has been added, so the binding follows
    // Add. The user code is the run's own, not that of the data module's session.
    wwTableGLCOST->ParamByName("userid")->SetAsString(run_.Session.UserCode);
  } else {
    wwTableGLCOST->SQL()->Add("SELECT * FROM GLCOST ");
  }
  wwTableGLCOST->Open();

  for (TAdsTable* table : {wwTableCostTable, wwTableGLline, wwTableCode, AdsTable1, AdsTableGLTYPE}) OpenWhenClosed(table);
  // Left closed here. Its table password is given by the BeforeOpen handler whenever it is opened.
  AdsQueryCPF->Close();
  // Starts at zero, the value that also stands for an employee without a matching CPF band.
  CPFRateDifference = Currency();
  OpenWhenClosed(AdsTableCPF);
}

void TDataGL1::DataGL1Destroy(TObject*) {
  AdsTableAllw->Close();
  AdsTable1->Close();
  for (TAdsQuery* query : {wwQueryHTRXAW, wwQueryHTRX, TableEmpTrxHdr}) {
    // The cursor is closed before the prepared statement behind it is released.
    query->Close();
    query->UnPrepare();
  }
  // The element type is spelled out because the list mixes TAdsTable and TAdsQuery pointers, from
  // which no common type can be deduced; the list in the loop above holds queries only.
  for (TAdsDataSet* dataSet : std::initializer_list<TAdsDataSet*>{
           wwTableEmp, TableEmpBnk, wwTableGLheader, wwTableGLdetail, wwTableGLcode, wwTableGLCOST, wwTableCostTable,
           wwTableGLline, wwTableCode, wwTableRep, wwTableCSTTable, AdsTableGLTYPE})
    dataSet->Close();
  CloseProgress();
}

void TDataGL1::AdsQueryCPFBeforeOpen(TDataSet*) {
  // Done at each opening, so the password is in place however late the statement's text is set.
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) AdsQueryCPF->SetTablePassword("p_htrx", kPayrollTablePassword);
}

void RegisterDataGL1() {
  // The layout names its objects by class, so the component classes are registered together with
  // the module's own.
  RegisterClassesOf<TAdsQuery, TAdsTable, TDataSource, TDataGL1>();
  // The key is the module's class name and must match the one UnregisterDataGL1 removes.
  RegisterResourceText("TDataGL1", kDataGL1Layout);
}

void UnregisterDataGL1() {
  UnregisterResourceText("TDataGL1");
  // Only the module's own class is withdrawn; the three component classes stay registered.
  UnRegisterClass(TDataGL1::StaticClass());
}

TDataGL1* NewDataGL1(const TJournalRun& run) {
  // The run is the module's before its creation handler reads it.
  auto module = std::make_unique<TDataGL1>(nullptr, run);
  // Runs while the unique_ptr still owns the module, so an exception from opening a dataset frees
  // the module on its way to the caller.
  module->AfterConstruction();
  // From here the caller owns the module and must delete it, as it has no owner component. The
  // global DataGL1 is not assigned in this function.
  return module.release();
}
