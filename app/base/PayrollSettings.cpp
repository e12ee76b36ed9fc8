/*
 * Locates the payroll's ini file and reads it into a record whose cost-source flags are already
 * worked out from the text. The folder is held for the whole process: changing it affects later
 * file names, not settings already read.
 */
#include "app/base/PayrollSettings.h"

#include <memory>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Paths.h"

namespace {

String& SettingsFolder() {
  static String folder;
  return folder;
}

}  // namespace

String PayrollSettingsFileName() {
  const String& folder = SettingsFolder();
  // Folder and name are joined as they stand, so a folder set as "/tmp/a" would give
  // "/tmp/aKOVAR.Ini".
  return (folder.empty() ? ProgramFolder() : folder) + kPayrollSettingsName;
}

void SetPayrollSettingsFolder(const String& folder) { SettingsFolder() = folder; }

TPayrollSettings ReadPayrollSettings(const String& fileName) {
  auto ini = std::make_unique<TIniFile>(fileName);
  auto read = [&](const char* key) { return ini->ReadString(kPayrollSettingsSection, key, ""); };
  TPayrollSettings settings;
  settings.CompanyCode = read("GLID");
  if (settings.CompanyCode.empty()) settings.CompanyCode = kDefaultCompanyCode;
  settings.GLTypeText = read("GLTYPE");
  settings.GLTypeFlag = settings.GLTypeText == "GLTYPE";
  settings.ClassFlag = settings.GLTypeText == "CLASS";
  settings.JobGradeFlag = settings.GLTypeText == "JOBGRADE";
  // JOBGRADE leaves two flags true, so code that tells it from GLTYPE has to look at JobGradeFlag.
  if (settings.JobGradeFlag) settings.GLTypeFlag = true;
  settings.FormState = read("FORMSTATE");
  settings.GtEnabled = read("GTENABLED");
  settings.DocFolder = read("DOC_FOLDER");
  settings.DateFormat = read("DATEFORMAT");
  return settings;
}

TPayrollSettings ReadPayrollSettings() { return ReadPayrollSettings(PayrollSettingsFileName()); }
