// SQL statements on a company on a database server: the engine's dialect rewritten for the
// server by the token rewriter (SqlRewriter.h), its tables those of the company's catalogue,
// refused where it could reach past the company's schema; queries answered as the folder's are
// (a result table typed as its query would type it); data changes keeping record numbers, index
// keys and the tables' change numbers as the engine's own writes keep them.
#pragma once

#include "platform/engine/Ace.h"
#include "platform/engine/ServerLink.h"
#include "platform/engine/SqlRewriter.h"
#include "platform/engine/SqlValue.h"
#include "platform/engine/TableSchema.h"

#include <libpq-fe.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TableFile;

class ServerSql {
 public:
  // The link, the connection's session and transaction, stays the backend's; changed is told the
  // file name of each table a change wrote, so that the connection's cursors read it again.
  ServerSql(ServerLink& link, std::function<void(const std::string&)> changed)
      : link_(link), conn_(link.Conn()), schema_(link.Schema()), where_(link.Where()), changed_(std::move(changed)) {}

  // The statement rewritten for the server; throws naming what is refused: a table outside the
  // company's catalogue, a name of another schema, a function the dialect does not offer, a
  // second statement, or a table or field whose name would need quoting.
  RewrittenSql Rewrite(const std::string& sql);
  // A query's rows (none when withRows is false) in a result table whose columns are typed as a
  // folder's query types them: a field's own type, an aggregate's by its argument, the rest by
  // their values.
  // text is the statement as written, which messages point into.
  std::shared_ptr<TableFile> Query(const RewrittenSql& query, const std::vector<SqlValue>& values, bool withRows,
                                   const std::string& text);
  struct Changed {
    UNSIGNED32 rows = 0;
    UNSIGNED32 lastRecno = 0;  // the last record number an INSERT gave
  };
  // An INSERT, UPDATE or DELETE: new rows numbered by the table's sequence, every inserted or
  // updated row's index keys made again by KeyBuilder, and the table's change number raised. A
  // server transaction of its own, or a part of the connection's; a failure leaves the tables as
  // they were before the statement.
  Changed Change(const RewrittenSql& change, const std::vector<SqlValue>& values, const std::string& text);

  // Which of the record numbers are of rows of the table (a file name) meeting a live cursor's
  // condition: the query's WHERE as rewritten, its parameters written :w1, :w2 ... and given as
  // values.
  std::vector<UNSIGNED32> Members(const std::string& file, const std::string& where,
                                  const std::vector<SqlValue>& values, const std::vector<UNSIGNED32>& recnos);

  struct Table {
    std::string file;   // the catalogue's file name, "EMPLOYEE.ADT"
    std::string name;   // the server table, a plain identifier
    TableSchema schema;  // columns named as the server's
    unsigned oid = 0;
    bool encrypted = false;
    std::map<int, int> fieldOfColumn;   // the server's column number -> field
    std::vector<std::string> keyColumns;  // per index, quoted
  };
  // The table of a file name the statement resolved to.
  const Table& TableOfFile(const std::string& file) { return TableNamed(file); }

 private:
  struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
  };
  using Result = std::unique_ptr<PGresult, ResultDeleter>;

  const Table& TableNamed(const std::string& name);
  Table ReadTable(const std::string& file, const std::string& name, const std::string& written);
  // A statement that must succeed; a failure is raised as the engine's error for its cause.
  Result Run(const std::string& sql, const std::vector<SqlValue>& values = {}, const Table* table = nullptr);
  [[noreturn]] void RaiseFailure(const PGresult* result, const Table* table);
  // Makes the index keys of each row (record number, then StoredColumns) again in keyTable.
  void RekeyRows(const Table& table, const PGresult* rows, const std::string& keyTable);
  // The table's records that other sessions, other clerks, hold locked, each with its holder as
  // a message ends with it; a change of one of them is refused, as on a folder.
  std::map<UNSIGNED32, std::string> RecordsLockedByOthers(const Table& table);
  // Refuses the change when one of the rows (record number first) is among the locked ones.
  static void RefuseLockedRows(const PGresult* rows, const std::map<UNSIGNED32, std::string>& locked);

  ServerLink& link_;
  PGconn* conn_;
  std::string schema_;
  std::string where_;
  std::function<void(const std::string&)> changed_;
  std::map<std::string, std::unique_ptr<Table>> tables_;  // by upper-case file name
  std::string statement_;  // the text of the statement running, as written
};

// The engine's functions a server lacks, made in the company's schema where missing (moving a
// company in, or connecting to one whose schema does not have them yet). A company moved before
// its catalogue kept change numbers is left without them, as its tables are. Throws naming the
// schema when the server refuses.
void MakeServerFunctions(PGconn* conn, const std::string& schema);
// Whether the schema has every function MakeServerFunctions makes.
bool HasServerFunctions(PGconn* conn, const std::string& schema);
// Refuses SQL text that could reach past the company's schema, naming what: a second
// statement, a function outside the dialect's, a "$", a table named with a schema, a second
// FROM, SELECT ... INTO; and, given the statement's resolved tables, a qualifier of none of them.
void RefuseReachingPastTheCompany(const std::string& sql, const std::vector<SqlTableRef>* tables = nullptr);
