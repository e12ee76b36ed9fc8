/*
 * Keeps a process-wide table of numbered statements and copies cursor rows into tables of a
 * database. A statement number comes from AllocStatement, must pass PrepareStatement before
 * ExecuteStatement will run it, and ends with FreeStatement; an unknown number is answered with
 * InvalidParameter. MakeCursorPermanent and BatchMove both lead to CopyIntoTable, which has
 * CopyRows create and fill a table, going by way of a second one when the name is taken. Failures
 * travel back as DBIResult codes, in some cases with a message set through RefuseWith.
 */
#include "platform/dbtables/Statements.h"

#include <map>
#include <vector>

#include "platform/dbtables/Database.h"
#include "platform/dbtables/EngineFieldValues.h"
#include "platform/dbtables/Table.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/TablePath.h"

namespace {

// One allocated statement. For a QBE entry engineStatement stays 0, so PrepareStatement has to
// refuse that language before it reaches the engine call.
struct StatementEntry {
  TStatementLanguage language = qrylangSQL;
  ADSHANDLE engineStatement = 0;
  bool prepared = false;
  std::map<UNSIGNED32, UNSIGNED32> properties;
};

// Numbers start at 1, which leaves 0 to mean no statement. A nonzero failNextPrepare is used up by
// the next prepare of a known statement.
struct StatementRegistry {
  std::map<TStatementHandle, StatementEntry> entries;
  TStatementHandle next = 1;
  DBIResult failNextPrepare = 0;
};

StatementRegistry& Registry() {
  static StatementRegistry registry;
  return registry;
}

// The pointer goes straight into the map. Adding other entries leaves it valid, but the erase in
// FreeStatement ends it, so it must not be kept across that call.
StatementEntry* Find(TStatementHandle statement) {
  auto found = Registry().entries.find(statement);
  return found == Registry().entries.end() ? nullptr : &found->second;
}

// An engine table name as a quoted SQL name (a name with a quote in it cannot be written so).
bool QuotedName(const String& name, String& quoted) {
  if (name.empty() || name.find('"') != String::npos) return false;
  quoted = "\"" + name + "\"";
  return true;
}

bool TableExists(TDatabase& database, const String& name) {
  if (!database.OnServer())
    return detail::ResolveExisting(detail::TableFileName(database.Directory(), name)).has_value();
  // A server company's table list, asked with the name as a mask that matches itself alone.
  String mask;
  // Characters that a mask treats specially get a backslash, and a name without a dot gets the
  // extension first: "a[1]" is searched for as "a\[1].adt".
  for (char c : name.find('.') == String::npos ? name + ".adt" : name) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') mask += '\\';
    mask += c;
  }
  char found[261] = {};
  UNSIGNED16 length = sizeof found;
  ADSHANDLE find = 0;
  const UNSIGNED32 result = AdsFindFirstTable(database.Handle(), mask.c_str(), found, &length, &find);
  if (find) AdsFindClose(database.Handle(), find);
  return result == AE_SUCCESS;
}

DBIResult RunSql(TDatabase& database, const String& sql) {
  ADSHANDLE statement = 0;
  if (DBIResult result = AdsCreateSQLStatement(database.Handle(), &statement)) return result;
  ADSHANDLE cursor = 0;
  // The result of the execution is what the caller gets; the codes of the two closing calls after
  // it are dropped.
  DBIResult result = AdsExecuteSQLDirect(statement, sql.c_str(), &cursor);
  if (cursor) AdsCloseTable(cursor);
  AdsCloseSQLStatement(statement);
  return result;
}

DBIResult DropTable(TDatabase& database, const String& name) {
  String quoted;
  // A name that is empty or holds a quote stops here, since inside the statement the quote would
  // end the identifier early.
  if (!QuotedName(name, quoted)) return DBIResults::InvalidParameter;
  return RunSql(database, "DROP TABLE " + quoted);
}

// Fills both lists in the engine's field order. Engine numbers start at 1, so fields[n - 1]
// describes field n of the source and of the table made from definition; CopyField relies on that
// match.
DBIResult ReadSourceFields(ADSHANDLE cursor, std::vector<TACEFieldDef>& fields, TableDefinition& definition) {
  UNSIGNED16 count = 0;
  if (DBIResult result = AdsGetNumFields(cursor, &count)) return result;
  for (UNSIGNED16 number = 1; number <= count; ++number) {
    TACEFieldDef field;
    if (DBIResult result = ReadEngineFieldDef(cursor, number, field)) return result;
    // The copy keeps the numbers the source gave rather than numbering its rows again.
    const UNSIGNED16 type = field.FieldType == ADS_AUTOINC ? ADS_INTEGER : field.FieldType;
    definition.AddField(field.Name, type, field.Length, field.Decimals);
    fields.push_back(std::move(field));
  }
  return DBIResults::Success;
}

// Moves one field of the current row in one of three ways: an empty field is set empty, a
// fixed-size field is copied as raw bytes from the record image at its offset, and a blob field
// has its contents fetched and written separately, because the image does not carry them.
DBIResult CopyField(ADSHANDLE cursor, ADSHANDLE target, UNSIGNED16 number, const TACEFieldDef& field,
                    const std::vector<UNSIGNED8>& image) {
  UNSIGNED16 empty = 0;
  if (DBIResult result = AdsIsEmpty(cursor, number, &empty)) return result;
  if (empty) return AdsSetEmpty(target, number);
  if (!IsAdsBlobType(field.FieldType)) return AdsSetFieldRaw(target, number, image.data() + field.Offset, field.Length);
  const bool text = field.FieldType == ADS_MEMO;
  UNSIGNED32 length = 0;
  if (DBIResult result = text ? AdsGetMemoLength(cursor, number, &length) : AdsGetBinaryLength(cursor, number, &length))
    return result;
  // The extra byte leaves room for a terminator and keeps the buffer from being empty when length
  // is 0. The min below keeps it out of the target: a memo of 5 characters gets a 6-byte buffer
  // and at most 5 are written.
  std::vector<UNSIGNED8> contents(length + 1);
  UNSIGNED32 got = length + 1;
  if (DBIResult result = AdsGetField(cursor, number, contents.data(), &got, 0)) return result;
  return AdsSetField(target, number, contents.data(), std::min(got, length));
}

// Copies every row of cursor into the table name, which must not exist; on failure nothing
// is left under name.
DBIResult CopyRows(TDatabase& database, ADSHANDLE cursor, const String& name) {
  std::vector<TACEFieldDef> fields;
  TableDefinition definition;
  // The source is described before the table is created, so a failure up to that point returns
  // with nothing to remove.
  if (DBIResult result = ReadSourceFields(cursor, fields, definition)) return result;
  UNSIGNED32 recordLength = 0;
  if (DBIResult result = AdsGetRecordLength(cursor, &recordLength)) return result;
  if (DBIResult result = EngineCreateTable(database.Handle(), name.c_str(), definition)) return result;
  ADSHANDLE target = 0;
  // From here on errors are collected in result instead of returned at once, so that control still
  // reaches the close and the drop below.
  DBIResult result = AdsOpenTable(database.Handle(), name.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &target);
  std::vector<UNSIGNED8> image(recordLength);
  if (!result) result = AdsGotoTop(cursor);
  for (UNSIGNED16 atEnd = 0; !result;) {
    // Reaching the end leaves result at 0, which counts as success below; a cursor without rows
    // therefore gives an empty table.
    if ((result = AdsAtEOF(cursor, &atEnd)) || atEnd) break;
    UNSIGNED32 length = recordLength;
    if ((result = AdsGetRecord(cursor, image.data(), &length))) break;
    if ((result = AdsAppendRecord(target))) break;
    for (UNSIGNED16 number = 1; number <= fields.size() && !result; ++number)
      result = CopyField(cursor, target, number, fields[number - 1], image);
    // The row was appended before its fields were filled, so a field that failed leaves a pending
    // record, which is cancelled rather than written.
    if (!result) result = AdsWriteRecord(target);
    else AdsCancelUpdate(target);
    if (!result) result = AdsSkip(cursor, 1);
  }
  // Closed ahead of the drop, which would otherwise meet a table still open here.
  if (target) AdsCloseTable(target);
  if (result) {
    // Kept for the caller, whose message it is, while the half-made table goes.
    const String text = EngineErrorText(result);
    DropTable(database, name);
    RefuseWith(result, text);
  }
  return result;
}

DBIResult CopyIntoTable(TDatabase& database, ADSHANDLE cursor, const String& name, bool replace) {
  if (!database.Connected() || !cursor) return DBIResults::InvalidParameter;
  const String target = EngineTableNameOf(name);
  String quoted;
  // The quoted text itself is not used. The call makes sure, before a table is created, that
  // DropTable will be able to write this name.
  if (!QuotedName(target, quoted)) return DBIResults::InvalidParameter;
  if (!TableExists(database, target)) return CopyRows(database, cursor, target);
  if (!replace) return RefuseWith(AE_TABLE_EXISTS, "Table \"" + target + "\" already exists.");
  // Made whole aside first, so that a failure leaves the table there as it was.
  const String aside = target + "-answer";
  // CopyRows needs a name that is not in use, so a table already standing under the aside name
  // goes first.
  if (TableExists(database, aside)) DropTable(database, aside);
  if (DBIResult result = CopyRows(database, cursor, aside)) return result;
  ADSHANDLE made = 0;
  DBIResult result = DropTable(database, target);
  if (!result) result = AdsOpenTable(database.Handle(), aside.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &made);
  if (!result) result = CopyRows(database, made, target);
  // Taken before the close and the drop, which are engine calls too, and handed back with the code
  // at the end.
  const String text = result ? EngineErrorText(result) : String();
  if (made) AdsCloseTable(made);
  DropTable(database, aside);
  return result ? RefuseWith(result, text) : result;
}

}  // namespace

DBIResult AllocStatement(TDatabase& database, TStatementLanguage language, TStatementHandle& statement) {
  statement = 0;
  if (!database.Connected() || (language != qrylangQBE && language != qrylangSQL)) return DBIResults::InvalidParameter;
  StatementEntry entry;
  entry.language = language;
  if (language == qrylangSQL)
    if (DBIResult result = AdsCreateSQLStatement(database.Handle(), &entry.engineStatement)) return result;
  // The number is given out after the engine call has succeeded, so a failure leaves the caller's
  // handle at 0 and adds no entry.
  statement = Registry().next++;
  Registry().entries.emplace(statement, std::move(entry));
  return DBIResults::Success;
}

DBIResult SetStatementProperty(TStatementHandle statement, UNSIGNED32 property, UNSIGNED32 value) {
  StatementEntry* entry = Find(statement);
  if (!entry) return DBIResults::InvalidParameter;
  entry->properties[property] = value;
  return DBIResults::Success;
}

DBIResult GetStatementProperty(TStatementHandle statement, UNSIGNED32 property, UNSIGNED32& value) {
  StatementEntry* entry = Find(statement);
  // The test comes before the indexing because operator[] would insert a 0 for a property that was
  // not set, and the next read would then succeed.
  if (!entry || !entry->properties.contains(property)) return DBIResults::InvalidParameter;
  value = entry->properties[property];
  return DBIResults::Success;
}

DBIResult PrepareStatement(TStatementHandle statement, const String& text) {
  StatementEntry* entry = Find(statement);
  if (!entry) return DBIResults::InvalidParameter;
  // Cleared first, so that after a failed prepare the earlier text cannot be run: ExecuteStatement
  // refuses until a prepare succeeds.
  entry->prepared = false;
  if (DBIResult injected = Registry().failNextPrepare) {
    Registry().failNextPrepare = 0;
    return injected;
  }
  if (entry->language == qrylangQBE)
    return RefuseWith(DBIResults::QueryByExampleNotSupported,
                      "Query-by-example (QBE) texts are not supported: this database engine runs SQL only");
  if (DBIResult result = AdsPrepareSQL(entry->engineStatement, text.c_str())) return result;
  entry->prepared = true;
  return DBIResults::Success;
}

DBIResult ExecuteStatement(TStatementHandle statement, ADSHANDLE& cursor) {
  cursor = 0;
  StatementEntry* entry = Find(statement);
  if (!entry || !entry->prepared) return DBIResults::InvalidParameter;
  // The prepared mark stays set, so the same text can be executed again without another prepare.
  return AdsExecuteSQL(entry->engineStatement, &cursor);
}

DBIResult FreeStatement(TStatementHandle statement) {
  StatementEntry* entry = Find(statement);
  if (!entry) return DBIResults::InvalidParameter;
  // The connection may have gone first, and its statements with it.
  if (entry->engineStatement) AdsCloseSQLStatement(entry->engineStatement);
  // The entry goes whatever the close answered. Freeing the same number again finds nothing and
  // gives InvalidParameter.
  Registry().entries.erase(statement);
  return DBIResults::Success;
}

void FailNextPrepareForTest(DBIResult code) { Registry().failNextPrepare = code; }

DBIResult MakeCursorPermanent(TDatabase& database, ADSHANDLE cursor, const String& name, bool overwrite) {
  return CopyIntoTable(database, cursor, name, overwrite);
}

DBIResult BatchMove(TDatabase& database, ADSHANDLE cursor, const String& name, const String& driverType,
                    UNSIGNED16 mode) {
  (void)driverType;
  if (mode != BatchMoveCopy) return RefuseWith(DBIResults::InvalidParameter, "Only batch moves that copy are supported");
  // Unlike MakeCursorPermanent, a batch move has no overwrite choice: an existing table of that
  // name is replaced.
  return CopyIntoTable(database, cursor, name, true);
}

DBIResult DeleteTable(TDatabase& database, const String& name) {
  if (!database.Connected()) return DBIResults::InvalidParameter;
  // Mapped the same way as when tables are made, so "ANSWER.DB" deletes the table "ANSWER".
  const String target = EngineTableNameOf(name);
  if (!TableExists(database, target))
    return RefuseWith(DBIResults::NoSuchTable, "Table \"" + target + "\" does not exist.");
  return DropTable(database, target);
}
