/*
 * Builds the data module of a payroll run from a text layout and prepares it for the database.
 * RegisterDataModule1 must come first, because the layout and its component classes are found by
 * name. The layout's OnCreate runs DataModuleCreate, which sets the engine login and copies the
 * payroll settings. Once the connection is made, LoadSessionDefaults fills Session and opens the
 * parameter table.
 */
#include "app/base/DataModule1.h"

#include <cstdint>
#include <memory>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/AdsTable.h"
#include "app/base/DatabaseUi.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollSettings.h"
#include "app/base/ProgramRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/runtime/Variant.h"

// TCompanyTables takes its connection through this pointer, so it must be set before a table or
// query is made.
TDataModule1* DataModule1 = nullptr;

namespace {

// The engine login of the payroll.
constexpr const char* kConnectionUser = "KOVARPAY8";
constexpr const char* kConnectionPassword = "BRIGANTINES";
constexpr const char* kDefaultsYear = "2003";

// The connection path is replaced at run time by the start-up form's folder.
const char* const kLayout = R"(object DataModule1: TDataModule1
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  OnDestroy = DataModuleDestroy
  Left = 192
  Top = 107
  Height = 150
  Width = 215
  object AdsConnection1: TAdsConnection
    AdsServerTypes = [stADS_REMOTE, stADS_LOCAL]
    LoginPrompt = False
    Username = 'ADSSYS'
    MiddleTierConnection = False
    StoreConnected = False
    StoredProcedureConnection = False
    ReadOnly = False
  end
  object AdsTablePara: TAdsTable
    IndexDefs = <
      item
        Name = 'PRIMARY'
        Fields = 'YEAR'
        Options = [ixUnique]
      end>
    IndexFieldNames = 'YEAR'
    StoreActive = True
    AdsConnection = AdsConnection1
    AdsTableOptions.AdsRightsCheck = False
    StoreDefs = True
    TableName = 'PAYPARA1.ADT'
  end
  object AdsSettings2: TAdsSettings
    DateFormat = 'dd/MM/yyyy'
    NumDecimals = 2
    SetPeltoDate = True
    ShowDeleted = False
    AdsServerTypes = [stADS_REMOTE, stADS_LOCAL]
    NumCachedTables = 0
    NumCachedCursors = 25
  end
end
)";

}  // namespace

TDataModule1::TDataModule1(TComponent* AOwner) : TDataModule(AOwner) {}

// Clears the global only when it points at this module, so freeing another one leaves the current
// run's module in place.
TDataModule1::~TDataModule1() {
  if (DataModule1 == this) DataModule1 = nullptr;
}

// These names must match the object and event names in kLayout, which is how the layout reaches
// the fields and handlers.
void TDataModule1::Publish(TPublisher<TDataModule1>& p) {
  p.Field("AdsConnection1", &TDataModule1::AdsConnection1);
  p.Field("AdsTablePara", &TDataModule1::AdsTablePara);
  p.Field("AdsSettings2", &TDataModule1::AdsSettings2);
  p.Method("DataModuleCreate", &TDataModule1::DataModuleCreate);
  p.Method("DataModuleDestroy", &TDataModule1::DataModuleDestroy);
}

// Replaces the user name given in the layout, so it has to run before the connection is opened.
// The settings are copies: a later change to the settings file does not reach this module.
void TDataModule1::DataModuleCreate(TObject*) {
  AdsConnection1->SetPassword(kConnectionPassword);
  AdsConnection1->SetUsername(kConnectionUser);
  TPayrollSettings settings = ReadPayrollSettings();
  CompanyCode = settings.CompanyCode;
  GLTypeText = settings.GLTypeText;
  GLTypeFlag = settings.GLTypeFlag;
  ClassFlag = settings.ClassFlag;
  JobGradeFlag = settings.JobGradeFlag;
}

void TDataModule1::DataModuleDestroy(TObject*) {
  if (AdsConnection1) AdsConnection1->SetIsConnected(false);
}

void TDataModule1::OpenParameterTable() {
  AdsTablePara->Open();
  // Only free tables get the password here; a dictionary connection skips this step.
  if (!AdsConnection1->IsDictionaryConnection()) EnableTableEncryption(AdsTablePara, kPayrollTablePassword);
}

void TDataModule1::LoadSessionDefaults() {
  // The record keeps 32 bits of the window handle, as the external GL library receives it.
  auto handle = static_cast<Cardinal>(reinterpret_cast<std::uintptr_t>(Application->Handle()));
  ::LoadSessionDefaults(Session, handle);
  OpenParameterTable();
  // The key is matched against the layout's IndexFieldNames, 'YEAR', so that index must stay the
  // active one.
  AdsTablePara->FindKey({Variant(String(kDefaultsYear))});
}

void RegisterDataModule1() {
  InstallDatabaseUi();
  RegisterClassesOf<TAdsConnection, TAdsTable, TAdsSettings, TDataModule1>();
  RegisterResourceText("TDataModule1", kLayout);
}

void UnregisterDataModule1() {
  UninstallDatabaseUi();
  UnregisterResourceText("TDataModule1");
  // Only the module's own class is withdrawn here; the three database component classes registered
  // with it are not.
  UnRegisterClass(TDataModule1::StaticClass());
}

// With no owner given, whoever calls this has to free the module.
TDataModule1* NewDataModule1() {
  return NewDataModule<TDataModule1>(nullptr);
}
