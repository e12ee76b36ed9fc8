#include "app/start/StartupSetUp.h"

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/AdsTable.h"
#include "app/base/CompanyDatabase.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "platform/data/Fields.h"
#include "platform/engine/AliasFile.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

constexpr const char* kMonthFirstMarker = "MM/DD/YYYY";

// What the form's box names: a folder, a server's "postgresql://" address, or a name of the alias
// file standing for either. A folder of that name in the working folder stays a folder.
String CompanyNamed(const String& typed) {
  if (typed.empty() || typed.find_first_of("/\\:") != String::npos || DirectoryExists(typed)) return typed;
  const TAdsAlias alias = ReadAdsAlias(typed);
  return alias.path.empty() ? typed : alias.path;
}

void FreeRunObjects() {
  WithdrawCompanyDatabase();
  delete DataModule1;  // its destroy handler disconnects, closing every attached dataset
  DataModule1 = nullptr;
  delete FormMsg;
  FormMsg = nullptr;
}

void SetUp(TPayrollSession& formSession, const String& folder, const TStartupSetUp& setUp) {
  TDataModule1& module = *DataModule1;
  module.AdsConnection1->SetIsConnected(false);
  module.AdsConnection1->SetConnectPath(folder);
  module.ClassFlag = false;
  module.GLTypeFlag = false;
  module.CompanyCode = setUp.CompanyCode;
  module.Session = formSession;
  module.Session.EmployeeClause.clear();
  module.Session.ExtraClause.clear();
  module.YearText = IntToStr(formSession.PayYear);
  module.AdsConnection1->SetIsConnected(false);
  module.AdsConnection1->SetIsConnected(true);
  module.LoadSessionDefaults();
  // The report designer's data workspace offers the company the session is on.
  OfferCompanyDatabase(folder, !module.AdsConnection1->IsDictionaryConnection());

  module.AdsSettings2->SetDateFormat(kDayFirstDateFormat);
  module.AdsTablePara->Close();
  module.OpenParameterTable();
  if (module.AdsTablePara->FindKey({Variant(IntToStr(formSession.PayYear))}) &&
      module.AdsTablePara->FieldByName("G_DATEFORMAT")->AsString() == kMonthFirstMarker)
    module.AdsSettings2->SetDateFormat(kMonthFirstDateFormat);
  else
    module.AdsSettings2->SetDateFormat(kDayFirstDateFormat);

  module.JobGradeFlag = false;
  module.GLTypeFlag = true;
}

}  // namespace

void RunWithSetUp(TPayrollSession& formSession, const String& folder, const TStartupSetUp& setUp,
                  const std::function<void()>& openFunction) {
  formSession.Period = setUp.Period;
  formSession.PayYear = setUp.PayYear;
  formSession.PayMonth = setUp.PayMonth;
  formSession.UserCode = kAdministrator;
  try {
    FormMsg = NewFormMsg();
    DataModule1 = NewDataModule1();
    SetUp(formSession, CompanyNamed(folder), setUp);
    if (openFunction) openFunction();
  } catch (...) {
    FreeRunObjects();
    throw;
  }
  FreeRunObjects();
}
