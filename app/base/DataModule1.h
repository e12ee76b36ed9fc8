// TDataModule1: the shared state of one payroll run. It holds the one database connection
// that every payroll table and query uses (by the database name "DataModule1.AdsConnection1"),
// the company-parameter table, the engine's client settings, the values of the payroll
// settings file and the module's copy of the session.
#pragma once

#include "app/base/PayrollSession.h"
#include "platform/gui/DataModule.h"

class TAdsConnection;
class TAdsSettings;
class TAdsTable;

class TDataModule1 : public TDataModule {
  KOVAR_CLASS(TDataModule1, TDataModule)

  explicit TDataModule1(TComponent* AOwner);
  ~TDataModule1() override;

  // Components of the layout (owned by the module).
  TAdsConnection* AdsConnection1 = nullptr;
  TAdsTable* AdsTablePara = nullptr;
  TAdsSettings* AdsSettings2 = nullptr;

  String GLTypeText;   // cost source of the postings: "EMP", "OCCP", "GLTYPE", "CLASS", "JOBGRADE"
  String YearText;     // the year chosen on the start-up form
  String CompanyCode;  // selects the GL parameters and the company's own posting rules
  bool JobGradeFlag = false;
  bool ClassFlag = false;
  bool GLTypeFlag = false;
  TPayrollSession Session;

  // Writes the session defaults into Session and opens the company parameters of 2003 (a
  // missing row is no error). Needs the connection made.
  void LoadSessionDefaults();
  // Opens "PAYPARA1.ADT"; on a connection to free tables it gives the table password through
  // the database layer, which reads again the rows the cursor could not read before.
  void OpenParameterTable();

  void DataModuleCreate(TObject* Sender);
  void DataModuleDestroy(TObject* Sender);

  // Finds the layout's components, which the layout has given their settings.

  static void Publish(TPublisher<TDataModule1>& p);
};

// The module of the run in progress; null between runs.
extern TDataModule1* DataModule1;


// Creates the module from its layout (reading the settings file) without owner.
TDataModule1* NewDataModule1();
