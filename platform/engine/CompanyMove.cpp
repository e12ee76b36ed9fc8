// Moving a company between a folder and a server schema. The server layout is the one
// ServerBackend.cpp's opening comment describes. Values travel as the table file stores them
// (SQLite's integer, real, text and blob), typed on the server; the hashes that prove the copy
// are taken from the record images both sides give, never from the server's text.
#include "platform/engine/CompanyMove.h"

#include "platform/engine/Ace.h"
#include "platform/engine/Cursor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/RecordImage.h"
#include "platform/engine/ServerSession.h"
#include "platform/engine/ServerSql.h"
#include "platform/engine/ServerValues.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/TableFile.h"
#include "platform/runtime/Strings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

namespace company_move {

namespace fs = std::filesystem;

using Digest = std::string;  // 32 bytes

// For messages only: nothing inside the text is escaped. Names that go into SQL are quoted by
// Server::Name.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// One running hash for one digest: Finish closes the context, so each digest needs an object of
// its own.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
  ~Sha256() { EVP_MD_CTX_free(ctx_); }
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const void* data, std::size_t size) { EVP_DigestUpdate(ctx_, data, size); }
  // The length goes in before the bytes, so neighbouring values cannot run together: "ab" then "c"
  // hashes differently from "a" then "bc".
  void AddSized(const std::string& bytes) {
    const std::uint64_t size = bytes.size();
    Add(&size, sizeof size);
    Add(bytes.data(), bytes.size());
  }
  Digest Finish() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx_, out, &size);
    return Digest(reinterpret_cast<char*>(out), size);
  }

 private:
  EVP_MD_CTX* ctx_;
};

// A row as the engine sees it: its record number, image and memo and blob contents.
Digest RowDigest(const RowData& row) {
  Sha256 h;
  h.Add(&row.recno, sizeof row.recno);
  h.AddSized(row.image);
  for (const auto& blob : row.blobs) {
    // Keeps a null memo apart from an empty one: null adds a single 0 byte, empty adds a 1 and a
    // length of zero.
    const char present = blob ? 1 : 0;
    h.Add(&present, 1);
    if (blob) h.AddSized(*blob);
  }
  return h.Finish();
}

using Cell = ServerCell;

// ---- the server side ----

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// One connection used for a whole copy, with libpq's failures turned into EngineError. Fail's
// message says that nothing was changed, which rests on the callers: whatever writes must run
// between ToServer's BEGIN and its COMMIT.
class Server {
 public:
  Server(const std::string& address, const MoveOptions& options)
      : session_(OpenServerSession(address, options.serverUser, options.serverPassword, "kovar-move")) {
    const char* host = PQhost(conn());
    where_ = "schema " + Quoted(session_.schema) + " of database " + Quoted(PQdb(conn())) + " on server " +
             Quoted(std::string(host ? host : "") + ":" + PQport(conn()));
    // The server's notices (what a replacing drop took with it) are not the user's business.
    PQsetNoticeProcessor(conn(), [](void*, const char*) {}, nullptr);
    // Asks for floating-point numbers with enough digits to give the same double back when read,
    // because the copy is compared bit for bit and not within a tolerance.
    Run("SET extra_float_digits = 1");
    Run("SET client_encoding = 'UTF8'");
  }
  PGconn* conn() const { return session_.conn.get(); }
  const std::string& Schema() const { return session_.schema; }
  const std::string& Where() const { return where_; }
  // Adds the double quotes and doubles any inside the name. libpq allocates the result, so it is
  // copied and then released with PQfreemem.
  std::string Name(const std::string& identifier) const {
    char* q = PQescapeIdentifier(conn(), identifier.data(), identifier.size());
    if (q == nullptr) Fail(nullptr);
    std::string out = q;
    PQfreemem(q);
    return out;
  }
  std::string Literal(const std::string& text) const {
    char* q = PQescapeLiteral(conn(), text.data(), text.size());
    if (q == nullptr) Fail(nullptr);
    std::string out = q;
    PQfreemem(q);
    return out;
  }
  // Only the identifier is quoted here; the schema goes in as the session holds it, so that text
  // must be usable in SQL as it stands.
  std::string Qualified(const std::string& identifier) const { return Schema() + "." + Name(identifier); }

  // Runs one statement with its values apart from the SQL text. An empty optional becomes a null
  // pointer, which libpq sends as SQL NULL, and results come back as text. The lengths matter only
  // for binary values, since text ones end at their null character.
  PgResult Run(const std::string& sql, const std::vector<std::optional<std::string>>& params = {},
               const std::vector<int>& binary = {}) const {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (std::size_t i = 0; i < params.size(); ++i) {
      values.push_back(params[i] ? params[i]->data() : nullptr);
      lengths.push_back(params[i] ? static_cast<int>(params[i]->size()) : 0);
      // Parameters past the end of `binary` go as text, so callers with text only can leave it
      // out.
      formats.push_back(i < binary.size() ? binary[i] : 0);
    }
    PgResult r(PQexecParams(conn(), sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                            lengths.data(), formats.data(), 0));
    Check(r.get());
    return r;
  }
  // Unlike Run, this hands `binary` straight to libpq, so it must hold one entry for each
  // parameter.
  PgResult Prepared(const std::string& name, const std::vector<std::optional<std::string>>& params,
                    const std::vector<int>& binary) const {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& p : params) {
      values.push_back(p ? p->data() : nullptr);
      lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    PgResult r(PQexecPrepared(conn(), name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                              binary.data(), 0));
    Check(r.get());
    return r;
  }
  // No parameter types are given; the server works them out from the columns the values are
  // inserted into.
  void Prepare(const std::string& name, const std::string& sql) const {
    PgResult r(PQprepare(conn(), name.c_str(), sql.c_str(), 0, nullptr));
    Check(r.get());
  }
  void Check(const PGresult* r) const {
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK && s != PGRES_SINGLE_TUPLE) Fail(r);
  }
  // Without a result, as when sending failed, the text comes from the connection. The code tells
  // the two cases apart: AE_SQL_ERROR while the connection still stands, AE_STORAGE once it is
  // lost.
  [[noreturn]] void Fail(const PGresult* r) const {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string why = primary ? primary : PQerrorMessage(conn());
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    // Puts a message of several lines on one, so it can stand at the end of the sentence below.
    for (char& c : why)
      if (c == '\n') c = ' ';
    throw EngineError(PQstatus(conn()) == CONNECTION_OK ? AE_SQL_ERROR : AE_STORAGE,
                      "The copy to or from the " + where_ + " failed, and nothing was changed there: " + why);
  }

  // Streams a query's rows one at a time (constant memory however long the table).
  template <class Each>
  void ForEachRow(const std::string& sql, Each&& each) const {
    // Single-row mode has to be asked for right after sending and before the first result is
    // fetched. Until the last result is read the connection takes no other command, so `each` must
    // not run a query on it.
    if (!PQsendQuery(conn(), sql.c_str()) || !PQsetSingleRowMode(conn())) Fail(nullptr);
    std::optional<EngineError> failure;
    while (PGresult* raw = PQgetResult(conn())) {
      PgResult r(raw);
      // After a failure the remaining results are still fetched and released, because the
      // connection can be used again only once PQgetResult has returned null. The first error is
      // thrown after that.
      if (failure) continue;  // drain the rest
      try {
        Check(r.get());
        // The rows are followed by a closing result that holds none; it passes Check but is not
        // given to `each`.
        if (PQresultStatus(r.get()) == PGRES_SINGLE_TUPLE) each(r.get());
      } catch (const EngineError& e) {
        failure = e;
      }
    }
    if (failure) throw *failure;
  }

 private:
  ServerSession session_;
  std::string where_;
};

// The catalogue: what the table definitions, index definitions and dictionaries need to come back.
const char* const kCatalogSql[] = {
    "CREATE TABLE ace_catalog (file_name text PRIMARY KEY, table_name text NOT NULL UNIQUE,"
    " default_index text NOT NULL, encrypted boolean NOT NULL, changes bigint NOT NULL DEFAULT 0)",
    "CREATE TABLE ace_fields (file_name text NOT NULL REFERENCES ace_catalog, position integer NOT NULL,"
    " name text NOT NULL, type smallint NOT NULL, length integer NOT NULL, decimals smallint NOT NULL,"
    " column_name text NOT NULL, PRIMARY KEY (file_name, position))",
    "CREATE TABLE ace_indexes (file_name text NOT NULL REFERENCES ace_catalog, position integer NOT NULL,"
    " name text NOT NULL, segments text NOT NULL, is_unique boolean NOT NULL, descending boolean NOT NULL,"
    " case_insensitive boolean NOT NULL, key_column text NOT NULL, PRIMARY KEY (file_name, position))",
    "CREATE TABLE ace_dictionaries (file_name text PRIMARY KEY, content bytea NOT NULL)"};

std::string ColumnOf(const FieldDef& f) { return ServerColumnOf(f); }
std::string TableNameOf(const std::string& file) { return ServerTableNameOf(file); }

// ---- the folder side ----

std::string EngineFailure() {
  UNSIGNED32 code = 0;
  char text[2048] = {};
  UNSIGNED16 len = sizeof text;
  AdsGetLastError(&code, text, &len);
  return text;
}

// `what` begins the sentence and the engine's last error text ends it, so no other engine call may
// come between the one that failed and this.
void Require(UNSIGNED32 rc, const std::string& what) {
  if (rc != AE_SUCCESS) throw EngineError(rc, what + EngineFailure());
}

// The file's extension is lowered first, so "STOCK.ADT" matches ".adt"; `ext` itself must be given
// in lower case with its dot.
bool HasExtension(const fs::path& p, const char* ext) { return LowerCase(p.extension().string()) == ext; }

// The folder's connection and its tables, each opened exclusively for as long as the copy runs, so
// that no program changes the folder under it and one that has it open is named.
class Folder {
 public:
  explicit Folder(const std::string& folder) : folder_(folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) RaiseEngineError(AE_PATH_NOT_FOUND, Quoted(folder) + " is no folder.");
    Require(AdsConnect60(folder.c_str(), ADS_LOCAL_SERVER, nullptr, nullptr, 0, &connection_),
            "The folder " + Quoted(folder) + " cannot be opened: ");
  }
  // Tables are closed before the connection they were opened on.
  ~Folder() {
    for (ADSHANDLE t : tables_) AdsCloseTable(t);
    if (connection_) AdsDisconnect(connection_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  ADSHANDLE Connection() const { return connection_; }
  ADSHANDLE Open(const std::string& file, const std::string& password) {
    ADSHANDLE t = 0;
    if (AdsOpenTable(connection_, file.c_str(), nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &t) != AE_SUCCESS) {
      UNSIGNED32 code = 0;
      std::string text;
      LastEngineError(code, text);
      throw EngineError(code, "The folder " + Quoted(folder_) + " is in use, and a company in use is not moved: " +
                                  text);
    }
    // Noted before the password is dealt with, so that a table whose password is missing or
    // refused is still closed by the destructor.
    tables_.push_back(t);
    UNSIGNED16 encrypted = 0;
    AdsIsTableEncrypted(t, &encrypted);
    if (encrypted) {
      if (password.empty())
        RaiseEngineError(AE_WRONG_PASSWORD, "Table " + Quoted(file) + " is encrypted: give the tables' password.");
      Require(AdsEnableEncryption(t, password.c_str()), "Table " + Quoted(file) + ": ");
    }
    return t;
  }

 private:
  std::string folder_;
  ADSHANDLE connection_ = 0;
  std::vector<ADSHANDLE> tables_;
};

// The open table file behind a table handle; the engine's lock is held while it is used.
TableFile& FileOf(ADSHANDLE table) { return Engine::Instance().CursorOnly(table).cursor->File(); }

// Puts sqlite_sequence, where SQLite keeps the last number of an AUTOINCREMENT table, in the same
// database as the rows: the four letters of "data" are cut off and the prefix stays, so
// "main.data" gives "main.sqlite_sequence".
std::string SequenceTable(const TableFile& file) {
  const std::string data = file.DataTable();
  return data.substr(0, data.size() - 4) + "sqlite_sequence";
}

// A prepared statement that is finalized when its scope ends, also when an error passes through.
// The TableFile is kept for reporting errors and must outlive it.
struct Statement {
  explicit Statement(TableFile& file, const std::string& sql) : file_(file) {
    const int rc = sqlite3_prepare_v2(file.Db(), sql.c_str(), -1, &s, nullptr);
    if (rc != SQLITE_OK) file.Fail(rc);
  }
  ~Statement() { sqlite3_finalize(s); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // True while there is a row to read, false once the statement is done; any other outcome goes to
  // the table file's Fail.
  bool Step() {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) file_.Fail(rc);
    return false;
  }
  sqlite3_stmt* s = nullptr;

 private:
  TableFile& file_;
};

// The record number comes first and the fields follow in schema order. ForEachFileRow's column
// numbers and CopyTableToFolder's parameter numbers both count on this order.
std::string FieldList(const TableSchema& schema) {
  std::string out = "recno";
  for (const FieldDef& f : schema.Fields()) out += ", " + f.column;
  return out;
}

// Every row of a table file in record number order, with the stored cells, as the image gives it.
template <class Each>
void ForEachFileRow(TableFile& file, Each&& each) {
  const TableSchema& schema = file.Schema();
  Statement q(file, "SELECT " + FieldList(schema) + " FROM " + file.DataTable() + " ORDER BY recno");
  std::vector<SqlCell> cells(schema.Fields().size());
  while (q.Step()) {
    // Made anew for each record, so no memo or blob of the row before can show up in this one.
    RowData row;
    RecordImage::InitRow(schema, row);
    row.recno = static_cast<UNSIGNED32>(sqlite3_column_int64(q.s, 0));
    auto* base = reinterpret_cast<unsigned char*>(row.image.data());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const FieldDef& f = schema.Fields()[i];
      // Column 0 is the record number, so field i is in column i + 1.
      cells[i] = CellFromColumn(q.s, static_cast<int>(i) + 1);
      // Each field is written at its own offset in the image; a memo or blob field also gets the
      // slot its contents go to.
      RecordImage::FromSql(f, cells[i], base + f.offset,
                           f.IsBlob() ? &row.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
    }
    each(row, cells);
  }
}

// The highest record number given out so far, which can lie above the last row's when rows at the
// end were deleted; 0 when the table has no entry yet.
sqlite3_int64 LastRecordNumber(TableFile& file) {
  Statement q(file, "SELECT seq FROM " + SequenceTable(file) + " WHERE name = 'data'");
  return q.Step() ? sqlite3_column_int64(q.s, 0) : 0;
}

// Hashes the row digests in the order given. Both directions read by record number, so the same
// rows give the same text whether the company was copied to the server or from it.
MovedTable Summary(const std::string& file, const std::vector<Digest>& rows) {
  Sha256 h;
  for (const Digest& d : rows) h.Add(d.data(), d.size());
  return {file, rows.size(), Hex(h.Finish())};
}

// Rows are matched by position, so both lists must be in record number order. `numbers` belongs to
// the source and is used only to name the record that differs. The counts are compared first,
// which keeps copy[i] within its list.
void Compare(const std::string& file, const std::vector<Digest>& source, const std::vector<Digest>& copy,
             const std::vector<UNSIGNED32>& numbers) {
  if (source.size() != copy.size())
    RaiseEngineError(AE_TABLE_DAMAGED, "The copy of table " + Quoted(file) + " holds " + std::to_string(copy.size()) +
                                           " rows where the company has " + std::to_string(source.size()) + "; the copy was undone.");
  for (std::size_t i = 0; i < source.size(); ++i)
    if (source[i] != copy[i])
      RaiseEngineError(AE_TABLE_DAMAGED, "Record " + std::to_string(numbers[i]) + " of table " + Quoted(file) +
                                             " differs in the copy; the copy was undone.");
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The schema's company tables as the server lists them, for the copy's own reads back.
std::vector<std::string> ServerSelectList(const Server& server, const TableSchema& schema) {
  // As in FieldList, the record number leads, so field i is again read from column i + 1.
  std::vector<std::string> columns{"ace_recno"};
  for (const FieldDef& f : schema.Fields()) columns.push_back(ServerReadExpression(f, server.Name(ColumnOf(f))));
  return columns;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// The rows of one server table, as images, in record number order.
template <class Each>
void ForEachServerRow(const Server& server, const std::string& table, const TableSchema& schema, Each&& each) {
  // Without the ORDER BY the server may return rows in any order, and Compare would report
  // differences where there are none.
  const std::string sql = "SELECT " + Joined(ServerSelectList(server, schema)) + " FROM " +
                          server.Qualified(table) + " ORDER BY ace_recno";
  // One set of cells is filled again for every row, so a callback that wants to keep something has
  // to copy it.
  std::vector<Cell> cells(schema.Fields().size());
  server.ForEachRow(sql, [&](const PGresult* r) {
    sqlite3_int64 recno = 0;
    const char* text = PQgetvalue(r, 0, 0);
    std::from_chars(text, text + PQgetlength(r, 0, 0), recno);
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = CellFromServer(schema.Fields()[i], r, 0, static_cast<int>(i) + 1);
    each(static_cast<UNSIGNED32>(recno), cells);
  });
}

// Makes the server table, sends every row and then reads the table back through the same
// connection, which sees its own uncommitted rows. The source digests come from the file's rows
// and the others from what the server returns, so a value changed on the way in or out shows up in
// Compare.
void CopyTableToServer(const Server& server, const std::string& file, ADSHANDLE handle, MoveResult& result) {
  std::vector<Digest> digests;
  std::vector<UNSIGNED32> numbers;
  TableSchema schema;
  {
    // The engine's lock is held while the table file is in use and let go before the reading back,
    // which needs only the schema copied out here.
    std::lock_guard lock(detail::engineGate.mutex);
    TableFile& tf = FileOf(handle);
    schema = tf.Schema();
    const std::string table = TableNameOf(file);
    const std::vector<std::string> names =
        MakeServerTable(server.conn(), server.Schema(), file, schema, tf.DefaultIndex(), tf.Encrypted(),
                        [&](const std::string& sql, const std::vector<std::optional<std::string>>& params) {
                          server.Run(sql, params);
                        });
    std::string placeholders;
    // Three columns give "$1, $2, $3".
    for (std::size_t i = 0; i < names.size(); ++i) placeholders += (i ? ", $" : "$") + std::to_string(i + 1);
    // The empty name is the unnamed statement, which every Run replaces. So until the last row is
    // sent, only Prepared may be called on this connection.
    server.Prepare("", "INSERT INTO " + server.Qualified(table) + " (" + Joined(names) + ") VALUES (" +
                           placeholders + ")");
    // The parameters follow the column list: record number, fields, index keys. With two fields
    // and one index, 0 is the record number, 1 and 2 are the fields and 3 is the key.
    std::vector<std::optional<std::string>> params(names.size());
    std::vector<int> binary(names.size(), 0);
    ForEachFileRow(tf, [&](const RowData& row, const std::vector<SqlCell>& cells) {
      const auto* image = reinterpret_cast<const unsigned char*>(row.image.data());
      params[0] = std::to_string(row.recno);
      for (std::size_t i = 0; i < cells.size(); ++i)
        params[i + 1] = ServerParameter(schema.Fields()[i], cells[i], image, binary[i + 1]);
      for (std::size_t i = 0; i < schema.Indexes().size(); ++i) {
        // The key is built by the engine's own KeyBuilder from the record image and sent as raw
        // bytes, so the server does not have to work it out.
        params[cells.size() + 1 + i] = KeyBuilder::RowKey(schema, schema.Indexes()[i], image);
        binary[cells.size() + 1 + i] = 1;
      }
      server.Prepared("", params, binary);
      digests.push_back(RowDigest(row));
      numbers.push_back(row.recno);
    });
    const sqlite3_int64 last = LastRecordNumber(tf);
    // A sequence starts at 1 and refuses to be set to 0, so for a table that never had a record it
    // is left untouched; CopyTableToFolder reads that state back as 0. The sequence is named as a
    // quoted text because the cast to regclass parses it like SQL.
    if (last > 0)
      server.Run("SELECT setval($1::regclass, $2)", {server.Schema() + "." + server.Name(table + "_recno"), std::to_string(last)});
  }
  std::vector<Digest> copy;
  ForEachServerRow(server, TableNameOf(file), schema, [&](UNSIGNED32 recno, const std::vector<Cell>& cells) {
    copy.push_back(RowDigest(ServerImageOf(schema, recno, cells)));
  });
  // A difference throws before ToServer reaches its COMMIT, so the whole copy is given up and not
  // just this table.
  Compare(file, digests, copy, numbers);
  result.tables.push_back(Summary(file, digests));
}

// The files of a folder that make up a company: its table files, its dictionaries, and the rest.
struct FolderFiles {
  std::vector<std::string> tables, dictionaries, rest;
};

// Gives bare file names without the folder. Subfolders are passed over, and so are .adx files and
// the lock file, which are not even reported as left out.
FolderFiles ListFolder(const std::string& folder) {
  FolderFiles files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (HasExtension(entry.path(), ".adt")) files.tables.push_back(name);
    else if (HasExtension(entry.path(), ".add")) files.dictionaries.push_back(name);
    else if (!HasExtension(entry.path(), ".adx") && name != ".ads.lock") files.rest.push_back(name);
  }
  // A directory is listed in no fixed order; sorting makes the copy and its result come out the
  // same each time.
  for (auto* list : {&files.tables, &files.dictionaries, &files.rest}) std::sort(list->begin(), list->end());
  return files;
}

bool SchemaExists(const Server& server) {
  return PQntuples(server.Run("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", {server.Schema()}).get()) > 0;
}

// Tables, views and sequences of the schema: what a copy would overwrite.
long SchemaObjects(const Server& server) {
  // Indexes, functions and types are not counted, so a schema that holds only those passes as
  // empty.
  PgResult r = server.Run("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n"
                          " ON n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relkind IN ('r', 'v', 'm', 'S', 'p', 'f')",
                          {server.Schema()});
  return std::stol(PQgetvalue(r.get(), 0, 0));
}

MoveResult ToServer(const std::string& folder, const std::string& address, const MoveOptions& options) {
  MoveResult result;
  Folder source(folder);
  const FolderFiles files = ListFolder(folder);
  result.leftOut = files.rest;
  std::vector<ADSHANDLE> handles;
  // All tables are opened before the server is contacted, so one that is in use or lacks its
  // password stops the move early. handles[i] belongs to files.tables[i], and the loop below
  // relies on that.
  for (const std::string& file : files.tables) handles.push_back(source.Open(file, options.tablePassword));

  Server server(address, options);
  // Everything up to COMMIT is one transaction. PostgreSQL undoes schema changes as well as rows,
  // so an error at any point also brings back a schema that was dropped to be replaced.
  server.Run("BEGIN");
  // An empty schema is filled as it stands (its grants kept); one holding tables only on request.
  bool exists = SchemaExists(server);
  if (exists && SchemaObjects(server) > 0) {
    if (!options.replace)
      RaiseEngineError(AE_TABLE_EXISTS, "The " + server.Where() +
                                            " holds tables already; it is overwritten only when told to (--replace).");
    server.Run("DROP SCHEMA " + server.Schema() + " CASCADE");
    exists = false;
  }
  if (!exists) server.Run("CREATE SCHEMA " + server.Schema());
  // LOCAL ends the setting with the transaction. The catalogue statements name their tables
  // without a schema and depend on it.
  server.Run("SET LOCAL search_path = " + server.Schema());
  // Made in the order of the array, because the field and index tables refer to ace_catalog, which
  // has to be there first.
  for (const char* sql : kCatalogSql) server.Run(sql);
  MakeServerFunctions(server.conn(), server.Schema());
  for (std::size_t i = 0; i < files.tables.size(); ++i) {
    if (options.beforeTable) options.beforeTable(files.tables[i]);
    CopyTableToServer(server, files.tables[i], handles[i], result);
  }
  for (const std::string& name : files.dictionaries) {
    const std::string content = ReadFile(fs::path(folder) / name);
    // The content goes as binary, so null bytes and bytes that are no valid text arrive unchanged.
    server.Run("INSERT INTO ace_dictionaries VALUES ($1, $2)", {name, content}, {0, 1});
    PgResult back = server.Run("SELECT content FROM ace_dictionaries WHERE file_name = $1", {name});
    std::size_t n = 0;
    // The value comes back in bytea's text form and has to be decoded before it is compared. A
    // null result means that decoding failed and counts as a difference.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(back.get(), 0, 0)), &n);
    const bool same = bytes != nullptr && std::string(reinterpret_cast<char*>(bytes), n) == content;
    PQfreemem(bytes);
    if (!same) RaiseEngineError(AE_TABLE_DAMAGED, "The copy of dictionary " + Quoted(name) + " differs.");
    result.dictionaries.push_back(name);
  }
  // Other sessions see nothing of the copy before this, and every table and dictionary has been
  // compared by then.
  server.Run("COMMIT");
  return result;
}


// What is needed to make one table file again: its name in the folder, its table on the server,
// and the definition built up from the catalogue.
struct ServerTable {
  std::string file, table, defaultIndex;
  bool encrypted = false;
  TableDefinition definition;
};

std::vector<ServerTable> ReadCatalog(const Server& server) {
  std::vector<ServerTable> tables;
  PgResult t = server.Run("SELECT file_name, table_name, default_index, encrypted FROM ace_catalog ORDER BY file_name");
  for (int i = 0; i < PQntuples(t.get()); ++i) {
    ServerTable table{PQgetvalue(t.get(), i, 0), PQgetvalue(t.get(), i, 1), PQgetvalue(t.get(), i, 2),
                      PQgetvalue(t.get(), i, 3)[0] == 't', {}};
    // The name is later joined to the target folder's path, so one with a directory in it would be
    // written somewhere else: "STOCK.ADT" passes, "../stock.adt" is refused.
    if (fs::path(table.file).has_parent_path() || !HasExtension(table.file, ".adt"))
      RaiseEngineError(AE_INVALID_ARGUMENT, "The server's table list names " + Quoted(table.file) +
                                                ", which is no table file name of a folder.");
    // Read by position, because the definition gets its fields in the order they are added and the
    // record image is laid out from it.
    PgResult f = server.Run("SELECT name, type, length, decimals FROM ace_fields WHERE file_name = $1 ORDER BY position",
                            {table.file});
    for (int k = 0; k < PQntuples(f.get()); ++k)
      table.definition.AddField(PQgetvalue(f.get(), k, 0), static_cast<UNSIGNED16>(std::stoi(PQgetvalue(f.get(), k, 1))),
                                static_cast<UNSIGNED32>(std::stoul(PQgetvalue(f.get(), k, 2))),
                                static_cast<UNSIGNED16>(std::stoi(PQgetvalue(f.get(), k, 3))));
    PgResult x = server.Run("SELECT name, segments, is_unique, descending, case_insensitive FROM ace_indexes"
                            " WHERE file_name = $1 ORDER BY position",
                            {table.file});
    for (int k = 0; k < PQntuples(x.get()); ++k)
      table.definition.AddIndex(PQgetvalue(x.get(), k, 0), PQgetvalue(x.get(), k, 1), PQgetvalue(x.get(), k, 2)[0] == 't',
                                PQgetvalue(x.get(), k, 3)[0] == 't', PQgetvalue(x.get(), k, 4)[0] == 't');
    // Set after the indexes were added, since it names one of them; an empty name means the table
    // has none.
    if (!table.defaultIndex.empty()) table.definition.SetDefaultIndex(table.defaultIndex);
    tables.push_back(std::move(table));
  }
  return tables;
}

// Binds by the cell's stored type, so SQLite gets the same kind of value the source held.
// SQLITE_TRANSIENT makes it take its own copy of the bytes, because the cells are overwritten by
// the next row while the binding is still in place. `p` counts from 1.
void BindCell(sqlite3_stmt* s, int p, const Cell& c) {
  switch (c.type) {
    case SQLITE_NULL: sqlite3_bind_null(s, p); return;
    case SQLITE_INTEGER: sqlite3_bind_int64(s, p, c.integer); return;
    case SQLITE_FLOAT: sqlite3_bind_double(s, p, c.real); return;
    case SQLITE_TEXT: sqlite3_bind_text(s, p, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT); return;
    default: sqlite3_bind_blob(s, p, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT); return;
  }
}

// Makes an empty table, fills it from the server in one transaction, reads the file back and
// compares. Here the server's rows are the source and the file's are the copy.
void CopyTableToFolder(const Server& server, Folder& target, const ServerTable& table, const MoveOptions& options,
                       MoveResult& result) {
  Require(EngineCreateTable(target.Connection(), table.file.c_str(), table.definition),
          "Table " + Quoted(table.file) + " cannot be made: ");
  // No password is needed yet: the new table is still plain and is encrypted only after the
  // comparison.
  ADSHANDLE handle = target.Open(table.file, {});
  const TableSchema schema = TableSchema::FromDefinition(table.definition);
  std::vector<Digest> digests, copy;
  std::vector<UNSIGNED32> numbers;
  {
    std::lock_guard lock(detail::engineGate.mutex);
    TableFile& tf = FileOf(handle);
    tf.Exec("BEGIN");
    std::string placeholders;
    // Runs to the field count inclusive, to make room for the record number: two fields give "?,
    // ?, ?".
    for (std::size_t i = 0; i <= schema.Fields().size(); ++i) placeholders += i ? ", ?" : "?";
    Statement insert(tf, "INSERT INTO " + tf.DataTable() + " (" + FieldList(schema) + ") VALUES (" + placeholders + ")");
    ForEachServerRow(server, table.table, schema, [&](UNSIGNED32 recno, const std::vector<Cell>& cells) {
      // A statement that has been stepped takes no new values until it is reset. The old ones stay
      // bound after that, but each row binds every parameter again.
      sqlite3_reset(insert.s);
      sqlite3_bind_int64(insert.s, 1, recno);
      for (std::size_t i = 0; i < cells.size(); ++i) BindCell(insert.s, static_cast<int>(i) + 2, cells[i]);
      insert.Step();
      // Taken from the cells as the server gave them, before SQLite stores them, so it does not
      // depend on what the file makes of them.
      digests.push_back(RowDigest(ServerImageOf(schema, recno, cells)));
      numbers.push_back(recno);
    });
    // A sequence that was never used reports 1 as its last value, which would look like a number
    // already given out; is_called tells the two apart and makes it 0.
    PgResult seq = server.Run("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " +
                              server.Qualified(table.table + "_recno"));
    // Inserting the rows made SQLite note their highest number, but the company may have gone
    // further: with rows up to 40 and a sequence at 57, the next record must be 58.
    // sqlite_sequence has no unique key, so the old entry is deleted and not just added to.
    tf.Exec("DELETE FROM " + SequenceTable(tf) + " WHERE name = 'data'");
    tf.Exec("INSERT INTO " + SequenceTable(tf) + " (name, seq) VALUES ('data', " +
            std::to_string(std::stoll(PQgetvalue(seq.get(), 0, 0))) + ")");
    tf.Exec("COMMIT");
    tf.NoteWrite();
    // Reads the rows back from the file after the commit, with the engine's lock still held.
    ForEachFileRow(tf, [&](const RowData& row, const std::vector<SqlCell>&) { copy.push_back(RowDigest(row)); });
  }
  Compare(table.file, digests, copy, numbers);
  if (table.encrypted) {
    if (options.tablePassword.empty())
      RaiseEngineError(AE_WRONG_PASSWORD, "Table " + Quoted(table.file) + " is encrypted: give the tables' password.");
    // The password has to be set on the handle before the table can be encrypted with it.
    Require(AdsEnableEncryption(handle, options.tablePassword.c_str()), "Table " + Quoted(table.file) + ": ");
    Require(AdsEncryptTable(handle), "Table " + Quoted(table.file) + " cannot be encrypted: ");
  }
  result.tables.push_back(Summary(table.file, digests));
}

MoveResult ToFolder(const std::string& address, const std::string& folder, const MoveOptions& options) {
  MoveResult result;
  std::error_code ec;
  // Remembers whether the folder is this copy's own, because only then may it be removed whole
  // after a failure.
  const bool made = !fs::exists(folder, ec);
  const FolderFiles existing = made ? FolderFiles{} : ListFolder(folder);
  // A folder's tables are not overwritten: only a copy of its own is removed when it fails.
  if (!existing.tables.empty() || !existing.dictionaries.empty())
    RaiseEngineError(AE_TABLE_EXISTS, "The folder " + Quoted(folder) + " holds tables already; a company is copied"
                                          " into a folder without tables only.");
  Server server(address, options);
  // One snapshot of the schema for the whole copy.
  server.Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  if (!SchemaExists(server)) RaiseEngineError(AE_PATH_NOT_FOUND, "There is no " + server.Where() + ".");
  server.Run("SET LOCAL search_path = " + server.Schema());
  // The catalogue and the dictionaries are read before the folder is made, so a schema without
  // them, or with a bad table name, leaves nothing on the disk.
  const std::vector<ServerTable> tables = ReadCatalog(server);
  PgResult dictionaries = server.Run("SELECT file_name, content FROM ace_dictionaries ORDER BY file_name");
  if (made && !fs::create_directories(folder, ec))
    RaiseEngineError(AE_PATH_NOT_FOUND, "The folder " + Quoted(folder) + " cannot be made: " + ec.message());

  // What this copy writes is removed again when it fails, so the folder is left as it was.
  std::vector<fs::path> written;
  try {
    // Declared inside the try so that its tables and connection are closed before the handler
    // below removes their files.
    Folder target(folder);
    for (const ServerTable& table : tables) {
      if (options.beforeTable) options.beforeTable(table.file);
      // Noted before the table is made, so a half-made one is removed too; a noted file that never
      // came to exist is simply passed over.
      written.push_back(fs::path(folder) / table.file);
      written.push_back(TableFile::CompanionPathOf(written.back().string()));
      CopyTableToFolder(server, target, table, options, result);
    }
    for (int i = 0; i < PQntuples(dictionaries.get()); ++i) {
      const std::string name = PQgetvalue(dictionaries.get(), i, 0);
      // The same rule as for table names in ReadCatalog, for the same reason: the name is joined
      // to the folder's path.
      if (fs::path(name).has_parent_path() || !HasExtension(name, ".add"))
        RaiseEngineError(AE_INVALID_ARGUMENT, "The server's dictionary list names " + Quoted(name) +
                                                  ", which is no dictionary file name of a folder.");
      std::size_t n = 0;
      unsigned char* bytes =
          PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(dictionaries.get(), i, 1)), &n);
      if (bytes == nullptr) RaiseEngineError(AE_STORAGE, "Out of memory.");
      written.push_back(fs::path(folder) / name);
      {
        std::ofstream out(written.back(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(n));
        // Closed before the check, because buffered bytes may be written only now and a full disk
        // shows up no earlier.
        out.close();
        const bool ok = static_cast<bool>(out);
        // Released before the possible throw, which would otherwise skip it.
        PQfreemem(bytes);
        if (!ok) RaiseEngineError(AE_STORAGE, "Dictionary " + Quoted(written.back().string()) + " cannot be written.");
      }
      result.dictionaries.push_back(name);
    }
  } catch (...) {
    // The forms taking an error code do not throw, so a file that cannot be removed does not hide
    // the error that brought us here.
    for (const fs::path& p : written) fs::remove(p, ec);
    if (made) fs::remove_all(folder, ec);  // the folder this copy made, with the engine's lock file
    throw;
  }
  // Only ends the snapshot; the transaction was read-only, so the server has nothing to save.
  server.Run("COMMIT");
  return result;
}

}  // namespace company_move

MoveResult CopyFolderToServer(const std::string& folder, const std::string& address, const MoveOptions& options) {
  return company_move::ToServer(folder, address, options);
}

MoveResult CopyServerToFolder(const std::string& address, const std::string& folder, const MoveOptions& options) {
  return company_move::ToFolder(address, folder, options);
}
