// What each database product and grammar level changes in a query's SQL text: identifier quoting,
// the alias words of select items and the making of column aliases. Pure functions of the database
// type and the session's answers (reserved words), so the query model and its children share them.
//
// A criteria value becomes a literal between the grammar's quotes with the quote doubled; for MySQL
// every backslash is doubled too, since MySQL reads it as an escape. Values without case are
// upper-cased by the Windows-1252 table. An identifier is quoted when it holds a blank, a quote, a
// control character or another character SQL would not take, begins with a digit or underscore, or
// is a reserved word of the session; the closing quote inside is doubled.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Types.h"
#include "report/dataaccess/DataAccessTypes.h"
#include "report/foundation/ReportTypes.h"

class TdaField;

// The session's answer whether a word is reserved in the query's database; empty: none is.
using TdaReservedWordTest = std::function<bool(const String& aWord)>;

// The word between a select field's name and its column alias: " AS " or a blank.
String daSelectFieldAliasWord(TppDatabaseType aDatabaseType);
// The same for a calculation; the products differ from the fields' in one place.
String daCalculationAliasWord(TppDatabaseType aDatabaseType);

// Position (from 1) of the first character that forces an identifier into quotes, 0 when none.
Integer NeedsQuotingAt(const String& aText, TppDatabaseType aDatabaseType);
// Whether the identifier needs quotes: such a character, or a leading underscore.
bool NeedsQuoting(const String& aText, TppDatabaseType aDatabaseType);
// Encloses the identifier in the dialect's quotes when it needs them or is a reserved word.
void daQuoteIdentifier(String& aText, TppDatabaseType aDatabaseType, const TdaReservedWordTest& aIsReservedWord);

// The text a select item's column alias is made from: a field's name, a calculation's SQL without
// alias (or its current alias once the magic SQL rewrote its expression).
String daSQLFieldAliasBase(const TdaField* aField);
// A column alias from that text: quoted literals and characters SQL would not take become "_",
// runs of "_" one, at most aMaxLength characters (no limit when not positive), no "_" at either end.
String daCleanSQLFieldAlias(const String& aBase, TppDatabaseType aDatabaseType, Integer aMaxLength);
// Makes aAlias differ from every name in aSQLFieldNames (the query's column aliases; the item's
// own aCurrentName excluded) and from reserved words, by a numeric suffix.
void daMakeUniqueSQLFieldAlias(String& aAlias, const String& aCurrentName, Integer aMaxLength,
                               std::vector<String> aSQLFieldNames, const TdaReservedWordTest& aIsReservedWord);

// The SQL alias of a table being added: its name without owner or file extension, made a valid
// identifier ("T" for a leading digit, "_" for other characters that need quotes), "_TABLE" after
// a reserved word, "_1" after it on dtInterBase, and "_2", "_3" ... while aSQLAliasesInUse (the
// selected tables' aliases) holds it. EDataError for a table name in double quotation marks.
String daMakeTableSQLAlias(const String& aTableName, TppDatabaseType aDatabaseType,
                           const TdaReservedWordTest& aIsReservedWord, const std::vector<String>& aSQLAliasesInUse);
// The display alias of a table being added: the meta data's alias, with " (2)", " (3)" ... while
// aTableAliasesInUse holds it.
String daMakeUniqueTableAlias(const String& aMetaDataAlias, const std::vector<String>& aTableAliasesInUse);

// What a criterion tells about the value being written as a literal, and the session's answers.
struct TdaCriteriaValueContext {
  TppDatabaseType DatabaseType = dtOther;
  TppSQLType SQLType = sqBDELocal;
  TppDataType DataType = dtString;  // the criterion field's
  bool CaseSensitive = true;
  bool ContainsFieldName = false;
  bool ContainsSubSelect = false;
  bool LikeOperator = false;   // LIKE or NOT LIKE: a wildcard may be appended
  bool BlankOperator = false;  // IS NULL or IS NOT NULL: the value is not quoted
  // The session's answers; an empty test: no text is an SQL expression.
  std::function<bool(const String& aValue)> IsSQLExpression;
  String SessionClassName;
  String SearchDateFormat;
  String SearchTimeFormat;
};

// Whether a criteria value names the moment of the query or no value (CURRENT_DATE, CURRENT_TIME,
// CURRENT_TIMESTAMP, NULL), so it is written as it stands: a closed list of whole words, any
// letter case, blanks around it ignored. The sessions over SQL engines answer with it.
bool daIsExpressionValue(const String& aValue);

// Whether a number text of the normaliser ("." as decimal point) is one every database reads: a
// finite 8-byte floating-point value. Beyond it ("1e999") a database refuses or mangles it.
bool daIsFiniteNumberText(const String& aNumber);

// One criteria value as an SQL literal of the dialect. A date that is not a date, or a date without
// the session's date format, gives an empty literal; so does a number that is none or is beyond
// what a database holds (daIsFiniteNumberText).
String daFormatCriteriaValue(const String& aValue, const TdaCriteriaValueContext& aContext);

// The keyword that joins a table in the SQL-92 chain ("INNER JOIN", "LEFT OUTER JOIN" ...); empty
// for dajtNone.
String daJoinKeyword(TdaJoinType aJoinType);
// One SQL-89 join condition of a table joined with aJoinType: "(" own " " operator " " other ")",
// the own field on the left. Oracle marks the optional side with " (+)"; Sybase ASE marks the
// preserved side with "*" on the operator; the other products have no outer-join notation.
String daSQL89JoinCondition(const String& aOwnField, const String& aOperator, const String& aOtherField,
                            TdaJoinType aJoinType, TppDatabaseType aDatabaseType);
// The function that upper-cases the compared side of a criterion without case: "UCASE" for
// dtADS outside the desktop engine's grammar, none for dtMSAccess (it compares without case),
// "UPPER" everywhere else.
String daUpperCaseFunction(TppDatabaseType aDatabaseType, TppSQLType aSQLType);
