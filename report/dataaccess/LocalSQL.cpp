/*
 * Rewrites a statement in one pass over its tokens, turning quoted tokens that stand where a value
 * belongs into literals. The token before and a stack with one Level for each open parenthesis
 * decide which ones those are. Text between rewritten tokens is copied unchanged, with the copied
 * position marking how far the output has got, so the tokens must be visited in order.
 */
#include "report/dataaccess/LocalSQL.h"

#include <vector>

#include "platform/engine/EngineError.h"
#include "platform/engine/SqlRewriter.h"
#include "platform/runtime/Strings.h"
#include "report/foundation/ReportErrors.h"

namespace {

using K = SqlToken::Kind;

bool IsComparison(const SqlToken& t) {
  if (t.kind != K::Symbol) return false;
  for (const char* op : {"=", "<>", "<", ">", "<=", ">=", "!=", "=="})
    if (t.text == op) return true;
  return false;
}

bool IsWord(const SqlToken* t, const char* aWord) { return t && t->kind == K::Word && SameText(t->text, aWord); }

// "x""y" -> 'x"y', and a ' inside doubled.
String AsLiteral(const String& aQuoted) {
  String literal = "'";
  for (std::size_t i = 1; i + 1 < aQuoted.size(); ++i) {
    const char c = aQuoted[i];
    // The bound keeps the closing quote from being taken for half of a doubled one.
    if (c == '"' && i + 2 < aQuoted.size() && aQuoted[i + 1] == '"') ++i;
    if (c == '\'') literal += '\'';
    literal += c;
  }
  return literal + "'";
}

struct Level {
  bool valueList = false;        // the parentheses of IN ( ... ) around values
  bool betweenPending = false;   // a BETWEEN waits for its AND
};

}  // namespace

String daTranslateLocalSQL(const String& aSQL) {
  std::vector<SqlToken> tokens;
  try {
    tokens = TokenizeSql(aSQL);
  } catch (const EngineError& e) {
    throw EDataError(e.what());
  }
  std::vector<Level> levels(1);
  const SqlToken* previous = nullptr;
  bool afterBetweenAnd = false;
  bool listOpened = false;  // the last token opened an IN list, which a SELECT turns into a query
  String out;
  std::size_t copied = 0;
  for (const SqlToken& t : tokens) {
    if (t.kind == K::Space) continue;
    // In IN (SELECT "a", "b" ...) the quoted names are columns, so the list stops counting as
    // values.
    if (listOpened && IsWord(&t, "SELECT")) levels.back().valueList = false;
    listOpened = false;
    bool isBetweenAnd = false;
    if (t.kind == K::Quoted) {
      const bool value = (previous && IsComparison(*previous)) || IsWord(previous, "LIKE") ||
                         IsWord(previous, "BETWEEN") || afterBetweenAnd ||
                         (levels.back().valueList && previous && previous->kind == K::Symbol &&
                          (previous->text == "(" || previous->text == ","));
      if (value) {
        out += aSQL.substr(copied, t.position - copied) + AsLiteral(t.text);
        copied = t.position + t.text.size();
      }
    } else if (t.kind == K::Symbol && t.text == "(") {
      levels.push_back({IsWord(previous, "IN"), false});
      listOpened = levels.back().valueList;
    } else if (t.kind == K::Symbol && t.text == ")") {
      // A stray closing parenthesis leaves the outermost level in place, because levels.back()
      // needs one.
      if (levels.size() > 1) levels.pop_back();
    } else if (IsWord(&t, "BETWEEN")) {
      levels.back().betweenPending = true;
    } else if (IsWord(&t, "AND") && levels.back().betweenPending) {
      // Only the first AND is taken: in x BETWEEN "A" AND "B" AND "c" = 1, "c" stays an
      // identifier.
      levels.back().betweenPending = false;
      isBetweenAnd = true;
    }
    afterBetweenAnd = isBetweenAnd;
    previous = &t;
  }
  return out + aSQL.substr(copied);
}
