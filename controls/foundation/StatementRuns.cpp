/*
 * Runs one text as an engine statement and hands back its cursor; a failure to prepare or execute
 * is returned, while other engine errors are raised.
 */
#include "controls/foundation/StatementRuns.h"

#include "platform/engine/Ace.h"
#include "platform/gui/Screen.h"

DBIResult RunStatement(TDatabase& Database, TStatementLanguage Language,
                       const std::vector<std::pair<UNSIGNED32, UNSIGNED32>>& Properties, const String& Text,
                       ADSHANDLE& Cursor) {
  Cursor = 0;
  TStatementHandle statement = 0;
  CheckEngine(AllocStatement(Database, Language, statement));
  DBIResult result = DBIResults::Success;
  try {
    for (const auto& [property, value] : Properties) CheckEngine(SetStatementProperty(statement, property, value));
    result = PrepareStatement(statement, Text);
    if (result == DBIResults::Success) {
      Screen->SetCursor(crHourGlass);
      result = ExecuteStatement(statement, Cursor);
    }
  } catch (...) {
    FreeStatement(statement);
    Screen->SetCursor(crDefault);
    throw;
  }
  Screen->SetCursor(crDefault);
  // Freeing can fail after a good execution. The cursor is closed before that error is raised,
  // since the caller then gets an exception and no handle to close.
  if (DBIResult freed = FreeStatement(statement)) {
    if (Cursor) AdsCloseTable(Cursor);
    Cursor = 0;
    CheckEngine(freed);
  }
  if (result != DBIResults::Success && Cursor) {
    AdsCloseTable(Cursor);
    Cursor = 0;
  }
  return result;
}
