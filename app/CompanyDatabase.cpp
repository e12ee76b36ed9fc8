/*
 * One name held for the whole process records which company is listed with the session. Offering
 * removes the old entry before adding the new one, and withdrawing or selecting does nothing while
 * the name is empty.
 */
#include "app/CompanyDatabase.h"

#include "app/PayrollPasswords.h"
#include "platform/runtime/Paths.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataSettings.h"

namespace {

String& Offered() {
  static String name;
  return name;
}

}  // namespace

String CompanyDatabaseName(const String& aFolder) {
  // "/pay/ACME/" gives "ACME"; with the delimiter left on, the last part would be empty.
  const String folder = ExcludeTrailingPathDelimiter(aFolder);
  const String name = ExtractFileName(folder);
  return name.empty() ? folder : name;
}

void OfferCompanyDatabase(const String& aFolder, bool aFreeTables) {
  WithdrawCompanyDatabase();
  const String name = CompanyDatabaseName(aFolder);
  // An empty name stands for no offer, so it cannot be listed.
  if (name.empty()) return;
  daAddProgramDatabase({name, aFolder, aFreeTables ? String(kPayrollTablePassword) : String()});
  Offered() = name;
}

void WithdrawCompanyDatabase() {
  if (Offered().empty()) return;
  daRemoveProgramDatabase(Offered());
  Offered().clear();
}

String OfferedCompanyDatabase() { return Offered(); }

void SelectCompanyDatabase(TppDataSettings& aSettings) {
  if (Offered().empty()) return;
  aSettings.SetSessionType(TdaADSSession::SessionTypeName());
  aSettings.SetDatabaseType(dtADS);
  aSettings.SetSQLType(sqSQL2);
  aSettings.SetDatabaseName(Offered());
}
