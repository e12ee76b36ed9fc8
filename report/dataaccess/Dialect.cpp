// Identifier quoting, alias words and column aliases by database product.
#include "report/dataaccess/Dialect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "report/dataaccess/Field.h"
#include "report/foundation/ReportUtils.h"

namespace {

// Cuts the text to at most aMaxChars characters. The text is Windows-1252, one byte a character,
// so any byte is a boundary (a UTF-8 reading would take "\x80" or "\x8A" for a continuation).
void CutToCharacters(String& aText, std::size_t aMaxChars) {
  if (aText.size() > aMaxChars) aText.resize(aMaxChars);
}

}  // namespace

String daSelectFieldAliasWord(TppDatabaseType aDatabaseType) {
  switch (aDatabaseType) {
    case dtADS:
    case dtMSAccess:
    case dtMySQL:
      return " AS ";
    default:
      return " ";
  }
}

String daCalculationAliasWord(TppDatabaseType aDatabaseType) {
  return aDatabaseType == dtADS || aDatabaseType == dtMSAccess ? " AS " : " ";
}

Integer NeedsQuotingAt(const String& aText, TppDatabaseType aDatabaseType) {
  if (aText.empty()) return 0;
  if (aText[0] >= '0' && aText[0] <= '9') return 1;
  // A quote or a control character would end or break the name as much as a blank.
  static const char kForcing[] = " \"!#$%&'()*+,-./:;<=>?@[]^`{|}~";
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '$' && aDatabaseType == dtInterBase) continue;
    if (static_cast<unsigned char>(c) < 32 || std::memchr(kForcing, c, sizeof kForcing - 1))
      return static_cast<Integer>(i + 1);
  }
  return 0;
}

bool NeedsQuoting(const String& aText, TppDatabaseType aDatabaseType) {
  return NeedsQuotingAt(aText, aDatabaseType) != 0 || (!aText.empty() && aText[0] == '_');
}

void daQuoteIdentifier(String& aText, TppDatabaseType aDatabaseType, const TdaReservedWordTest& aIsReservedWord) {
  if (Trim(aText).empty()) return;
  if (!NeedsQuoting(aText, aDatabaseType) && !(aIsReservedWord && aIsReservedWord(aText))) return;
  // The closing quote inside the name is doubled, so the name cannot end early and run on as SQL.
  const bool brackets = aDatabaseType == dtMSAccess || aDatabaseType == dtApollo;
  const char closing = brackets ? ']' : '"';
  String quoted(1, brackets ? '[' : '"');
  for (char c : aText) {
    quoted += c;
    if (c == closing) quoted += c;
  }
  aText = quoted + closing;
}

bool daIsExpressionValue(const String& aValue) {
  static const char* const kWords[] = {"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "NULL"};
  const String word = UpperCase(Trim(aValue));
  return std::any_of(std::begin(kWords), std::end(kWords), [&word](const char* w) { return word == w; });
}

String daSQLFieldAliasBase(const TdaField* aField) {
  if (!aField) return String();
  auto* calculation = dynamic_cast<const TdaCalculation*>(aField);
  if (!calculation) return aField->FieldName();
  if (calculation->ExpressionRewritten) return calculation->SQLFieldName();
  String text = calculation->GetCalcSQL();
  bool aliasFound = false;
  StripAlias(text, aliasFound);
  return text;
}

String daCleanSQLFieldAlias(const String& aBase, TppDatabaseType aDatabaseType, Integer aMaxLength) {
  String text = aBase;
  // A quoted literal, quotes included, becomes underscores.
  bool inLiteral = false;
  for (char& c : text) {
    if (c == '\'') {
      inLiteral = !inLiteral;
      c = '_';
    } else if (inLiteral) {
      c = '_';
    }
  }
  static const char kReplaced[] = " \"'#().*+,[]{}\\~;:`?<>-/|!@$%^&=";
  for (char& c : text)
    if (std::memchr(kReplaced, c, sizeof kReplaced - 1)) c = '_';
  String collapsed;
  for (char c : text)
    if (c != '_' || collapsed.empty() || collapsed.back() != '_') collapsed += c;
  if (aDatabaseType == dtADS && !collapsed.empty() && collapsed[0] >= '0' && collapsed[0] <= '9')
    collapsed = "cw" + collapsed;
  if (aMaxLength > 0) CutToCharacters(collapsed, static_cast<std::size_t>(aMaxLength));
  const std::size_t first = collapsed.find_first_not_of('_');
  if (first == String::npos) return String();
  const std::size_t last = collapsed.find_last_not_of('_');
  return collapsed.substr(first, last - first + 1);
}

void daMakeUniqueSQLFieldAlias(String& aAlias, const String& aCurrentName, Integer aMaxLength,
                               std::vector<String> aSQLFieldNames, const TdaReservedWordTest& aIsReservedWord) {
  // An item never clashes with its own alias.
  const auto own = std::find(aSQLFieldNames.begin(), aSQLFieldNames.end(), aCurrentName);
  if (own != aSQLFieldNames.end()) aSQLFieldNames.erase(own);
  auto taken = [&](const String& candidate) {
    for (const String& name : aSQLFieldNames)
      if (SameText(name, candidate)) return true;
    return aIsReservedWord && aIsReservedWord(candidate);
  };
  if (!taken(aAlias)) return;
  String base = aAlias;
  // Room for a suffix of two characters: "_2" to "_9", then "10" on.
  const Integer room = std::max<Integer>(aMaxLength - 2, 0);
  if (aMaxLength > 0) CutToCharacters(base, static_cast<std::size_t>(room));
  for (Integer n = 2;; ++n) {
    String candidate = base;
    if (n <= 9) candidate += '_';
    candidate += IntToStr(n);
    if (!taken(candidate)) {
      aAlias = candidate;
      return;
    }
  }
}

String daMakeTableSQLAlias(const String& aTableName, TppDatabaseType aDatabaseType,
                           const TdaReservedWordTest& aIsReservedWord, const std::vector<String>& aSQLAliasesInUse) {
  String name;
  String other;
  bool isExtension = false;
  ppStripOffTableName(aTableName, name, other, isExtension);
  if (NeedsQuotingAt(name, aDatabaseType) == 1) name[0] = 'T';
  for (Integer at = NeedsQuotingAt(name, aDatabaseType); at > 0; at = NeedsQuotingAt(name, aDatabaseType))
    name[static_cast<std::size_t>(at - 1)] = '_';
  if (aIsReservedWord && !name.empty())
    while (aIsReservedWord(name)) name += "_TABLE";
  auto inUse = [&](const String& alias) {
    for (const String& used : aSQLAliasesInUse)
      if (SameText(used, alias)) return true;
    return false;
  };
  String alias = aDatabaseType == dtInterBase ? name + "_1" : name;
  for (Integer n = 2; inUse(alias); ++n) alias = name + "_" + IntToStr(n);
  return alias;
}

String daMakeUniqueTableAlias(const String& aMetaDataAlias, const std::vector<String>& aTableAliasesInUse) {
  auto inUse = [&](const String& alias) {
    const String upper = UpperCase(alias);
    for (const String& used : aTableAliasesInUse)
      if (UpperCase(used) == upper) return true;
    return false;
  };
  String alias = aMetaDataAlias;
  for (Integer n = 2; inUse(alias); ++n) alias = aMetaDataAlias + " (" + IntToStr(n) + ")";
  return alias;
}

namespace {

bool IsOneOf(TppDatabaseType type, std::initializer_list<TppDatabaseType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The value between the given quotes; a quote inside it is doubled, so a value can never end
// the literal early and run on as SQL. MySQL reads a backslash in a literal as an escape (a
// trailing one would take the closing quote), so there a backslash is doubled as well.
String QuotedLiteral(const String& text, char quote, TppDatabaseType aDatabaseType) {
  const bool escapes = aDatabaseType == dtMySQL;
  String result(1, quote);
  for (char c : text) {
    result += c;
    if (c == quote || (escapes && c == '\\')) result += c;
  }
  return result + quote;
}

String DateLiteral(const String& aValue, const String& aText, const TdaCriteriaValueContext& c) {
  TDateTime value = 0;
  if (c.SearchDateFormat.empty() || !TryStrToDateTime(aValue, value, FormatSettings())) return String();
  const bool hasTime = aText.find(' ') != String::npos ||
                       (c.DataType == dtDateTime &&
                        !IsOneOf(c.DatabaseType, {dtOracle, dtSybaseASA, dtSybaseASE, dtMSSQLServer}));
  // The session's formats use "/" for the date separator, whatever the process uses.
  TFormatSettings slashed = FormatSettings();
  slashed.DateSeparator = '/';
  const String format = hasTime ? c.SearchDateFormat + " " + c.SearchTimeFormat : c.SearchDateFormat;
  String text = FormatDateTime(format, value, slashed);
  if (c.DatabaseType == dtOracle) {
    const String mask = hasTime ? c.SearchDateFormat + " HH24:MI:SS" : c.SearchDateFormat;
    return "TO_DATE(" + QuotedLiteral(text, '\'', c.DatabaseType) + "," + QuotedLiteral(mask, '\'', c.DatabaseType) + ")";
  }
  if (c.DatabaseType == dtMSSQLServer) return "CONVERT(DATETIME," + QuotedLiteral(text, '\'', c.DatabaseType) + ",120)";
  // These products take a date between "#" marks; in quotes as well it would be a string.
  if (c.DatabaseType == dtMSAccess || c.DatabaseType == dtApollo) return "#" + text + "#";
  return QuotedLiteral(text, '\'', c.DatabaseType);
}

}  // namespace

bool daIsFiniteNumberText(const String& aNumber) {
  // The text is the normaliser's: "." as decimal point, no thousands separators.
  TFormatSettings dotted = FormatSettings();
  dotted.DecimalSeparator = '.';
  dotted.ThousandSeparator = ',';
  Double value = 0;
  return TryStrToFloat(aNumber, value, dotted) && std::isfinite(value);
}

String daFormatCriteriaValue(const String& aValue, const TdaCriteriaValueContext& c) {
  String text = TrimLeft(aValue);
  if ((c.IsSQLExpression && c.IsSQLExpression(text)) || c.ContainsFieldName || c.ContainsSubSelect) return text;
  // Letters beyond ASCII too, as the column's side is folded.
  if (!c.CaseSensitive) text = AnsiUpperCase(text);
  switch (c.DataType) {
    case dtDate:
    case dtDateTime:
      return DateLiteral(aValue, text, c);
    case dtBoolean: {
      const char first = aValue.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(aValue[0])));
      const bool truth = first == '1' || first == 'T' || first == 'Y';
      if (IsOneOf(c.DatabaseType, {dtADS, dtMSSQLServer, dtOracle, dtSybaseASE, dtSybaseASA})) return truth ? "1" : "0";
      return truth ? "TRUE" : "FALSE";
    }
    case dtInteger:
    case dtSingle:
    case dtDouble:
    case dtExtended:
    case dtCurrency:
    case dtLongint: {
      String number;
      ppFormatNumberText(aValue, String(), number);
      return daIsFiniteNumberText(number) ? number : String();
    }
    default:
      break;
  }
  if (c.BlankOperator) return text;
  if (c.LikeOperator) {
    const char wildcard = c.DatabaseType == dtMSAccess && c.SessionClassName == "TdaBDESession" ? '*' : '%';
    if (text.find('_') == String::npos && text.find(wildcard) == String::npos) text += wildcard;
  }
  return QuotedLiteral(text, c.SQLType == sqBDELocal ? '"' : '\'', c.DatabaseType);
}

String daJoinKeyword(TdaJoinType aJoinType) {
  switch (aJoinType) {
    case dajtInner: return "INNER JOIN";
    case dajtOuter: return "FULL OUTER JOIN";
    case dajtLeftOuter: return "LEFT OUTER JOIN";
    case dajtRightOuter: return "RIGHT OUTER JOIN";
    case dajtNone: break;
  }
  return String();
}

String daSQL89JoinCondition(const String& aOwnField, const String& aOperator, const String& aOtherField,
                            TdaJoinType aJoinType, TppDatabaseType aDatabaseType) {
  String left = aOwnField;
  String op = aOperator;
  String right = aOtherField;
  // A left outer join keeps every row of the tables before; the joined (own, left-hand) table is
  // the optional side, as in the SQL-92 chain, and a right outer join the other way round.
  if (aDatabaseType == dtOracle) {
    if (aJoinType == dajtLeftOuter) left += " (+)";
    else if (aJoinType == dajtRightOuter) right += " (+)";
  } else if (aDatabaseType == dtSybaseASE) {
    // The star stands on the side whose rows are all kept.
    if (aJoinType == dajtOuter) op = "*" + op + "*";
    else if (aJoinType == dajtLeftOuter) op = op + "*";
    else if (aJoinType == dajtRightOuter) op = "*" + op;
  }
  return "(" + left + " " + op + " " + right + ")";
}

String daUpperCaseFunction(TppDatabaseType aDatabaseType, TppSQLType aSQLType) {
  // Access compares text without case already and has no UPPER.
  if (aDatabaseType == dtMSAccess) return String();
  return aDatabaseType == dtADS && aSQLType != sqBDELocal ? "UCASE" : "UPPER";
}

