/*
 * Offers the open company folder to the report designer's session under two names, and takes both
 * out again. The remembered folder name doubles as the sign that a company is offered: while it is
 * empty, withdrawing and selecting do nothing.
 */
#include "app/base/CompanyDatabase.h"

#include "app/base/PayrollPasswords.h"
#include "platform/runtime/Paths.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataSettings.h"

namespace {

// The folder's own name, offered beside the company's name for layouts that stored it.
String& OfferedFolderName() {
  static String name;
  return name;
}

}  // namespace

// A folder ending in "ACME/" gives "ACME"; when no last part is left, the whole path serves as the
// name.
String CompanyDatabaseName(const String& aFolder) {
  const String folder = ExcludeTrailingPathDelimiter(aFolder);
  const String name = ExtractFileName(folder);
  return name.empty() ? folder : name;
}

void OfferCompanyDatabase(const String& aFolder, bool aFreeTables) {
  WithdrawCompanyDatabase();
  const String name = CompanyDatabaseName(aFolder);
  if (name.empty()) return;
  const String password = aFreeTables ? String(kPayrollTablePassword) : String();
  // Layouts saved on another company name its folder: they read this one.
  daAddProgramDatabase({kOpenCompanyDatabase, aFolder, password, true});
  daAddProgramDatabase({name, aFolder, password});
  // Recorded because WithdrawCompanyDatabase needs this name to remove the second entry.
  OfferedFolderName() = name;
}

void WithdrawCompanyDatabase() {
  if (OfferedFolderName().empty()) return;
  daRemoveProgramDatabase(kOpenCompanyDatabase);
  daRemoveProgramDatabase(OfferedFolderName());
  OfferedFolderName().clear();
}

String OfferedCompanyDatabase() { return OfferedFolderName().empty() ? String() : String(kOpenCompanyDatabase); }

void SelectCompanyDatabase(TppDataSettings& aSettings) {
  // With no company offered, the caller's settings stay as they were.
  if (OfferedFolderName().empty()) return;
  aSettings.SetSessionType(TdaADSSession::SessionTypeName());
  aSettings.SetDatabaseType(dtADS);
  aSettings.SetSQLType(sqSQL2);
  aSettings.SetDatabaseName(OfferedCompanyDatabase());
}
