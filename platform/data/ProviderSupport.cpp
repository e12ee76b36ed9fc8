// SQL texts read just far enough to name their table and their order: a tokenizer that knows
// quotes, brackets, comments and nesting, then a look at the top-level clauses.
#include "platform/data/ProviderSupport.h"

#include <cctype>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// QuotedName is kept apart from Name so that a column quoted as "ORDER" is not taken for the
// keyword.
enum class TokenKind { Name, QuotedName, Number, Literal, Symbol };

struct Token {
  TokenKind kind;
  String text;  // a quoted name without its quotes
  int depth;    // parentheses around the token
};

// Digits are included, but Tokenize tests for a leading digit first, so a name cannot start with
// one.
bool IsSqlNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Both parentheses of a pair carry the depth outside them: in "A (B) C" only B has depth 1.
// Callers compare depths to stay out of subqueries and function arguments.
std::vector<Token> Tokenize(const String& sql) {
  std::vector<Token> tokens;
  int depth = 0;
  size_t i = 0;
  const size_t n = sql.size();
  // Starts on the opening quote and ends behind the closing one. When the text ends unclosed, i
  // passes n, which is why the loops test i < n and not equality.
  auto quoted = [&](char close) {
    String text;
    ++i;
    while (i < n && sql[i] != close) text += sql[i++];
    ++i;
    return text;
  };
  while (i < n) {
    char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      // An unclosed comment swallows the rest of the text.
      i = end == String::npos ? n : end + 2;
    } else if (c == '\'') {
      tokens.push_back({TokenKind::Literal, quoted('\''), depth});
    } else if (c == '"' || c == '[' || c == '`') {
      String text = quoted(c == '[' ? ']' : c);
      // A qualified name may mix quoted and plain parts: "T".NAME.
      if (!tokens.empty() && tokens.back().text == "." && tokens.size() >= 2) {
        // The dot is removed and the part joined to the token before it: DBO."T" becomes one token
        // DBO.T. It turns into a QuotedName, so it cannot match a keyword.
        tokens.pop_back();
        tokens.back().text += "." + text;
        tokens.back().kind = TokenKind::QuotedName;
      } else {
        tokens.push_back({TokenKind::QuotedName, text, depth});
      }
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t start = i;
      while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
      tokens.push_back({TokenKind::Number, sql.substr(start, i - start), depth});
    } else if (IsSqlNameChar(c)) {
      size_t start = i;
      while (i < n && IsSqlNameChar(sql[i])) ++i;
      String text = sql.substr(start, i - start);
      // The part before the dot must be a name, so a dot after some other symbol stays a token of
      // its own.
      if (!tokens.empty() && tokens.back().text == "." && tokens.size() >= 2 &&
          (tokens[tokens.size() - 2].kind == TokenKind::Name || tokens[tokens.size() - 2].kind == TokenKind::QuotedName)) {
        tokens.pop_back();
        tokens.back().text += "." + text;
      } else {
        tokens.push_back({TokenKind::Name, text, depth});
      }
    } else {
      // The depth falls before a closing parenthesis is stored and rises after an opening one,
      // which gives both the outer depth.
      if (c == ')') --depth;
      tokens.push_back({TokenKind::Symbol, String(1, c), depth});
      if (c == '(') ++depth;
      ++i;
    }
  }
  return tokens;
}

bool IsWord(const Token& t, const char* word) { return t.kind == TokenKind::Name && SameText(t.text, word); }

bool IsTableName(const Token& t) { return t.kind == TokenKind::Name || t.kind == TokenKind::QuotedName; }

// Join words are plain names to the tokenizer, so SingleTableAt needs this test to avoid reading
// LEFT in "A LEFT JOIN B" as an alias of A.
bool StartsAnotherTable(const Token& t) {
  if (t.kind == TokenKind::Symbol) return t.text == ",";
  for (const char* word : {"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "OUTER"})
    if (IsWord(t, word)) return true;
  return false;
}

// The table at position i of a FROM list, when it is the only one there.
String SingleTableAt(const std::vector<Token>& tokens, size_t i) {
  // A subquery in FROM starts with a parenthesis, not a name, and so gives an empty result.
  if (i >= tokens.size() || !IsTableName(tokens[i])) return String();
  const int depth = tokens[i].depth;
  String name = tokens[i].text;
  size_t next = i + 1;
  if (next < tokens.size() && IsWord(tokens[next], "AS")) ++next;
  // An alias: a plain name that opens no clause.
  if (next < tokens.size() && tokens[next].depth == depth && IsTableName(tokens[next]) && !StartsAnotherTable(tokens[next])) {
    bool clause = false;
    for (const char* word : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "SET", "VALUES", "LIMIT"})
      clause = clause || IsWord(tokens[next], word);
    if (!clause) ++next;
  }
  // Looks behind the alias: "A x, B" gives an empty result, while "A x WHERE" gives A. In "T (A,
  // B)" the parenthesis comes next, so the column list's commas do not count.
  if (next < tokens.size() && tokens[next].depth == depth && StartsAnotherTable(tokens[next])) return String();
  return name;
}

}  // namespace

// Statements that start with another word give an empty name. The result keeps its qualifier but
// loses its quotes.
String GetTableNameFromSQL(const String& sql) {
  std::vector<Token> tokens = Tokenize(sql);
  if (tokens.empty()) return String();
  const Token& first = tokens[0];
  if (IsWord(first, "UPDATE")) return SingleTableAt(tokens, 1);
  if (IsWord(first, "INSERT")) return tokens.size() > 1 && IsWord(tokens[1], "INTO") ? SingleTableAt(tokens, 2) : String();
  if (!IsWord(first, "SELECT") && !IsWord(first, "DELETE")) return String();
  // Only a FROM outside parentheses counts, so "SELECT EXTRACT(YEAR FROM D) FROM T" gives T.
  for (size_t i = 1; i < tokens.size(); ++i)
    if (tokens[i].depth == 0 && IsWord(tokens[i], "FROM")) return SingleTableAt(tokens, i + 1);
  return String();
}

// With CITY as the second field, "ORDER BY C.NAME DESC, 2" gives Fields "NAME;CITY" and DescFields
// "NAME". An item that cannot be read yields null for the whole order, not a partial index.
std::unique_ptr<TIndexDef> GetIndexForOrderBy(const String& sql, TDataSet* dataSet) {
  std::vector<Token> tokens = Tokenize(sql);
  size_t at = 0;
  // The last match wins, and an ORDER BY inside parentheses, as in a window function, is passed
  // over. A match sets at to 2 or more, so 0 can mean none.
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].depth == 0 && IsWord(tokens[i], "ORDER") && IsWord(tokens[i + 1], "BY")) at = i + 2;
  if (at == 0) return nullptr;
  String fields, descFields;
  size_t i = at;
  while (i < tokens.size()) {
    const Token& item = tokens[i];
    if (item.depth != 0 || item.text == ";") break;
    String name;
    if (item.kind == TokenKind::Number) {
      int position = StrToIntDef(item.text, 0);
      // Positions count from 1 and need a dataset to name the field; "1.5" reads as 0 and is
      // refused. The lookup relies on the fields standing in select-list order.
      if (!dataSet || position < 1 || position > dataSet->FieldCount()) return nullptr;
      name = dataSet->Fields()->Fields(position - 1)->FieldName();
    } else if (IsTableName(item)) {
      name = item.text.substr(item.text.rfind('.') == String::npos ? 0 : item.text.rfind('.') + 1);
    } else {
      return nullptr;
    }
    ++i;
    bool descending = false;
    if (i < tokens.size() && (IsWord(tokens[i], "ASC") || IsWord(tokens[i], "DESC"))) descending = IsWord(tokens[i++], "DESC");
    fields += (fields.empty() ? "" : ";") + name;
    if (descending) descFields += (descFields.empty() ? "" : ";") + name;
    if (i >= tokens.size() || tokens[i].text == ";") break;
    // "UPPER(NAME)" ends here: UPPER was read as a column, but a parenthesis follows it.
    if (tokens[i].text != ",") return nullptr;  // an expression, or a clause we do not read
    ++i;
  }
  if (fields.empty()) return nullptr;
  // The definition belongs to no collection; the caller owns it.
  auto def = std::make_unique<TIndexDef>(nullptr);
  def->SetFields(fields);
  def->SetDescFields(descFields);
  return def;
}

// An empty types set takes all definitions; otherwise one shared option is enough. A null
// indexDefs gives an empty list, so the result itself is never null.
std::unique_ptr<TIndexDefs> GetIndexDefs(TIndexDefs* indexDefs, TIndexOptions types) {
  auto copies = std::make_unique<TIndexDefs>(nullptr);
  if (!indexDefs) return copies;
  // Brings the definitions up to date before they are counted and copied.
  indexDefs->Update();
  for (int i = 0; i < indexDefs->Count(); ++i) {
    TIndexDef* def = indexDefs->Items(i);
    if (!types.Empty() && (types * def->Options()).Empty()) continue;
    copies->AddIndexDef()->Assign(def);
  }
  return copies;
}

// The base provider answers of a dataset -------------------------------------------------------

void TDataSet::PSExecute() { DatabaseError("The dataset cannot execute commands", Name()); }

Integer TDataSet::PSExecuteStatement(const String& sql, TParams* params, std::unique_ptr<TDataSet>* resultSet) {
  (void)sql;
  (void)params;
  (void)resultSet;
  // No return follows, so this relies on DatabaseError always throwing.
  DatabaseError("The dataset cannot run SQL statements", Name());
}

// Names are joined by semicolons in field order; without key fields the result is empty.
String TDataSet::PSGetKeyFields() {
  String keys;
  for (Integer i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()->Fields(i);
    if (field->ProviderFlags().Contains(pfInKey)) keys += (keys.empty() ? "" : ";") + field->FieldName();
  }
  return keys;
}

void TDataSet::PSSetParams(TParams* params) {
  // A null or empty list is accepted, so callers can pass their parameters without checking first.
  if (params && params->Count() > 0) DatabaseError("The dataset takes no parameters", Name());
}

// Clearing both lists reports no master-detail link and keeps a caller's earlier entries from
// being taken for one.
void TDataSet::GetProviderAttributes(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
}
