// The payroll settings file "KOVAR.Ini" in the program's folder, section "SETTING": the
// company code and the cost source of the postings. A missing file or key reads as empty
// text; only the company code has a default.
#pragma once

#include "platform/runtime/Types.h"

struct TPayrollSettings {
  String CompanyCode;  // key GLID; "VUD" when empty
  String GLTypeText;   // key GLTYPE: "EMP", "OCCP", "GLTYPE", "CLASS" or "JOBGRADE"
  // Cost source of the postings, set only by the exact (case-sensitive) GLTYPE values;
  // JOBGRADE sets the GLTYPE flag too.
  bool JobGradeFlag = false;
  bool ClassFlag = false;
  bool GLTypeFlag = false;
  // Read as they stand; nothing in the payroll interprets them.
  String FormState;   // key FORMSTATE
  String GtEnabled;   // key GTENABLED
  String DocFolder;   // key DOC_FOLDER
  String DateFormat;  // key DATEFORMAT
};

inline constexpr const char* kPayrollSettingsName = "KOVAR.Ini";
inline constexpr const char* kPayrollSettingsSection = "SETTING";
inline constexpr const char* kDefaultCompanyCode = "VUD";

// The program's folder followed by "KOVAR.Ini", or the folder set below.
String PayrollSettingsFileName();
// Keeps the settings file in another folder (ending in '/'); empty puts it back beside the
// program. Test programs, which run side by side from one folder, each keep theirs apart.
void SetPayrollSettingsFolder(const String& folder);
// Reads the settings from the file given (a missing file gives the defaults).
TPayrollSettings ReadPayrollSettings(const String& fileName);
// Reads the settings file beside the program.
TPayrollSettings ReadPayrollSettings();
