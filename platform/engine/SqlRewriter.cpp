// Token-level rewriting of the engine's SQL into SQLite's.
#include "platform/engine/SqlRewriter.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/SqlFunctions.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>
#include <vector>

std::string UnquotedName(const SqlToken& t) {
  if (t.kind != SqlToken::Kind::Quoted) return t.text;
  std::string out;
  for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
    out += t.text[i];
    if (t.text[i] == '"' && t.text[i + 1] == '"') ++i;
  }
  return out;
}

namespace {

using K = SqlToken::Kind;

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '%' || c >= 0x80; }

[[noreturn]] void RaiseSqlErrorAt(const std::string& sql, std::size_t position, const std::string& why) {
  std::string near = sql.substr(position, 20);
  RaiseEngineError(AE_SQL_ERROR, why + " at position " + std::to_string(position + 1) + (near.empty() ? "" : " near \"" + near + "\"") + ".");
}

bool Is(const SqlToken& t, const char* word) { return t.kind == K::Word && SameText(t.text, word); }
bool IsSym(const SqlToken& t, const char* symbol) { return t.kind == K::Symbol && t.text == symbol; }

const std::set<std::string>& Keywords() {
  static const std::set<std::string> words = {"WHERE", "GROUP", "ORDER", "HAVING", "JOIN", "INNER", "LEFT", "RIGHT",
                                              "OUTER", "CROSS", "ON", "UNION", "LIMIT", "SET", "VALUES", "AS", "NATURAL",
                                              "USING", "EXCEPT", "INTERSECT", "SELECT", "FROM"};
  return words;
}

bool IsKeyword(const SqlToken& t) { return t.kind == K::Word && Keywords().count(UpperCase(t.text)); }

// SQLite's keywords, upper-cased.
const std::set<std::string>& SqliteKeywords() {
  static const std::set<std::string> words = {
      "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ATTACH",
      "AUTOINCREMENT", "BEFORE", "BEGIN", "BETWEEN", "BY", "CASCADE", "CASE", "CAST", "CHECK", "COLLATE",
      "COLUMN", "COMMIT", "CONFLICT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_TIME",
      "CURRENT_TIMESTAMP", "DATABASE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DELETE", "DESC", "DETACH",
      "DISTINCT", "DROP", "EACH", "ELSE", "END", "ESCAPE", "EXCEPT", "EXCLUSIVE", "EXISTS", "EXPLAIN", "FAIL",
      "FOR", "FOREIGN", "FROM", "FULL", "GLOB", "GROUP", "HAVING", "IF", "IGNORE", "IMMEDIATE", "IN", "INDEX",
      "INDEXED", "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN", "KEY",
      "LEFT", "LIKE", "LIMIT", "MATCH", "NATURAL", "NO", "NOT", "NOTNULL", "NULL", "OF", "OFFSET", "ON", "OR",
      "ORDER", "OUTER", "PLAN", "PRAGMA", "PRIMARY", "QUERY", "RAISE", "RECURSIVE", "REFERENCES", "REGEXP",
      "REINDEX", "RELEASE", "RENAME", "REPLACE", "RESTRICT", "RIGHT", "ROLLBACK", "ROW", "SAVEPOINT", "SELECT",
      "SET", "TABLE", "TEMP", "TEMPORARY", "THEN", "TO", "TRANSACTION", "TRIGGER", "UNION", "UNIQUE", "UPDATE",
      "USING", "VACUUM", "VALUES", "VIEW", "VIRTUAL", "WHEN", "WHERE", "WITH", "WITHOUT"};
  return words;
}

// Words the rewriter replaces wherever they stand unquoted.
const std::set<std::string>& RewrittenWords() {
  static const std::set<std::string> words = {"TRUE", "FALSE"};
  return words;
}

std::string BaseName(const std::string& name) {
  std::string n = name;
  std::size_t slash = n.find_last_of("/\\");
  if (slash != std::string::npos) n = n.substr(slash + 1);
  std::size_t dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

struct Rewriter {
  const std::string& sql;
  const SqlTableResolver& resolve;
  std::vector<SqlToken> all;
  std::vector<std::size_t> sig;  // significant tokens
  RewrittenSql out;
  // Replacement text per significant token; "\x01" marks a dropped token.
  std::vector<std::string> text;
  SqlDialect dialect = SqlDialect::Sqlite;

  bool Server() const { return dialect == SqlDialect::Server; }
  const SqlToken& T(std::size_t i) const { return all[sig[i]]; }
  std::size_t N() const { return sig.size(); }

  // Parses a table list starting at significant token i; answers the index after it.
  std::size_t TableList(std::size_t i, bool allowAlias) {
    for (;;) {
      if (i >= N()) RaiseSqlErrorAt(sql, sql.size(), "A table name is missing");
      const SqlToken& t = T(i);
      if (IsSym(t, "(")) RaiseSqlErrorAt(sql, t.position, "Subqueries in FROM are not supported");
      if (t.kind != K::Word && t.kind != K::Quoted) RaiseSqlErrorAt(sql, t.position, "A table name is expected");
      SqlTableRef ref;
      ref.name = UnquotedName(t);
      std::size_t first = i++;
      // NAME.ADT written without quotes.
      if (i + 1 < N() && IsSym(T(i), ".") && T(i + 1).kind == K::Word && SameText(T(i + 1).text, "ADT")) {
        ref.name += "." + T(i + 1).text;
        text[i] = text[i + 1] = "\x01";
        i += 2;
      }
      ref.alias = BaseName(ref.name);
      if (allowAlias && i < N() && Is(T(i), "AS")) {
        text[i] = "\x01";
        ++i;
      }
      if (allowAlias && i < N() && (T(i).kind == K::Word || T(i).kind == K::Quoted) && !IsKeyword(T(i))) {
        ref.alias = UnquotedName(T(i));
        text[i] = "\x01";
        ++i;
      }
      resolve(ref);
      // A table named again is read through the same attached file: a second attachment would be
      // a second reader of the file, whose lock keeps the statement's own change from committing.
      std::size_t number = out.tables.size() + 1;
      for (std::size_t k = 0; k < out.tables.size(); ++k)
        if (!ref.path.empty() && out.tables[k].path == ref.path) {
          number = k + 1;
          break;
        }
      const std::string source = Server() ? ref.sqlName : "t" + std::to_string(number) + ".data";
      text[first] = source + (allowAlias ? " AS " + AliasText(ref) : "");
      out.tables.push_back(ref);
      if (out.tables.size() > 10) RaiseSqlErrorAt(sql, t.position, "More than 10 tables in one statement");
      // Joins: ", table" or "[INNER|LEFT [OUTER]|CROSS] JOIN table ON ...".
      if (i < N() && (Is(T(i), "ON") || Is(T(i), "USING"))) i = JoinConditionEnd(i + 1);
      if (i < N() && IsSym(T(i), ",")) {
        ++i;
        continue;
      }
      if (std::size_t next = JoinOperatorEnd(i)) {
        i = next;
        continue;
      }
      return i;
    }
  }

  // At i a join operator ("[INNER|LEFT [OUTER]|CROSS] JOIN"): the index after it, else 0. A
  // function such as LEFT(...) is no operator, as no JOIN follows its name.
  std::size_t JoinOperatorEnd(std::size_t i) const {
    std::size_t j = i;
    while (j < N() && (Is(T(j), "INNER") || Is(T(j), "LEFT") || Is(T(j), "OUTER") || Is(T(j), "CROSS"))) ++j;
    return j < N() && Is(T(j), "JOIN") ? j + 1 : 0;
  }

  // The end of a join condition starting at i: the next join operator, table comma or clause at
  // the condition's own level, so a chain of joins goes on to its next table.
  std::size_t JoinConditionEnd(std::size_t i) const {
    return OwnLevelEnd(i, [&](const SqlToken& t, std::size_t at) {
      return IsSym(t, ",") || IsSym(t, ";") || JoinOperatorEnd(at) || Is(t, "WHERE") || Is(t, "GROUP") ||
             Is(t, "ORDER") || Is(t, "HAVING") || Is(t, "UNION") || Is(t, "EXCEPT") || Is(t, "INTERSECT") ||
             Is(t, "LIMIT");
    });
  }

  // The first token from i, at i's own parenthesis level, that ends what starts at i: a closing
  // parenthesis of an outer level, or a token for which endsHere answers true.
  template <typename EndsHere>
  std::size_t OwnLevelEnd(std::size_t i, EndsHere endsHere) const {
    int depth = 0;
    for (; i < N(); ++i) {
      const SqlToken& t = T(i);
      if (IsSym(t, "(")) ++depth;
      if (IsSym(t, ")") && --depth < 0) break;
      if (depth == 0 && endsHere(t, i)) break;
    }
    return i;
  }

  const SqlTableRef* TableByAlias(const std::string& alias) const {
    for (const SqlTableRef& t : out.tables)
      if (SameText(t.alias, alias) || SameText(BaseName(t.name), alias)) return &t;
    return nullptr;
  }

  // A table's alias as the statement's SQL writes it: a server folds unquoted names to lower case,
  // so its aliases are lower case there and every qualifier written for one is made the same.
  std::string AliasText(const SqlTableRef& t) const {
    return Server() ? QuoteIdentifier(LowerCase(t.alias)) : "\"" + t.alias + "\"";
  }

  std::string FieldList(const SqlTableRef& t) const {
    std::string list;
    for (const FieldDef& f : t.schema->Fields()) list += (list.empty() ? "" : ", ") + (Server() ? AliasText(t) : QuoteIdentifier(t.alias)) + "." + f.column;
    return list;
  }

  // Whether the select item [from, to) is named by the statement: a column ("c", "t.c"), or an
  // item that ends with a name of its own: "x AS n", or "x n" where x ends in a name, a literal
  // or ")".
  bool Named(std::size_t from, std::size_t to) const {
    auto isName = [](const SqlToken& t) {
      return (t.kind == K::Word && !IsReservedSqlWord(t.text)) || t.kind == K::Quoted;
    };
    if (to == from + 1) return isName(T(from));
    if (to == from + 3 && isName(T(from)) && IsSym(T(from + 1), ".") && isName(T(from + 2))) return true;
    if (to < from + 2) return false;
    const SqlToken& name = T(to - 1);
    if (!isName(name)) return false;
    const SqlToken& before = T(to - 2);
    if (Is(before, "AS") || IsSym(before, ")")) return true;
    return (before.kind == K::Word && !IsReservedSqlWord(before.text)) || before.kind == K::Quoted ||
           before.kind == K::Number || before.kind == K::String;
  }

  // A select item [from, to) naming one column of the single table, as "COL", "T.COL", with
  // "[AS] NAME" or without; records it for a dynamic cursor.
  bool PlainColumn(std::size_t from, std::size_t to) {
    if (out.tables.size() != 1) return false;
    auto isName = [&](std::size_t k) { return (T(k).kind == K::Word && !IsKeyword(T(k))) || T(k).kind == K::Quoted; };
    std::size_t k = from;
    if (k + 2 < to && isName(k) && IsSym(T(k + 1), ".")) {
      if (TableByAlias(UnquotedName(T(k))) == nullptr) return false;
      k += 2;
    }
    if (k >= to || !isName(k)) return false;
    std::string column = UnquotedName(T(k++));
    if (out.tables[0].schema->FindField(column) < 0) return false;
    std::string name = column;
    if (k < to && Is(T(k), "AS")) ++k;
    if (k < to) {
      if (k + 1 != to || !isName(k)) return false;
      name = UnquotedName(T(k));
    }
    out.columns.push_back(column);
    out.columnNames.push_back(name);
    return true;
  }

  // The conversion a field's column makes of an assigned value, as ads_stored names it; none
  // for fields whose checks see the value as stored.
  static std::string StoredKind(const FieldDef& f) {
    switch (f.type) {
      case ADS_INTEGER:
      case ADS_SHORTINT:
      case ADS_AUTOINC: return "i";
      case ADS_NUMERIC: return "n" + std::to_string(f.length) + "," + std::to_string(f.decimals);
      case ADS_LOGICAL: return "n";
      case ADS_DOUBLE:
      case ADS_CURDOUBLE: return "r";
      case ADS_RAW: return "b";
    }
    return {};
  }

  // Wraps the value [from, to) assigned to field f, so its checks see it as the column stores it.
  void WrapAssigned(std::size_t from, std::size_t to, const FieldDef* f) {
    const std::string kind = f ? StoredKind(*f) : std::string();
    if (kind.empty()) return;
    while (from < to && text[from] == "\x01") ++from;
    while (to > from && text[to - 1] == "\x01") --to;
    if (from >= to) return;
    text[from] = std::string(kStoredValueFunction) + "(" + text[from];
    text[to - 1] += StoredCallTail(*f, kind);
  }

  static std::string StoredCallTail(const FieldDef& f, const std::string& kind) {
    std::string name;
    for (char c : f.name) name += c == '\'' ? std::string("''") : std::string(1, c);
    return ", '" + kind + "', '" + name + "')";
  }

  // "INSERT ... SELECT ...": the query becomes a common table expression whose columns are
  // wrapped one by one, whatever the query's own shape ("*", unions, ordering).
  void WrapInsertedQuery(std::size_t k, const std::vector<const FieldDef*>& columns) {
    bool wrapped = false;
    for (const FieldDef* f : columns) wrapped = wrapped || (f && !StoredKind(*f).empty());
    if (!wrapped) return;
    std::string query, names, items;
    for (std::size_t j = k; j < N() && !IsSym(T(j), ";"); ++j) {
      if (text[j] == "\x01") continue;
      query += (query.empty() ? "" : " ") + text[j];
      text[j] = "\x01";
    }
    for (std::size_t n = 0; n < columns.size(); ++n) {
      const std::string column = "v" + std::to_string(n + 1);
      const std::string kind = columns[n] ? StoredKind(*columns[n]) : std::string();
      names += (n ? ", " : "") + column;
      items += (n ? ", " : "") + (kind.empty() ? column : kStoredValueFunction + ("(" + column) + StoredCallTail(*columns[n], kind));
    }
    text[0] = "WITH ads_inserted(" + names + ") AS (" + query + ") " + text[0];
    text[k] = "SELECT " + items + " FROM ads_inserted";
  }

  const FieldDef* FieldNamed(const SqlToken& t) const {
    const TableSchema& schema = *out.tables.front().schema;
    int i = schema.FindField(UnquotedName(t));
    return i < 0 ? nullptr : &schema.Fields()[static_cast<std::size_t>(i)];
  }

  // The end of the expression starting at i: a comma or closing parenthesis of its own level, or
  // a clause that ends an UPDATE's assignments.
  std::size_t ExpressionEnd(std::size_t i) const {
    return OwnLevelEnd(i, [&](const SqlToken& t, std::size_t) {
      return IsSym(t, ",") || IsSym(t, ";") || Is(t, "WHERE") || Is(t, "ORDER") || Is(t, "LIMIT");
    });
  }

  // Values of "INSERT ... [(columns)] VALUES (...), ..." and "UPDATE ... SET c = v, ...", from the
  // token after the table.
  void WrapAssignments(std::size_t k, bool insert) {
    if (out.tables.empty() || !out.tables.front().schema) return;
    if (insert) {
      std::vector<const FieldDef*> columns;
      if (k < N() && IsSym(T(k), "(")) {
        for (++k; k < N() && !IsSym(T(k), ")"); ++k) {
          if (IsSym(T(k), ",")) continue;
          if (k + 2 < N() && IsSym(T(k + 1), ".")) k += 2;
          columns.push_back(FieldNamed(T(k)));
        }
        ++k;
      } else {
        for (const FieldDef& f : out.tables.front().schema->Fields()) columns.push_back(&f);
      }
      if (k < N() && Is(T(k), "SELECT")) return WrapInsertedQuery(k, columns);
      if (k >= N() || !Is(T(k), "VALUES")) return;
      for (++k; k < N() && IsSym(T(k), "(");) {
        for (std::size_t n = 0; k < N() && !IsSym(T(k), ")"); ++n) {
          std::size_t end = ExpressionEnd(k + 1);
          WrapAssigned(k + 1, end, n < columns.size() ? columns[n] : nullptr);
          k = end;
        }
        if (k + 1 < N() && IsSym(T(k + 1), ",")) k += 2;
        else break;
      }
      return;
    }
    if (k >= N() || !Is(T(k), "SET")) return;
    while (++k < N()) {
      if (k + 2 < N() && IsSym(T(k + 1), ".")) k += 2;
      const FieldDef* f = FieldNamed(T(k));
      if (k + 1 >= N() || !IsSym(T(k + 1), "=")) return;
      std::size_t end = ExpressionEnd(k + 2);
      WrapAssigned(k + 2, end, f);
      k = end;
      if (k >= N() || !IsSym(T(k), ",")) return;
    }
  }

  void Run() {
    Tokenize();
    if (N() == 0) RaiseSqlErrorAt(sql, 0, "The statement is empty");
    const SqlToken& first = T(0);
    if (Is(first, "CREATE") || Is(first, "DROP")) return SchemaStatement(first);
    const bool select = Is(first, "SELECT");
    if (!select && !Is(first, "DELETE") && !Is(first, "INSERT") && !Is(first, "UPDATE"))
      RaiseSqlErrorAt(sql, first.position, "Unknown statement \"" + first.text + "\"");
    out.kind = select ? RewrittenSql::Kind::Select : RewrittenSql::Kind::Modify;
    RefuseStoredValueFunction();
    // Tables first, so "*" and qualifiers can be expanded.
    const Shape shape = ReadTables(select);
    if (!select) DropTableQualifiers();
    if (Server()) ServerNames();
    bool plainColumns = true;
    if (select) plainColumns = RewriteSelectList(shape.selectEnd);
    RewriteParametersAndLogicals();
    ExpandAggregateArguments();
    if (!select && shape.assignmentsAt > 0 && !Server()) WrapAssignments(shape.assignmentsAt, Is(first, "INSERT"));
    AssembleSql(select, shape.fromAt, shape.selectEnd);
    out.dynamic = select && plainColumns && out.tables.size() == 1 && !shape.subquery && !shape.grouped &&
                  !shape.distinct && !shape.joined;
    if (out.dynamic) Dynamic(shape.fromAt);
    if (out.dynamic) MakeResultNamesUnique(out.columnNames);
  }

  void Tokenize() {
    all = TokenizeSql(sql);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].kind != K::Space) sig.push_back(i);
    text.resize(N());
    // Text literals come in the caller's code page; the tables hold text as UTF-8.
    for (std::size_t i = 0; i < N(); ++i)
      text[i] = T(i).kind == K::String && T(i).text[0] == '\'' ? AnsiToUtf8(T(i).text) : T(i).text;
    // A server reads X'..' as bits: its bytes are written as bytea there.
    for (std::size_t i = 0; i < N() && Server(); ++i)
      if (T(i).kind == K::String && T(i).text[0] != '\'')
        text[i] = "'\\x" + T(i).text.substr(2, T(i).text.size() - 3) + "'::bytea";
  }

  // CREATE or DROP of a table or an index: passed on as it stands.
  void SchemaStatement(const SqlToken& first) {
    bool index = false, table = false;
    for (std::size_t i = 1; i < N() && i < 3; ++i) {
      if (Is(T(i), "INDEX")) index = true;
      if (Is(T(i), "TABLE")) table = true;
    }
    if (!index && !table) RaiseSqlErrorAt(sql, first.position, "Only tables and indexes can be created or dropped");
    out.kind = Is(first, "CREATE") ? (table ? RewrittenSql::Kind::CreateTable : RewrittenSql::Kind::CreateIndex)
                                   : (table ? RewrittenSql::Kind::DropTable : RewrittenSql::Kind::DropIndex);
    for (std::size_t i : sig) out.tokens.push_back(all[i]);
  }

  void RefuseStoredValueFunction() {
    for (std::size_t i = 0; i + 1 < N(); ++i)
      if (T(i).kind == K::Word && SameText(T(i).text, kStoredValueFunction) && IsSym(T(i + 1), "("))
        RaiseEngineError(AE_SQL_ERROR, "no such function: " + T(i).text + ".");
  }

  // Where the statement's parts are, and what it uses that a dynamic cursor cannot follow.
  struct Shape {
    std::size_t fromAt = 0, selectEnd = 0, assignmentsAt = 0;
    bool subquery = false, grouped = false, distinct = false, joined = false;
  };

  Shape ReadTables(bool select) {
    const SqlToken& first = T(0);
    Shape shape;
    int depth = 0;
    for (std::size_t i = 0; i < N(); ++i) {
      const SqlToken& t = T(i);
      if (IsSym(t, "(")) ++depth;
      if (IsSym(t, ")")) --depth;
      if (depth > 0 && Is(t, "SELECT")) shape.subquery = true;
      if (Is(t, "GROUP") || Is(t, "HAVING") || Is(t, "UNION") || Is(t, "EXCEPT") || Is(t, "INTERSECT"))
        shape.grouped = true;
      if (Is(t, "DISTINCT")) shape.distinct = true;
      if (Is(t, "JOIN")) shape.joined = true;
      if (Is(t, "FROM") && depth == 0 && shape.fromAt == 0) {
        shape.fromAt = i;
        shape.selectEnd = i;
        i = TableList(i + 1, select) - 1;
      } else if ((Is(t, "INTO") && i == 1) || (Is(first, "UPDATE") && i == 1)) {
        bool into = Is(t, "INTO");
        std::size_t at = i + (into ? 1 : 0);
        i = TableList(at, false) - 1;
        shape.assignmentsAt = i + 1;
        // INSERT without a column list means the table's fields, not its record number.
        if (into && i + 1 < N() && (Is(T(i + 1), "VALUES") || Is(T(i + 1), "SELECT"))) {
          std::string columns;
          for (const FieldDef& f : out.tables.back().schema->Fields()) columns += (columns.empty() ? "" : ", ") + f.column;
          text[at] += " (" + columns + ")";
        }
      }
    }
    if (select && shape.fromAt == 0) shape.selectEnd = N();
    return shape;
  }

  // DML names its one table without an alias; qualifiers of it are dropped.
  void DropTableQualifiers() {
    for (std::size_t i = 0; i + 2 < N(); ++i)
      if ((T(i).kind == K::Word || T(i).kind == K::Quoted) && IsSym(T(i + 1), ".") && text[i] == T(i).text &&
          TableByAlias(UnquotedName(T(i))))
        text[i] = text[i + 1] = "\x01";
  }

  // Calls each(itemStart, itemEnd) for every item [itemStart, itemEnd) of the select list, which
  // ends at selectEnd; commas inside brackets do not part items.
  template <class Each>
  void ForEachSelectItem(std::size_t selectEnd, Each each) const {
    std::size_t itemStart = 1;
    if (itemStart < selectEnd && (Is(T(itemStart), "DISTINCT") || Is(T(itemStart), "ALL"))) ++itemStart;
    int d = 0;
    for (std::size_t i = itemStart; i <= selectEnd; ++i) {
      if (i < selectEnd && IsSym(T(i), "(")) ++d;
      if (i < selectEnd && IsSym(T(i), ")")) --d;
      if (i < selectEnd && !(d == 0 && IsSym(T(i), ","))) continue;
      each(itemStart, i);
      itemStart = i + 1;
    }
  }

  // The select list: "*", "T.*", aggregates. Whether every item is a plain column of one table.
  bool RewriteSelectList(std::size_t selectEnd) {
    bool plainColumns = true, starred = false;
    ForEachSelectItem(selectEnd, [&](std::size_t itemStart, std::size_t i) {
      std::string fn, inner;
      if (i > itemStart && IsSym(T(itemStart), "*") && i - itemStart == 1) {
        std::string list;
        for (const SqlTableRef& t : out.tables) list += (list.empty() ? "" : ", ") + FieldList(t);
        if (list.empty()) RaiseSqlErrorAt(sql, T(itemStart).position, "\"*\" needs a table");
        text[itemStart] = list;
        starred = true;
        for (const SqlTableRef& t : out.tables)
          for (const FieldDef& f : t.schema->Fields()) out.resultNames.push_back(f.name);
        for (const SqlTableRef& t : out.tables) out.named.insert(out.named.end(), t.schema->Fields().size(), true);
      } else if (i - itemStart == 3 && IsSym(T(itemStart + 1), ".") && IsSym(T(itemStart + 2), "*")) {
        const SqlTableRef* t = TableByAlias(UnquotedName(T(itemStart)));
        if (!t) RaiseSqlErrorAt(sql, T(itemStart).position, "Unknown table \"" + T(itemStart).text + "\"");
        text[itemStart] = FieldList(*t);
        text[itemStart + 1] = text[itemStart + 2] = "\x01";
        plainColumns = false;  // a qualified star of a join
        for (const FieldDef& f : t->schema->Fields()) out.resultNames.push_back(f.name);
        out.named.insert(out.named.end(), t->schema->Fields().size(), true);
      } else if (PlainColumn(itemStart, i)) {
        out.named.push_back(true);
        out.resultNames.push_back(UnquotedName(T(i - 1)));
        RefuseLongName(i - 1);
      } else {
        out.named.push_back(Named(itemStart, i));
        if (out.named.back()) RefuseLongName(i - 1);
        out.resultNames.push_back(out.named.back() ? UnquotedName(T(i - 1)) : ItemText(itemStart, i));
        if (i - itemStart >= 3 && T(itemStart).kind == K::Word && IsSym(T(itemStart + 1), "(")) {
          std::string f = UpperCase(T(itemStart).text);
          if (f == "SUM" || f == "MIN" || f == "MAX" || f == "AVG" || f == "COUNT") {
            fn = f;
            int dd = 0;
            std::size_t j = itemStart + 1;
            for (; j < i; ++j) {
              if (IsSym(T(j), "(")) ++dd;
              if (IsSym(T(j), ")") && --dd == 0) break;
              if (j > itemStart + 1) inner += " " + std::string("\x02") + std::to_string(j);
            }
          }
        }
        plainColumns = false;
      }
      out.aggregate.push_back(fn);
      out.inner.push_back(inner);
    });
    return plainColumns && !(starred && !out.columns.empty());
  }

  // An expression's text as SQLite names its result column: the rewritten tokens, blank-separated.
  std::string ItemText(std::size_t from, std::size_t to) const {
    std::size_t parameter = 0;
    for (std::size_t k = 0; k < from; ++k) parameter += T(k).kind == K::Param ? 1 : 0;
    std::string item;
    for (std::size_t k = from; k < to; ++k) {
      const SqlToken& t = T(k);
      std::string word = t.kind == K::String && t.text[0] == '\'' ? AnsiToUtf8(t.text) : t.text;
      if (t.kind == K::Param) word = "?" + std::to_string(++parameter);
      if (Is(t, "TRUE") || Is(t, "FALSE")) word = Is(t, "TRUE") ? "1" : "0";
      item += (item.empty() ? "" : " ") + word;
    }
    return item;
  }

  // On a server, a name of a field is its table's column, and a qualifier of a table its alias
  // as written in FROM; an unquoted word the dialect reserves is no field's name.
  void ServerNames() {
    for (std::size_t k = 0; k < N(); ++k) {
      const SqlToken& t = T(k);
      if ((t.kind != K::Word && t.kind != K::Quoted) || text[k] != t.text) continue;
      if (k + 1 < N() && IsSym(T(k + 1), "(")) continue;
      if (k + 1 < N() && IsSym(T(k + 1), ".")) {
        if (const SqlTableRef* table = TableByAlias(UnquotedName(t))) text[k] = AliasText(*table);
        continue;
      }
      if (t.kind == K::Word && IsReservedSqlWord(t.text)) continue;
      if (k > 0 && Is(T(k - 1), "AS")) continue;
      for (const SqlTableRef& table : out.tables)
        if (const int field = table.schema->FindField(UnquotedName(t)); field >= 0) {
          text[k] = table.schema->Fields()[static_cast<std::size_t>(field)].column;
          break;
        }
    }
  }

  void RewriteParametersAndLogicals() {
    for (std::size_t i = 0; i < N(); ++i) {
      const SqlToken& t = T(i);
      if (t.kind == K::Param) {
        out.parameters.push_back(t.text.substr(1));
        text[i] = (Server() ? "$" : "?") + std::to_string(out.parameters.size());
      } else if (!Server() && (Is(t, "TRUE") || Is(t, "FALSE"))) {
        text[i] = Is(t, "TRUE") ? "1" : "0";
      }
    }
  }

  // The aggregates' arguments, now that their tokens are rewritten.
  void ExpandAggregateArguments() {
    for (std::string& inner : out.inner) {
      std::string expanded;
      for (std::size_t at = 0; at < inner.size();) {
        std::size_t mark = inner.find('\x02', at);
        if (mark == std::string::npos) break;
        std::size_t end = inner.find(' ', mark);
        std::size_t j = std::stoul(inner.substr(mark + 1, end - mark - 1));
        if (text[j] != "\x01") expanded += " " + text[j];
        at = end == std::string::npos ? inner.size() : end;
      }
      inner = expanded;
    }
  }

  // The rewritten tokens [from, to), each after a blank; dropped ones left out.
  std::string Span(std::size_t from, std::size_t to) const {
    std::string part;
    for (std::size_t i = from; i < to; ++i)
      if (text[i] != "\x01") part += " " + text[i];
    return part;
  }

  void AssembleSql(bool select, std::size_t fromAt, std::size_t selectEnd) {
    // HAVING without GROUP BY is standard SQL: the rows, even none, are one group, whose one row
    // the condition keeps or drops. The SQLite underneath groups nothing without GROUP BY, so
    // the condition over the same rows makes a LIMIT of 1 or 0 instead; a LIMIT of the statement's
    // own then applies to that result, and a closing ";" ends it.
    std::size_t havingAt = 0, havingEnd = N(), limitAt = N(), end = N();
    if (select && fromAt > 0) {
      bool grouping = false;
      int level = 0;
      for (std::size_t i = fromAt; i < N(); ++i) {
        const SqlToken& t = T(i);
        if (IsSym(t, "(")) ++level;
        if (IsSym(t, ")")) --level;
        if (level != 0) continue;
        if (Is(t, "GROUP") || Is(t, "UNION") || Is(t, "EXCEPT") || Is(t, "INTERSECT") || (IsSym(t, ";") && i + 1 < N()))
          grouping = true;
        if (Is(t, "HAVING") && havingAt == 0) havingAt = i;
        const bool closing = IsSym(t, ";") || Is(t, "LIMIT");
        if (havingAt > 0 && havingEnd == N() && (Is(t, "ORDER") || closing)) havingEnd = i;
        if (Is(t, "LIMIT") && limitAt == N()) limitAt = i;
        if (IsSym(t, ";") && end == N()) end = i;
      }
      // A server groups the rows without GROUP BY itself; a condition there names the select
      // items' expressions, not their aliases, which SQLite's reads as the items.
      if (Server() && havingAt > 0) {
        out.sql = Span(0, havingAt + 1).substr(1) + HavingWithAliasesResolved(havingAt + 1, havingEnd, selectEnd) +
                  Span(havingEnd, N());
        out.fromTail = Span(fromAt, N());
        return;
      }
      if (grouping || limitAt < havingAt) havingAt = 0;
    }
    if (havingAt > 0) {
      const std::string condition = HavingWithAliasesResolved(havingAt + 1, havingEnd, selectEnd);
      const std::string own = Span(0, havingAt).substr(1) + Span(havingEnd, std::min(limitAt, end)) +
                              " LIMIT ( SELECT CASE WHEN (" + condition + " ) THEN 1 ELSE 0 END" +
                              Span(fromAt, havingAt) + " )";
      out.sql = limitAt < end ? "SELECT * FROM ( " + own + " )" + Span(limitAt, end) : own;
      out.fromTail = Span(fromAt, havingAt);
    } else {
      const std::string whole = Span(0, N());
      out.sql = whole.empty() ? whole : whole.substr(1);
      if (select && fromAt > 0) out.fromTail = Span(fromAt, N());
    }
  }

  // A result column's name is at most 128 bytes: a longer alias is refused, not renamed.
  void RefuseLongName(std::size_t at) const {
    const std::string name = UnquotedName(T(at));
    if (name.size() > ADS_MAX_FIELD_NAME)
      RaiseSqlErrorAt(sql, T(at).position, "The column name \"" + name.substr(0, 20) + "...\" is longer than " +
                                               std::to_string(ADS_MAX_FIELD_NAME) + " characters");
  }

  // The HAVING condition [from, to) with each select item's alias replaced by its expression, as
  // the condition is read again where only the table's columns are known.
  std::string HavingWithAliasesResolved(std::size_t from, std::size_t to, std::size_t selectEnd) const {
    std::vector<std::pair<std::string, std::string>> aliases;
    ForEachSelectItem(selectEnd, [&](std::size_t itemStart, std::size_t i) {
      if (i >= itemStart + 2 && Named(itemStart, i) && !IsSym(T(i - 2), ".")) {
        const std::size_t expressionEnd = Is(T(i - 2), "AS") ? i - 2 : i - 1;
        aliases.emplace_back(UnquotedName(T(i - 1)), Span(itemStart, expressionEnd));
      }
    });
    std::string condition;
    for (std::size_t i = from; i < to; ++i) {
      const SqlToken& t = T(i);
      const bool name = (t.kind == K::Word || t.kind == K::Quoted) && !(i > from && IsSym(T(i - 1), ".")) &&
                        !(i + 1 < to && (IsSym(T(i + 1), ".") || IsSym(T(i + 1), "(")));
      const auto alias = std::find_if(aliases.begin(), aliases.end(),
                                      [&](const auto& a) { return name && SameText(a.first, UnquotedName(t)); });
      if (alias != aliases.end()) condition += " (" + alias->second + " )";
      else if (text[i] != "\x01") condition += " " + text[i];
    }
    return condition;
  }

  // The WHERE and ORDER BY of a dynamic cursor, in terms of the table's own columns.
  void Dynamic(std::size_t fromAt) {
    std::size_t i = fromAt + 1;
    while (i < N() && !Is(T(i), "WHERE") && !Is(T(i), "ORDER")) ++i;
    int parameter = 0;
    for (std::size_t j = 0; j < i; ++j)
      if (T(j).kind == K::Param) ++parameter;
    if (i < N() && Is(T(i), "WHERE")) {
      ++i;
      std::string where;
      for (; i < N() && !Is(T(i), "ORDER") && !Is(T(i), "LIMIT"); ++i) {
        const SqlToken& t = T(i);
        if ((t.kind == K::Word || t.kind == K::Quoted) && i + 1 < N() && IsSym(T(i + 1), ".") && TableByAlias(UnquotedName(t))) {
          ++i;
          continue;
        }
        if (t.kind == K::Param) {
          out.whereParameters.push_back(parameter++);
          where += " :w" + std::to_string(out.whereParameters.size());
        } else {
          where += " " + text[i];
        }
      }
      out.where = where;
    }
    if (i < N() && Is(T(i), "LIMIT")) {
      out.dynamic = false;
      return;
    }
    if (i < N() && Is(T(i), "ORDER")) {
      i += 2;
      for (; i < N(); ++i) {
        const SqlToken& t = T(i);
        if (IsSym(t, ",") || Is(t, "ASC")) continue;
        if ((t.kind == K::Word || t.kind == K::Quoted) && i + 1 < N() && IsSym(T(i + 1), ".")) {
          ++i;
          continue;
        }
        if ((t.kind != K::Word && t.kind != K::Quoted) || Is(t, "DESC") || Is(t, "COLLATE")) {
          out.dynamic = false;
          return;
        }
        out.orderBy.push_back(UnquotedName(t));
      }
    }
  }
};

}  // namespace

std::vector<SqlToken> TokenizeSql(const std::string& sql) {
  std::vector<SqlToken> tokens;
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    SqlToken t;
    t.position = i;
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      t.kind = K::Space;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      t.kind = K::Space;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      std::size_t end = sql.find("*/", i + 2);
      if (end == std::string::npos) RaiseSqlErrorAt(sql, i, "Unterminated comment");
      i = end + 2;
      t.kind = K::Space;
    } else if ((c == 'x' || c == 'X') && i + 1 < n && sql[i + 1] == '\'') {
      // A byte literal is one token: spaced out, SQLite would read a name and a text.
      std::size_t j = i + 2;
      while (j < n && std::isxdigit(static_cast<unsigned char>(sql[j]))) ++j;
      if (j >= n || sql[j] != '\'' || (j - i) % 2 != 0)
        RaiseSqlErrorAt(sql, i, "A byte literal needs an even number of hexadecimal digits between quotes");
      t.kind = K::String;
      t.text = sql.substr(i, j + 1 - i);
      i = j + 1;
      tokens.push_back(t);
      continue;
    } else if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : static_cast<char>(c);
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n) RaiseSqlErrorAt(sql, i, c == '\'' ? "Unterminated text literal" : "Unterminated quoted name");
        if (sql[j] == close) {
          // A closing character written twice stands for itself, "]]" in brackets as well.
          if (j + 1 < n && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      t.kind = c == '\'' ? K::String : K::Quoted;
      t.text = sql.substr(i, j + 1 - i);
      if (c == '[') {
        // The name in double quotes, which SQLite reads: "]]" is one "]", a '"' is doubled.
        t.text = "\"";
        for (std::size_t k = i + 1; k < j; ++k) {
          t.text += sql[k];
          if (sql[k] == '"') t.text += '"';
          if (sql[k] == ']') ++k;
        }
        t.text += "\"";
      }
      i = j + 1;
      tokens.push_back(t);
      continue;
    } else if (c == ':' && i + 1 < n && IsWordStart(static_cast<unsigned char>(sql[i + 1]))) {
      std::size_t j = i + 1;
      while (j < n && IsWordChar(static_cast<unsigned char>(sql[j]))) ++j;
      t.kind = K::Param;
      t.text = sql.substr(i, j - i);
      i = j;
      tokens.push_back(t);
      continue;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      std::size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
      t.kind = K::Number;
      t.text = sql.substr(i, j - i);
      i = j;
      tokens.push_back(t);
      continue;
    } else if (IsWordStart(c)) {
      std::size_t j = i;
      while (j < n && IsWordChar(static_cast<unsigned char>(sql[j]))) ++j;
      t.kind = K::Word;
      t.text = sql.substr(i, j - i);
      i = j;
      tokens.push_back(t);
      continue;
    } else {
      static const char* pairs[] = {"<>", "<=", ">=", "!=", "==", "||"};
      t.kind = K::Symbol;
      t.text = std::string(1, static_cast<char>(c));
      for (const char* p : pairs)
        if (sql.compare(i, 2, p) == 0) t.text = p;
      i += t.text.size();
      tokens.push_back(t);
      continue;
    }
    t.text = " ";
    tokens.push_back(t);
  }
  return tokens;
}

void MakeResultNamesUnique(std::vector<std::string>& names) {
  for (auto name = names.begin(); name != names.end(); ++name) {
    auto taken = [&](const std::string& candidate) {
      return std::any_of(names.begin(), name, [&](const std::string& n) { return SameText(n, candidate); });
    };
    if (!taken(*name)) continue;
    std::string candidate;
    for (int suffix = 1; candidate.empty() || taken(candidate); ++suffix) candidate = *name + "_" + std::to_string(suffix);
    *name = candidate;
  }
}

RewrittenSql RewriteSql(const std::string& sql, const SqlTableResolver& resolve, SqlDialect dialect) {
  Rewriter r{sql, resolve, {}, {}, {}, {}, dialect};
  r.Run();
  return std::move(r.out);
}

std::vector<std::string> SqlParameterNames(const std::string& sql) {
  std::vector<std::string> names;
  for (const SqlToken& t : TokenizeSql(sql))
    if (t.kind == K::Param) names.push_back(t.text.substr(1));
  return names;
}

bool IsReservedSqlWord(const std::string& word) {
  const std::string upper = UpperCase(word);
  return Keywords().count(upper) || RewrittenWords().count(upper) || SqliteKeywords().count(upper);
}

std::string GeneratedResultColumnName(std::string text) {
  for (char& c : text) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '%' || c == '$' || c == '#';
    if (!kept) c = '_';
  }
  return text;
}
