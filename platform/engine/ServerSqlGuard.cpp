// What SQL text may reach on a server: the company's tables through the statement's FROM, and the
// functions of the engine's dialect. Everything else the server could name (its catalog, other
// schemas, functions that read files or settings, a second statement) is refused before the
// text is sent, naming what.
#include "platform/engine/ServerSql.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/Strings.h"

#include <set>

namespace sql_guard {

using K = SqlToken::Kind;

// The dialect's functions: SQL's own and the engine's that MakeServerFunctions gives the schema.
const std::set<std::string>& AllowedFunctions() {
  // Built once, on the first call. Entries must be lower case, because the caller looks a word up
  // through LowerCase.
  static const std::set<std::string> names = {
      "abs",    "avg",      "ceil",  "ceiling", "char_length", "coalesce", "concat", "count",  "extract", "floor",
      "ifnull", "instr",    "lcase", "left",    "length",      "lower",    "lpad",   "ltrim",  "max",     "min",
      "mod",    "nullif",   "position", "power", "replace",    "right",    "round",  "rpad",   "rtrim",   "sign",
      "sqrt",   "strpos",   "substr", "substring", "sum",      "trim",     "trunc",  "ucase",  "upper"};
  return names;
}

bool IsName(const SqlToken& t) { return t.kind == K::Word || t.kind == K::Quoted; }
bool IsSym(const SqlToken& t, const char* s) { return t.kind == K::Symbol && t.text == s; }
// Matches an unquoted word only, so a column written "from" in double quotes is a name here and
// never the keyword.
bool Is(const SqlToken& t, const char* w) { return t.kind == K::Word && SameText(t.text, w); }

// Token positions count from 0 and the message from 1: a token at position 0 is reported as
// position 1.
[[noreturn]] void Refuse(const SqlToken& at, const std::string& why) {
  RaiseEngineError(AE_SQL_ERROR, why + " (position " + std::to_string(at.position + 1) +
                                     "); the statement was not run on the server.");
}

}  // namespace sql_guard

using namespace sql_guard;

// Returns quietly when the text may be sent and raises at the first token that breaks a rule. With
// a null tables the check of qualifiers against the statement's tables is skipped; the other rules
// still hold.
void RefuseReachingPastTheCompany(const std::string& sql, const std::vector<SqlTableRef>* tables) {
  std::vector<SqlToken> t;
  // Spaces are dropped so that neighbours in t are neighbours in the grammar: in "lower (x)" the
  // token after the word is the parenthesis.
  for (SqlToken& token : TokenizeSql(sql))
    if (token.kind != K::Space) t.push_back(std::move(token));
  const bool select = !t.empty() && Is(t[0], "SELECT");
  int froms = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const SqlToken& token = t[i];
    const bool call = i + 1 < t.size() && IsSym(t[i + 1], "(");
    // In "INSERT INTO orders (id)" the parenthesis opens a column list, so a name after INTO or
    // UPDATE is not taken for a function call.
    const bool target = i > 0 && (Is(t[i - 1], "INTO") || Is(t[i - 1], "UPDATE"));
    if (IsSym(token, ";")) {
      // A semicolon that ends the text passes; one followed by any other token, even a second
      // semicolon, does not.
      if (i + 1 < t.size()) Refuse(t[i + 1], "A second statement after \";\" is not taken");
    } else if (token.kind == K::Symbol && token.text.find('$') != std::string::npos) {
      Refuse(token, "\"$\" is not part of the engine's SQL");
    } else if (Is(token, "FROM") && ++froms > 1) {
      Refuse(token, "A second FROM (a subquery or another query over tables) is not taken on a server");
    } else if (select && Is(token, "INTO")) {
      Refuse(token, "SELECT ... INTO would make a table; it is not taken");
    } else if (Is(token, "TABLE") && !Is(t[0], "CREATE") && !Is(t[0], "DROP")) {
      // PostgreSQL reads "TABLE orders" as a whole query, which would reach a table without any
      // FROM to check.
      Refuse(token, "\"TABLE\" names a table outside FROM; it is not taken");
    } else if (call && !target && token.kind == K::Quoted) {
      // A quoted name before a parenthesis is refused even when the list holds it: "lower"(x)
      // fails where lower(x) passes.
      Refuse(token, "no such function: " + UnquotedName(token) + " is not one of the engine's SQL");
    } else if (call && !target && token.kind == K::Word && !IsReservedSqlWord(token.text) &&
               !AllowedFunctions().count(LowerCase(token.text))) {
      Refuse(token, "no such function: " + token.text + " is not one of the engine's SQL");
    }
    if (!IsName(token) || i + 2 >= t.size() || !IsSym(t[i + 1], ".") || !(IsName(t[i + 2]) || IsSym(t[i + 2], "*")))
      continue;
    const std::string qualified = UnquotedName(token) + "." + (IsName(t[i + 2]) ? UnquotedName(t[i + 2]) : "*");
    const bool tableAt = i > 0 && (Is(t[i - 1], "FROM") || Is(t[i - 1], "JOIN") || target);
    // In "FROM orders.adt" the dot belongs to a file name, so an unquoted ADT after it is let
    // through; "FROM other.orders" is refused.
    if (tableAt && !Is(t[i + 2], "ADT"))
      Refuse(token, "Table \"" + qualified + "\" is named with a schema; a company's tables are named alone");
    if (i + 4 < t.size() && IsSym(t[i + 3], ".") && IsName(t[i + 4]))
      Refuse(token, "\"" + qualified + "." + UnquotedName(t[i + 4]) + "\" names another schema's object");
    // From here the name is a qualifier outside a table's place, as in o.total or orders.*, and
    // must be an alias or a table of the statement.
    if (tables == nullptr || tableAt) continue;
    bool known = false;
    for (const SqlTableRef& ref : *tables) {
      std::string base = ref.name;
      // Only the last extension is cut: a table named orders.adt with alias o makes both
      // orders.total and o.total known.
      if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base = base.substr(0, dot);
      known = known || SameText(ref.alias, UnquotedName(token)) || SameText(base, UnquotedName(token));
    }
    if (!known) Refuse(token, "\"" + qualified + "\" names no table of the statement; another schema is not reached");
  }
}
