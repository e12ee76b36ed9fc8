// Identifier quoting, alias words and column aliases by database product.
#include "report/dataaccess/Dialect.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/Field.h"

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
  static const char kForcing[] = " \"!#$%&()*+,-./:;<=>?@[]^`{|}~";
  for (std::size_t i = 0; i < aText.size(); ++i) {
    const char c = aText[i];
    if (c == '$' && aDatabaseType == dtInterBase) continue;
    if (std::memchr(kForcing, c, sizeof kForcing - 1)) return static_cast<Integer>(i + 1);
  }
  return 0;
}

bool NeedsQuoting(const String& aText, TppDatabaseType aDatabaseType) {
  return NeedsQuotingAt(aText, aDatabaseType) != 0 || (!aText.empty() && aText[0] == '_');
}

void daQuoteIdentifier(String& aText, TppDatabaseType aDatabaseType, const TdaReservedWordTest& aIsReservedWord) {
  if (Trim(aText).empty()) return;
  if (!NeedsQuoting(aText, aDatabaseType) && !(aIsReservedWord && aIsReservedWord(aText))) return;
  if (aDatabaseType == dtMSAccess || aDatabaseType == dtApollo) aText = "[" + aText + "]";
  else aText = "\"" + aText + "\"";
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
  if (aMaxLength > 0 && collapsed.size() > static_cast<std::size_t>(aMaxLength))
    collapsed.resize(static_cast<std::size_t>(aMaxLength));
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
  if (aMaxLength > 0 && base.size() > static_cast<std::size_t>(room)) base.resize(static_cast<std::size_t>(room));
  for (Integer n = 2;; ++n) {
    const String candidate = base + (n <= 9 ? "_" + IntToStr(n) : IntToStr(n));
    if (!taken(candidate)) {
      aAlias = candidate;
      return;
    }
  }
}
