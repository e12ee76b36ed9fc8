// The engine's SQL dialect rewritten into SQLite's, token by token: table names (plain, quoted
// "NAME.ADT", any case) become the attached table files, ":name" parameters become positional,
// TRUE and FALSE become 1 and 0, text literals become UTF-8, and "*" becomes the tables' field
// lists. Also recognises the statements that give dynamic cursors and the DDL forms.
#pragma once

#include "platform/engine/TableSchema.h"

#include <functional>
#include <string>
#include <vector>

struct SqlToken {
  enum class Kind { Space, Word, Quoted, String, Number, Param, Symbol };
  Kind kind = Kind::Space;
  std::string text;
  std::size_t position = 0;  // in the statement text, 0-based
};

// Throws 7200 for an unterminated literal or identifier, or a malformed byte literal.
std::vector<SqlToken> TokenizeSql(const std::string& sql);
// A name token's text without its double quotes (a doubled quote inside is one).
std::string UnquotedName(const SqlToken& t);

struct SqlTableRef {
  std::string name;   // as written, quotes removed
  std::string alias;  // as written, or the name without its extension
  std::string path;   // resolved table file
  const TableSchema* schema = nullptr;
  std::string sqlName;  // a server's table as its SQL names it; empty: the attached file tN
};

// SQLite's SQL over the attached table files, or a database server's over its schema's tables:
// there TRUE and FALSE stay, parameters are $n, byte literals bytea, a name of a field its
// column, and the values assigned are converted by the server's own columns.
enum class SqlDialect { Sqlite, Server };

struct RewrittenSql {
  enum class Kind { Select, Modify, CreateTable, CreateIndex, DropTable, DropIndex };
  Kind kind = Kind::Select;
  std::string sql;  // SQLite's text; table i is attached as t<i+1>
  std::vector<SqlTableRef> tables;
  std::vector<std::string> parameters;  // names by occurrence
  // Dynamic cursor: one table, plain columns.
  bool dynamic = false;
  std::string where;                   // parameters written :w1 ...
  std::vector<int> whereParameters;    // statement parameter (0-based) of :w1 ...
  std::vector<std::string> orderBy;    // plain column names
  // The listed columns of a dynamic cursor (none for "*"): each one's table column and result name.
  std::vector<std::string> columns;
  std::vector<std::string> columnNames;
  // Select items: the expression inside SUM/MIN/MAX/AVG/COUNT, for result types.
  std::vector<std::string> aggregate;  // function name per result column ("" when none)
  std::vector<std::string> inner;      // its argument text
  // Per result column ("*" counts each column it stands for): whether the statement names it, by
  // an alias ("x AS n", "x n") or as a column ("c", "t.c").
  std::vector<bool> named;
  // Per result column: the name the folder's query gives it (a field's, an alias or column as
  // written, or an expression's text), before the rules of result names apply.
  std::vector<std::string> resultNames;
  std::string fromTail;                // " FROM ..." of the rewritten statement
  std::vector<SqlToken> tokens;        // the DDL statement's tokens
};

// Resolves a table name to its file and schema; throws naming the table when it is missing.
using SqlTableResolver = std::function<void(SqlTableRef&)>;

// Result column names: one already taken by an earlier column (letter case aside) becomes
// name_1, name_2 ..., the first of these that is free.
void MakeResultNamesUnique(std::vector<std::string>& names);

// Throws 7200 with the position for statements it cannot read.
RewrittenSql RewriteSql(const std::string& sql, const SqlTableResolver& resolve,
                        SqlDialect dialect = SqlDialect::Sqlite);

// The parameter names of a statement, by occurrence; throws only for unterminated texts.
std::vector<std::string> SqlParameterNames(const std::string& sql);

// Whether a word cannot stand unquoted as a name in a statement: a word the rewriter reads
// (a clause keyword, TRUE, FALSE) or one of SQLite's keywords, which the statement meets after
// rewriting. Any letter case.
bool IsReservedSqlWord(const std::string& word);

// The name the engine gives a result column the statement does not name, made from the item's
// text: every character but an ASCII letter or digit, "_", "%", "$" and "#" becomes "_" (empty,
// or longer than a field name may be, it takes the column's place instead: the caller's part).
// Before result columns kept the names statements give them, a result read whole named every
// column so, from the name in the code page ("my col" was my_col, a letter outside ASCII one
// "_"); layouts saved then still name those columns that way.
std::string GeneratedResultColumnName(std::string text);
