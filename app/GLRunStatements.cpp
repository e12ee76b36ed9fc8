/*
 * Supplies pieces of SQL text and opens queries for a run, using the clauses and user code of the
 * session in QRJNDia. The clause functions give text that starts with AND, to follow an existing
 * condition, or an empty string when the index stands for no restriction.
 */
#include "app/GLRunStatements.h"

#include "adsdb/AdsQuery.h"
#include "app/QRJNDia.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

String CycleClause(const String& table, Integer index) {
  const String column = " " + table + ".\"CYCLE\" ='";
  switch (index) {
    case 0: return " AND (" + column + "M')";
    case 1: return " AND (" + column + "B')";
    case 2: return " AND (" + column + "S')";
    case 3: return " AND (" + column + "E')";
    case 4: return " AND ((" + column + "M') or (" + column + "E'))";
    default: return String();
  }
}

// Index 0 to 5 becomes week '1' to '6'; index 2, for example, compares the column with '3'.
String WeekClause(const String& column, Integer index) {
  if (index < 0 || index > 5) return String();
  return " AND ( " + column + " ='" + String(1, static_cast<char>('1' + index)) + "')";
}

void AddLines(TStrings* sql, std::initializer_list<const char*> lines) {
  for (const char* line : lines) sql->Add(line);
}

void AddExtraClauses(TStrings* sql) {
  if (!QRJNDia->Session.EmployeeClause.empty()) sql->Add(QRJNDia->Session.EmployeeClause);
  if (!QRJNDia->Session.ExtraClause.empty()) sql->Add(QRJNDia->Session.ExtraClause);
}

// The SQL must already contain both parameters, period and userid. Their values are set before the
// query is prepared and opened.
void OpenWithPeriodAndUser(TAdsQuery* query, const String& period) {
  query->ParamByName("period")->SetAsString(period);
  TParam* user = query->ParamByName("userid");
  user->SetDataType(ftString);
  user->SetAsString(QRJNDia->Session.UserCode);
  if (!query->Prepared()) query->Prepare();
  query->Open();
}

