// The server backend: a company is one schema of a PostgreSQL database, reached through libpq.
//
// Connecting: AdsConnect60 with ADS_REMOTE_SERVER among its server types and a path
// "postgresql://[user@]host[:port]/database?schema=NAME" (or an alias whose path is one; libpq's own
// parameters pass through, host= may name a socket folder) opens one session on one schema,
// "public" when none is named. The schema name is a plain lower-case identifier, never quoted and
// never the server's own, and the session's search path is that schema alone, so no name the
// engine writes reaches another schema (the server's own catalog aside, whose functions the
// schema's may stand in for). A schema holds a company when it has the engine's table
// list ace_catalog (file_name text, one row per table file name). A wrong host, port, database,
// password, schema or table list, and a server older than PostgreSQL 13, are refused by name,
// having only read the server's catalogs; a table whose rows' table is missing, or lacks a column
// or has one of another type than its field's, is refused by name at its open. The
// session ends with the connection; a read-only connection makes its transactions read-only.
//
// Built so far: the above, the connection's type and server ("host:port", the socket folder for
// a socket), the table list, moving a company in and out (CompanyMove.h), a table's open,
// walks, seeks, scopes, filters, writes, locks and the connection's transaction (ServerTable.cpp,
// ServerCursor.cpp), and SQL statements (ServerSql.h). What needs a table file (index files,
// encryption, packing) is refused by name, never done in the working folder. How it maps:
// - A table file NAME.adt is the table "name" of the schema (lower-cased, quoted as needed):
//   ace_recno bigint, the primary key, from its own sequence "name_recno" (sequences never go
//   back, so numbers are never reused; it stands at the folder's last number handed out; a
//   transaction, whose rows show together at its commit, takes them a growing block at a time); one
//   column per field, named after it in lower case: logical boolean, numeric numeric, date date,
//   character varchar(length), varchar and memo text, binary, image and raw bytea, double double
//   precision, integer and autoinc integer, shortint smallint, time time(3), timestamp
//   timestamp(3); and per index, in its order, ace_key_N bytea holding the key KeyBuilder makes on
//   the client, under a B-tree on (key, ace_recno), unique on the key for a unique index. The
//   server orders bytea by memcmp and then length, as SQLite orders blobs, so an index walks in
//   the same order by the same raw keys, and seeks and scopes are "key >= $1 ORDER BY key,
//   ace_recno" batches, as the cursor's read-ahead is now (tests/ServerKeyOrderTest.cpp): each a
//   statement the session prepared once, its rows in binary form, cast to the field's type.
// - The catalogue: ace_catalog (file_name, table_name, default_index, encrypted), ace_fields
//   (file_name, position, name, type, length, decimals, column_name) and ace_indexes (file_name,
//   position, name, segments, is_unique, descending, case_insensitive, key_column) give the
//   table and index definitions back; ace_dictionaries (file_name, content) keeps a dictionary
//   file whole, its users and sealed passwords as the folder had them.
// - Record locks, table locks and open modes are session advisory locks keyed by the table's oid
//   (ServerTable.cpp), which the server drops with the session: a killed clerk leaves none. A
//   transaction's first append to a table holds the table lock's shared side until it ends, so
//   no other clerk locks the table under its appends and the later ones ask nothing.
// - A connection's transaction is one server transaction over all its tables; a write the server
//   refuses in it is taken back alone (a savepoint, sent with the write in one exchange). A live cursor sees other clerks' commits at
//   its next batch, each batch being a statement of its own. The write stamp is the table's change
//   number (ace_catalog.changes, raised by each transaction that writes the table, read with each
//   batch and by EngineGetWriteStamp) plus the connection's own writes: read-ahead rows hold while
//   it does; an edit reads the row again, a return to its row asks the change number first.
// - The engine's SQL dialect goes through the same token rewriter (SqlDialect::Server), table
//   names to the schema's tables through ace_catalog, field names to their columns; the engine's
//   functions the server lacks are SQL functions of the schema, made with the move or at connect,
//   before the server's own in the search path; a change keeps numbers, keys and the change
//   number as a table's write does, is refused whole when it reaches a row another session holds
//   locked, and is a part of the connection's transaction (taken back
//   alone when refused, a savepoint). Text that could reach past the schema is refused. A query a
//   folder answers with a live cursor gets one on the table here too (ServerSqlLive.cpp): the
//   table's own cursor, its WHERE a part of each batch's statement.
// - Dictionary users are server roles, their passwords the roles' (AdsConnect60's user and
//   password). An encrypted table is decrypted on the client when it moves and relies on the
//   server's own protection then (roles, grants, TLS): its password hides its rows neither from
//   the server's administrator nor from any role granted the schema. The catalogue keeps that it
//   was encrypted, for the move back; the table password does not gate its opening on the server
//   yet (the catalogue keeps no key verifier).
#include "platform/engine/StorageBackend.h"
#include "platform/engine/ServerLink.h"
#include "platform/engine/ServerTable.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/ServerSql.h"
#include "platform/runtime/Strings.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <fnmatch.h>
#include <map>
#include <utility>

namespace {

constexpr int kOldestServer = 130000;  // PostgreSQL 13
constexpr const char* kCatalog = "ace_catalog";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The address without its "schema" parameter, which is the engine's and not libpq's; "public"
// when the address names none.
std::pair<std::string, std::string> SplitSchema(const std::string& address) {
  const std::size_t query = address.find('?');
  if (query == std::string::npos) return {address, "public"};
  std::string schema = "public";
  std::string kept;
  std::size_t start = query + 1;
  while (start <= address.size()) {
    std::size_t end = address.find('&', start);
    if (end == std::string::npos) end = address.size();
    const std::string part = address.substr(start, end - start);
    if (part.rfind("schema=", 0) == 0) {
      schema = PercentDecoded(part.substr(7));
    } else if (!part.empty()) {
      kept += (kept.empty() ? "" : "&") + part;
    }
    start = end + 1;
  }
  return {address.substr(0, query) + (kept.empty() ? "" : "?" + kept), schema};
}

// A company's schema is named as an unquoted identifier: lower-case letters, digits and "_",
// not the server's own.
bool PlainSchemaName(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  if (!(std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return name.rfind("pg_", 0) != 0 && name != "information_schema";
}

class ServerBackend final : public StorageBackend {
 public:
  ServerBackend(ServerSession session, std::string server, std::string where)
      : link_(std::move(session), std::move(where)), server_(std::move(server)) {}

  UNSIGNED16 ConnectionType() const override { return ADS_REMOTE_SERVER; }
  std::string ServerName() const override { return server_; }
  const std::string& Folder() const override {
    RaiseEngineError(AE_NOT_SUPPORTED,
                     "The company in " + link_.Where() + " is on a database server and has no folder of table files.");
  }
  ServerSql* Sql() override { return sql_.get(); }
  std::vector<std::string> TableNames(const std::string& mask) const override {
    const std::string pattern = UpperCase(mask.empty() ? "*.adt" : mask);
    ServerResult r = link_.Run("SELECT file_name FROM " + link_.Schema() + "." + kCatalog + " ORDER BY file_name");
    std::vector<std::string> names;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      std::string name = PQgetvalue(r.get(), row, 0);
      if (fnmatch(pattern.c_str(), UpperCase(name).c_str(), 0) == 0) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::shared_ptr<TableRows> OpenRows(const std::string& name) override {
    std::erase_if(tables_, [](const auto& entry) { return entry.second.expired(); });
    const std::string key = UpperCase(ServerFileName(name));
    if (auto it = tables_.find(key); it != tables_.end())
      if (auto rows = it->second.lock()) return rows;
    auto rows = OpenServerTable(link_, name);
    tables_[key] = rows;
    return rows;
  }
  bool CreateTable(const std::string& name, const TableSchema& schema, const std::string& defaultIndex) override {
    CreateServerTable(link_, name, schema, defaultIndex);
    return true;
  }
  bool Transaction(Step step) override {
    if (step == Step::Begin) link_.Begin();
    else if (step == Step::Commit) link_.Commit();
    else link_.Rollback();
    return true;
  }

  // Opens the session on the schema: checks the server's version, the schema and its table list.
  void Check(bool readOnly) {
    PGconn* conn = link_.Conn();
    // The number server_version_num holds, which the server reports as the session starts: a
    // server too old is refused before anything is asked of it.
    if (PQserverVersion(conn) < kOldestServer) {
      const char* version = PQparameterStatus(conn, "server_version");
      RaiseEngineError(AE_NOT_SUPPORTED, "Server " + Quoted(server_) + " runs PostgreSQL " +
                                             (version ? version : "of an unknown version") +
                                             "; the engine needs PostgreSQL 13 or later.");
    }
    const std::string& schema = link_.Schema();
    if (PQntuples(link_.Run("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {Text(schema)}).get()) == 0)
      RaiseEngineError(AE_PATH_NOT_FOUND, "There is no " + link_.Where() + ".");
    if (PQntuples(link_.Run("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                            " WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind = 'r'",
                            {Text(schema), Text(kCatalog)})
                      .get()) == 0)
      RaiseEngineError(AE_PATH_NOT_FOUND, "The " + link_.Where() + " holds no company: its table list " +
                                              Quoted(kCatalog) + " is missing.");
    ServerResult shape(PQexec(conn, ("SELECT file_name::text FROM " + schema + "." + kCatalog + " LIMIT 0").c_str()));
    if (PQresultStatus(shape.get()) != PGRES_TUPLES_OK)
      RaiseEngineError(AE_TABLE_DAMAGED, "The table list " + Quoted(kCatalog) + " of the " + link_.Where() +
                                             " has the wrong shape: " + ServerMessage(shape.get()));
    // Unqualified names reach this schema only, and then the server's own catalog.
    link_.Run("SELECT pg_catalog.set_config('search_path', $1, false)", {Text(schema + ", pg_catalog")});
    // Values travel in the text the engine reads, whatever the server's defaults. Prepared
    // statements are planned at each run, on the table's pages as they are then: the plan the
    // server would keep after a statement's first runs, made while its statistics showed a few
    // rows, scans the whole table, and a transaction filling the table (whose rows no statistics
    // see until it commits) would read all of it at every seek and every row read back.
    for (const char* setting : {"DateStyle=ISO, YMD", "IntervalStyle=postgres", "standard_conforming_strings=on",
                                "extra_float_digits=1", "plan_cache_mode=force_custom_plan"}) {
      const std::string s = setting;
      link_.Run("SELECT pg_catalog.set_config($1, $2, false)", {Text(s.substr(0, s.find('='))), Text(s.substr(s.find('=') + 1))});
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    // A company moved in by an earlier version lacks them; a clerk without the right to make
    // them gets the server's own message when a statement calls one.
    if (!readOnly && !HasServerFunctions(conn, schema)) {
      try {
        MakeServerFunctions(conn, schema);
      } catch (const EngineError&) {
      }
    }
    if (readOnly) link_.Run("SELECT pg_catalog.set_config('default_transaction_read_only', 'on', false)");
    sql_ = std::make_unique<ServerSql>(link_, [this](const std::string& file) {
      if (auto it = tables_.find(UpperCase(file)); it != tables_.end())
        if (auto rows = it->second.lock()) rows->ChangedElsewhere();
    });
  }

 private:
  static ServerParam Text(std::string text) { return {std::move(text), false}; }

  ServerLink link_;
  std::string server_;
  // The tables the connection's cursors have open, by upper-case file name.
  std::map<std::string, std::weak_ptr<TableRows>> tables_;
  std::unique_ptr<ServerSql> sql_;
};

// What a failed connection names: its server and database as the address gave them.
std::string Described(PGconn* conn) {
  const char* host = PQhost(conn);
  const char* port = PQport(conn);
  const char* db = PQdb(conn);
  return "database " + Quoted(db ? db : "") + " on server " +
         Quoted(std::string(host ? host : "") + ":" + (port ? port : ""));
}

}  // namespace

bool NamesServer(const std::string& path) {
  const std::string lower = LowerCase(path.substr(0, 13));
  return lower.rfind("postgresql://", 0) == 0 || lower.rfind("postgres://", 0) == 0;
}

ServerSession OpenServerSession(const std::string& address, const std::string& user, const std::string& password,
                                const std::string& application) {
  auto [uri, schema] = SplitSchema(address);
  if (!PlainSchemaName(schema))
    RaiseEngineError(AE_INVALID_ARGUMENT, "Schema name " + Quoted(schema) +
                                              " is not a company's: it is one of lower-case letters, digits and \"_\""
                                              " that needs no quoting, and not the server's own.");
  char* parseError = nullptr;
  PQconninfoOption* parsed = PQconninfoParse(uri.c_str(), &parseError);
  if (parsed == nullptr) {
    const std::string why = ServerMessage(parseError);
    PQfreemem(parseError);
    RaiseEngineError(AE_INVALID_ARGUMENT, "The server address is not valid: " + why);
  }
  std::vector<std::pair<std::string, std::string>> settings;
  for (PQconninfoOption* o = parsed; o->keyword != nullptr; ++o)
    if (o->val != nullptr) settings.emplace_back(o->keyword, o->val);
  PQconninfoFree(parsed);
  auto set = [&](const std::string& key, const std::string& value, bool overrides) {
    auto it = std::find_if(settings.begin(), settings.end(), [&](const auto& s) { return s.first == key; });
    if (it == settings.end()) settings.emplace_back(key, value);
    else if (overrides) it->second = value;
  };
  if (!user.empty()) set("user", user, true);
  if (!password.empty()) set("password", password, true);
  set("connect_timeout", "10", false);
  set("application_name", application, false);
  set("client_encoding", "UTF8", true);
  std::vector<const char*> keys, values;
  for (const auto& [key, value] : settings) {
    keys.push_back(key.c_str());
    values.push_back(value.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  ServerSession session{ServerSession::Conn(PQconnectdbParams(keys.data(), values.data(), 0)), schema};
  PGconn* conn = session.conn.get();
  if (conn == nullptr) RaiseEngineError(AE_STORAGE, "Out of memory.");
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string why = ServerMessage(PQerrorMessage(conn));
    const bool refused = PQconnectionNeedsPassword(conn) ||
                         (PQconnectionUsedPassword(conn) && why.find("password") != std::string::npos);
    const char* who = PQuser(conn);
    if (refused)
      RaiseEngineError(AE_LOGIN_FAILED, "The " + Described(conn) + " refused user " + Quoted(who ? who : "") +
                                            ": " + why);
    RaiseEngineError(AE_PATH_NOT_FOUND, "The " + Described(conn) + " could not be reached: " + why);
  }
  return session;
}

std::unique_ptr<StorageBackend> ConnectServerBackend(const std::string& address, const std::string& user,
                                                     const std::string& password, bool readOnly) {
  ServerSession session = OpenServerSession(address, user, password, "kovar");
  PGconn* conn = session.conn.get();
  const char* host = PQhost(conn);
  std::string server = std::string(host ? host : "") + ":" + PQport(conn);
  std::string where = "schema " + Quoted(session.schema) + " of database " + Quoted(PQdb(conn)) + " on server " +
                      Quoted(server);
  auto backend = std::make_unique<ServerBackend>(std::move(session), std::move(server), std::move(where));
  backend->Check(readOnly);
  return backend;
}
