// The engine's functions a server lacks, as SQL functions of the company's schema, which the
// session's search path puts before the server's own: UPPER and UCASE fold the letters of the
// engine's code page and no others, whatever the server's locale, as the folder's do; IFNULL,
// INSTR and ROUND of a double are SQLite's.
#include "platform/engine/ServerSql.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/CodePages.h"

#include <memory>

namespace sql_functions {

struct Cleared {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Answer = std::unique_ptr<PGresult, Cleared>;

// The code page's lower-case letters with an upper-case one, and those, in UTF-8.
std::pair<std::string, std::string> FoldedLetters() {
  std::string lower = "abcdefghijklmnopqrstuvwxyz\x9A\x9C\x9E\xFF", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x8A\x8C\x8E\x9F";
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) {
      lower += static_cast<char>(c);
      upper += static_cast<char>(c - 0x20);
    }
  return {AnsiToUtf8(lower), AnsiToUtf8(upper)};
}

std::string Literal(PGconn* conn, const std::string& text) {
  char* quoted = PQescapeLiteral(conn, text.data(), text.size());
  if (quoted == nullptr) RaiseEngineError(AE_STORAGE, "Out of memory.");
  std::string out = quoted;
  PQfreemem(quoted);
  return out;
}

}  // namespace sql_functions

bool HasServerFunctions(PGconn* conn, const std::string& schema) {
  using namespace sql_functions;
  const char* values[] = {schema.c_str()};
  Answer r(PQexecParams(conn,
                        "SELECT (SELECT count(DISTINCT p.proname) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n"
                        " ON n.oid = p.pronamespace WHERE n.nspname = $1"
                        " AND p.proname IN ('upper', 'ucase', 'ifnull', 'instr', 'round')) = 5",
                        1, nullptr, values, nullptr, nullptr, 0));
  return PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQgetvalue(r.get(), 0, 0)[0] == 't';
}

void MakeServerFunctions(PGconn* conn, const std::string& schema) {
  using namespace sql_functions;
  const auto [lower, upper] = FoldedLetters();
  const std::string s = schema + ".";
  const std::string made = " LANGUAGE sql IMMUTABLE PARALLEL SAFE AS ";
  const std::string statements[] = {
      "CREATE OR REPLACE FUNCTION " + s + "upper(text) RETURNS text" + made + Literal(conn, "SELECT pg_catalog.translate($1, " +
          Literal(conn, lower) + ", " + Literal(conn, upper) + ")"),
      "CREATE OR REPLACE FUNCTION " + s + "ucase(text) RETURNS text" + made + "'SELECT " + s + "upper($1)'",
      "CREATE OR REPLACE FUNCTION " + s + "ifnull(anycompatible, anycompatible) RETURNS anycompatible" + made +
          "'SELECT coalesce($1, $2)'",
      "CREATE OR REPLACE FUNCTION " + s + "instr(text, text) RETURNS integer" + made + "'SELECT pg_catalog.strpos($1, $2)'",
      "CREATE OR REPLACE FUNCTION " + s + "round(double precision, integer) RETURNS double precision" + made +
          "'SELECT pg_catalog.round($1::numeric, $2)::double precision'"};
  for (const std::string& sql : statements) {
    Answer r(PQexec(conn, sql.c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      const char* why = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
      RaiseEngineError(AE_SQL_ERROR, "The engine's SQL functions cannot be made in schema \"" + schema +
                                         "\": " + (why ? why : PQerrorMessage(conn)));
    }
  }
}
