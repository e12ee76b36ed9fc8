// Rows, keys and locks of one server table. Every index walk is one statement per batch on the
// B-tree of (key column, record number): "key >= $1 AND (key, ace_recno) > ($1, $2) ORDER BY key,
// ace_recno LIMIT n" (a unique index's key alone orders its rows, on its B-tree of the key), so one
// snapshot gives each batch, and equal keys come in record number order as the folder gives them.
// A live SQL cursor's WHERE is ANDed into the same statement, so the server reads past the rows
// it drops and a batch brings only members.
// The batches are statements the session prepared, read in binary form. Values are written as the
// table file would store them (bound through the same conversion, RecordImage::BindToSql, on a
// private in-memory SQLite statement) and read back in the same stored forms, so a record image
// is the same byte for byte.
//
// Change numbers: ace_catalog.changes of the table, raised by every transaction that writes it (in
// the write's own statement outside a connection transaction, after the write; by ServerLink at
// the commit inside one). Each batch reads it in its own statement's snapshot, so the rows and the
// number agree, and the write stamp is the number last read plus the connection's own writes.
//
// Advisory lock keys, all of this database: (table oid, 0) the open mode, shared or exclusive;
// (table oid, 1) the table lock; the 64-bit (table oid << 32 | record number) a record's lock. A
// session does not conflict with itself, so the connection's own cursors are told apart here, as
// a folder's process tells its own handles apart.
#include "platform/engine/ServerTable.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/ServerValues.h"
#include "platform/engine/TableDefinition.h"
#include "platform/runtime/Strings.h"

#include <charconv>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

namespace server_table {

constexpr const char* kDuplicate = "23505";
constexpr int kLockRetries = 25;
constexpr unsigned kBigintOid = 20, kByteaOid = 17, kTextOid = 25, kVarcharOid = 1043;  // built-in types' numbers are fixed
constexpr std::chrono::milliseconds kLockRetryPause{10};
constexpr int kMostNumbersAhead = 256;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::int64_t IntegerOf(const PGresult* r, int row, int column) {
  std::int64_t value = 0;
  const char* text = PQgetvalue(r, row, column);
  std::from_chars(text, text + PQgetlength(r, row, column), value);
  return value;
}

ServerParam Text(std::string text) { return {std::move(text), false}; }
ServerParam Bytes(std::string bytes) { return {std::move(bytes), true}; }

class ServerTable final : public TableRows {
 public:
  ServerTable(ServerLink& link, std::string file, std::string table, TableSchema schema,
              std::vector<std::string> columns, std::vector<std::string> keyColumns)  // columns quoted
      : link_(link), file_(std::move(file)), schema_(std::move(schema)), keyNames_(std::move(keyColumns)) {
    for (const std::string& k : keyNames_) keyColumns_.push_back(link_.Identifier(k));
    name_ = "table " + Quoted(file_) + " of the " + link_.Where();
    table_ = link_.Schema() + "." + link_.Identifier(table);
    sequence_ = link_.Schema() + "." + link_.Identifier(table + "_recno");
    selectList_ = "ace_recno";
    std::string names = "ace_recno", values = "$1", sets;
    int p = 1;
    for (std::size_t i = 0; i < schema_.Fields().size(); ++i) {
      selectList_ += ", " + ServerBinaryReadExpression(schema_.Fields()[i], columns[i]);
      names += ", " + columns[i];
      values += ", $" + std::to_string(++p);
      sets += (sets.empty() ? "" : ", ") + columns[i] + " = $" + std::to_string(p);
    }
    for (const std::string& k : keyColumns_) {
      names += ", " + k;
      values += ", $" + std::to_string(++p);
      sets += (sets.empty() ? "" : ", ") + k + " = $" + std::to_string(p);
    }
    insertSql_ = "INSERT INTO " + table_ + " (" + names + ") VALUES (" + values + ")";
    columnList_ = names;
    updateSql_ = "UPDATE " + table_ + " SET " + sets + " WHERE ace_recno = $1";
    OpenCellStatement();
  }
  ~ServerTable() override {
    sqlite3_finalize(cells_);
    sqlite3_close(cellDb_);
  }

  // Checks that the table has the columns its catalogue rows name, and finds its lock keys.
  void Check() {
    ServerResult r = link_.Run("SELECT pg_catalog.to_regclass($1)::oid", {Text(table_)});
    if (PQgetisnull(r.get(), 0, 0)) RaiseEngineError(AE_TABLE_DAMAGED, "The " + name_ + " is missing its rows' table.");
    oid_ = static_cast<std::uint32_t>(IntegerOf(r.get(), 0, 0));
    ServerResult shape(
        PQexec(link_.Conn(), ("SELECT " + columnList_ + ", " + selectList_ + " FROM " + table_ + " LIMIT 0").c_str()));
    if (PQresultStatus(shape.get()) != PGRES_TUPLES_OK)
      RaiseEngineError(AE_TABLE_DAMAGED, "The " + name_ + " has the wrong shape: " + ServerMessage(shape.get()));
    // A column of another type than its field's would read back other values, or none. A varchar
    // field's text column was a bounded varchar on companies moved before, which reads the same.
    auto checkType = [&](int column, unsigned wanted, const std::string& what) {
      const unsigned type = PQftype(shape.get(), column);
      if (type != wanted && !(wanted == kTextOid && type == kVarcharOid))
        RaiseEngineError(AE_TABLE_DAMAGED, "The " + name_ + " has the wrong shape: its column " +
                                               Quoted(PQfname(shape.get(), column)) + " is not of the type of " + what +
                                               ".");
    };
    checkType(0, kBigintOid, "a record number");
    const auto& fields = schema_.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
      checkType(static_cast<int>(i) + 1, ServerColumnTypeOid(fields[i]), "field " + Quoted(fields[i].name));
    for (std::size_t k = 0; k < keyColumns_.size(); ++k)
      checkType(static_cast<int>(fields.size() + 1 + k), kByteaOid, "an index key");
    readList_ = selectList_;
    if (!link_.KeepsChangeNumbers()) return;
    char* literal = PQescapeLiteral(link_.Conn(), file_.data(), file_.size());
    if (literal == nullptr) RaiseEngineError(AE_STORAGE, ServerMessage(PQerrorMessage(link_.Conn())));
    fileLiteral_ = literal;
    PQfreemem(literal);
    readList_ += ", (SELECT changes::bigint FROM " + link_.Schema() + ".ace_catalog WHERE file_name = " + fileLiteral_ + ")";
  }

  const TableSchema& Schema() const override { return schema_; }
  const std::string& Name() const override { return name_; }
  bool ReadOnly() const override { return false; }
  std::uint64_t WriteStamp() const override { return changes_ + writes_; }
  void ChangedElsewhere() override { ++writes_; }

  std::uint64_t ReadWriteStamp() override {
    if (fileLiteral_.empty())
      RaiseEngineError(AE_NOT_SUPPORTED, "The " + name_ + " keeps no change number: its company was moved to the"
                                                          " server by an older version.");
    // Prepared: a cursor going back to the row it is on asks it each time.
    ServerResult r = link_.RunPrepared("SELECT changes::bigint FROM ace_catalog WHERE file_name = $1", {Text(file_)});
    if (PQntuples(r.get()) > 0) NoteChanges(static_cast<std::uint64_t>(BigintFromBinary(r.get(), 0, 0)));
    return WriteStamp();
  }

  void Fetch(const IndexOrder* order, int direction, const std::string& key, std::int64_t recno, std::size_t limit,
             std::vector<RowData>& rows, std::size_t& filled, const Condition* where) override {
    std::vector<ServerParam> params;
    auto param = [&](ServerParam p) {
      params.push_back(std::move(p));
      return "$" + std::to_string(params.size());
    };
    const char* cmp = direction > 0 ? ">" : "<";
    const char* desc = direction > 0 ? "" : " DESC";
    std::string sql = "SELECT " + readList_ + " FROM " + table_ + " WHERE ";
    if (order == nullptr) {
      sql += std::string("ace_recno ") + cmp + " " + param(Text(std::to_string(recno)));
      sql += Meeting(where, params);
      sql += std::string(" ORDER BY ace_recno") + desc;
    } else {
      const std::string& k = KeyColumn(*order);
      const std::string from = param(Bytes(key));
      if (direction > 0 && recno <= 0) {
        sql += k + " >= " + from;
      } else {
        // The key's bound alone is what the B-tree seeks on; the pair then drops the rows of the
        // key up to the record number.
        sql += k + (direction > 0 ? " >= " : " <= ") + from + " AND (" + k + ", ace_recno) " + cmp + " (" + from + ", " +
               param(Text(std::to_string(recno))) + ")";
      }
      sql += Scopes(*order, param);
      sql += Meeting(where, params);
      // A unique index's key orders its rows alone, and its B-tree on the key gives that order.
      sql += " ORDER BY " + k + desc;
      if (!order->Def().unique) sql += std::string(", ace_recno") + desc;
    }
    sql += " LIMIT " + std::to_string(limit);
    ServerResult r = link_.RunPrepared(sql, params);
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      if (filled == rows.size()) rows.emplace_back();
      ReadRow(r.get(), i, rows[filled++]);
    }
    ReadChanges(r.get());
  }

  bool Load(UNSIGNED32 recno, RowData& row) override {
    ServerResult r = link_.RunPrepared("SELECT " + readList_ + " FROM " + table_ + " WHERE ace_recno = $1",
                                       {Text(std::to_string(recno))});
    if (PQntuples(r.get()) == 0) return false;
    ReadRow(r.get(), 0, row);
    ReadChanges(r.get());
    return true;
  }

  UNSIGNED32 Count(const IndexOrder* order, bool scopes, const Condition* where) override {
    std::vector<ServerParam> params;
    auto param = [&](ServerParam p) {
      params.push_back(std::move(p));
      return "$" + std::to_string(params.size());
    };
    std::string sql = "SELECT count(*) FROM " + table_ + " WHERE true";
    if (order != nullptr && scopes) sql += Scopes(*order, param);
    sql += Meeting(where, params);
    return static_cast<UNSIGNED32>(IntegerOf(link_.Run(sql, params).get(), 0, 0));
  }

  UNSIGNED32 CountBefore(const IndexOrder* order, const std::string& key, UNSIGNED32 recno,
                         const Condition* where) override {
    std::vector<ServerParam> params;
    auto param = [&](ServerParam p) {
      params.push_back(std::move(p));
      return "$" + std::to_string(params.size());
    };
    std::string sql = "SELECT count(*) FROM " + table_ + " WHERE ";
    if (order == nullptr) {
      sql += "ace_recno < " + param(Text(std::to_string(recno)));
    } else {
      sql += "(" + KeyColumn(*order) + ", ace_recno) < (" + param(Bytes(key)) + ", " +
             param(Text(std::to_string(recno))) + ")" + Scopes(*order, param);
    }
    sql += Meeting(where, params);
    return static_cast<UNSIGNED32>(IntegerOf(link_.Run(sql, params).get(), 0, 0));
  }

  // Inside a connection transaction numbers are taken a growing block at a time: its rows show at
  // its commit, all at once, so numbers taken one by one would interleave with other clerks' no
  // less. Outside one, an append shows at once, and takes its number then.
  UNSIGNED32 ReserveRecordNumber() override {
    if (!link_.InTransaction()) {
      ServerResult r = link_.RunPrepared("SELECT nextval($1::regclass)", {Text(sequence_)});
      return static_cast<UNSIGNED32>(BigintFromBinary(r.get(), 0, 0));
    }
    if (numbersFor_ != link_.TransactionNumber()) {
      numbersFor_ = link_.TransactionNumber();
      numbers_.clear();
      numberBlock_ = 1;
    }
    if (numbers_.empty()) {
      ServerResult r = link_.RunPrepared("SELECT nextval($1::regclass) FROM generate_series(1, $2::int)",
                                         {Text(sequence_), Text(std::to_string(numberBlock_))});
      for (int i = 0; i < PQntuples(r.get()); ++i) numbers_.push_back(static_cast<UNSIGNED32>(BigintFromBinary(r.get(), i, 0)));
      numberBlock_ = std::min(numberBlock_ * 2, kMostNumbersAhead);
    }
    const UNSIGNED32 number = numbers_.front();
    numbers_.pop_front();
    return number;
  }

  void Insert(const RowData& row) override {
    ServerResult r = link_.Try(Counted(insertSql_), Parameters(row));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) RaiseRefusedWrite(r.get());
    Wrote();
  }

  bool Update(const RowData& row) override {
    ServerResult r = link_.Try(Counted(updateSql_), Parameters(row));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) RaiseRefusedWrite(r.get());
    Wrote();
    return std::string(PQcmdTuples(r.get())) != "0";
  }

  void Delete(UNSIGNED32 recno) override {
    link_.Run(Counted("DELETE FROM " + table_ + " WHERE ace_recno = $1"), {Text(std::to_string(recno))});
    Wrote();
  }

  void Zap() override {
    link_.Run(Counted("DELETE FROM " + table_));
    Wrote();
  }

  // ---- locks ----

  void Open(bool exclusive) override {
    if (exclusive_ || (exclusive && opens_ > 0)) RaiseEngineError(AE_TABLE_IN_USE, Quoted(file_) + ".");
    if (opens_ == 0) {
      const char* take = exclusive ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared";
      if (!Answer(std::string("SELECT ") + take + "($1::int, 0)", {TableKey()}))
        RaiseEngineError(AE_TABLE_IN_USE, Quoted(file_) + " is open " + (exclusive ? "" : "exclusively ") +
                                              "on another connection." + HeldBy(oid_, 0, 2));
      openedExclusive_ = exclusive;
    }
    ++opens_;
    exclusive_ = exclusive;
  }

  void Close(bool exclusive) override {
    if (exclusive) exclusive_ = false;
    if (--opens_ > 0) return;
    const char* release = openedExclusive_ ? "pg_advisory_unlock" : "pg_advisory_unlock_shared";
    Quietly(std::string("SELECT ") + release + "($1::int, 0)", {TableKey()});
  }

  void LockRecord(UNSIGNED32 recno, const void* holder) override {
    auto it = recordLocks_.find(recno);
    if (it != recordLocks_.end()) {
      if (it->second != holder) RaiseEngineError(AE_RECORD_LOCKED, "Record " + std::to_string(recno) + ".");
      return;
    }
    // Not while another program holds the table lock, which stands for every record.
    ServerResult r = Attempt(
        "SELECT CASE WHEN pg_try_advisory_lock_shared($1::int, 1) THEN"
        " pg_advisory_unlock_shared($1::int, 1) AND pg_try_advisory_lock($2::bigint) END",
        {TableKey(), RecordKey(recno)});
    // Another program's table lock stands for every record, as on a folder.
    if (PQgetisnull(r.get(), 0, 0)) RaiseRecordLocked(recno, HeldBy(oid_, 1, 2));
    if (PQgetvalue(r.get(), 0, 0)[0] != 't') RaiseRecordLocked(recno, HeldBy(oid_, recno, 1));
    recordLocks_[recno] = holder;
  }

  void UnlockRecord(UNSIGNED32 recno, const void* holder) override {
    auto it = recordLocks_.find(recno);
    if (it == recordLocks_.end() || it->second != holder) return;
    recordLocks_.erase(it);
    Quietly("SELECT pg_advisory_unlock($1::bigint)", {RecordKey(recno)});
  }

  void CheckRecordFree(UNSIGNED32 recno, const void* holder) override {
    auto it = recordLocks_.find(recno);
    if (it != recordLocks_.end()) {
      if (it->second != holder) RaiseEngineError(AE_RECORD_LOCKED, "Record " + std::to_string(recno) + ".");
      return;
    }
    if (tableLock_ != nullptr) return;  // no other program can hold a lock of its rows
    ServerResult r = Attempt(
        "SELECT CASE WHEN pg_try_advisory_lock_shared($1::int, 1) THEN pg_advisory_unlock_shared($1::int, 1) AND"
        " CASE WHEN pg_try_advisory_lock($2::bigint) THEN pg_advisory_unlock($2::bigint) ELSE false END END",
        {TableKey(), RecordKey(recno)});
    // Another program's table lock stands for every record, as on a folder.
    if (PQgetisnull(r.get(), 0, 0)) RaiseRecordLocked(recno, HeldBy(oid_, 1, 2));
    if (PQgetvalue(r.get(), 0, 0)[0] != 't') RaiseRecordLocked(recno, HeldBy(oid_, recno, 1));
  }

  void LockTable(const void* holder) override {
    if (tableLock_ == holder) return;
    if (tableLock_ != nullptr) RaiseEngineError(AE_TABLE_LOCKED, Quoted(file_) + " is locked by another handle.");
    if (!Answer("SELECT pg_try_advisory_lock($1::int, 1)", {TableKey()})) RaiseTableLocked();
    // Taken only while no other program holds a lock of one of its records.
    ServerResult others = Attempt(
        "SELECT l.pid IS NULL, l.pid FROM (SELECT 1) one LEFT JOIN pg_catalog.pg_locks l ON l.locktype = 'advisory'"
        " AND l.objsubid = 1 AND l.classid = $1::oid AND l.granted AND l.pid <> pg_catalog.pg_backend_pid()"
        " AND l.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = pg_catalog.current_database())"
        " LIMIT 1",
        {Text(std::to_string(oid_))});
    if (!Granted(others.get())) {
      Quietly("SELECT pg_advisory_unlock($1::int, 1)", {TableKey()});
      RaiseEngineError(AE_TABLE_LOCKED, Quoted(file_) + " has records locked by another program." +
                                            HolderText(PQgetvalue(others.get(), 0, 1)));
    }
    tableLock_ = holder;
  }

  void UnlockTable(const void* holder) override {
    if (tableLock_ != holder) return;
    tableLock_ = nullptr;
    Quietly("SELECT pg_advisory_unlock($1::int, 1)", {TableKey()});
  }

  // Inside a connection transaction, the first append takes the table lock's shared side until the
  // transaction ends, so no other program locks the table under its appends; the later ones need
  // not ask again.
  void CheckTableFree(const void*) override {
    if (tableLock_ != nullptr) return;
    if (link_.InTransaction()) {
      if (sharedFor_ == link_.TransactionNumber()) return;
      if (!Answer("SELECT pg_try_advisory_xact_lock_shared($1::int, 1)", {TableKey()})) RaiseTableLocked();
      sharedFor_ = link_.TransactionNumber();
      return;
    }
    if (!Answer("SELECT CASE WHEN pg_try_advisory_lock_shared($1::int, 1) THEN pg_advisory_unlock_shared($1::int, 1)"
                " ELSE false END",
                {TableKey()}))
      RaiseTableLocked();
  }

  void ReleaseLocks(const void* holder) noexcept override {
    UnlockTable(holder);
    for (auto it = recordLocks_.begin(); it != recordLocks_.end();) {
      if (it->second == holder) {
        Quietly("SELECT pg_advisory_unlock($1::bigint)", {RecordKey(it->first)});
        it = recordLocks_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  // Outside a connection transaction the write and the raise of the change number are one
  // statement, the catalogue row locked only after the write has its rows (a data-modifying WITH
  // runs to its end whatever reads it); its count is the write's. Inside one, the commit raises it.
  std::string Counted(const std::string& write) const {
    if (fileLiteral_.empty() || link_.InTransaction()) return write;
    return "WITH w AS (" + write + " RETURNING 1) UPDATE " + link_.Schema() +
           ".ace_catalog SET changes = changes + 1 WHERE file_name = " + fileLiteral_ + " AND EXISTS (SELECT FROM w)";
  }
  void Wrote() {
    ++writes_;
    if (!fileLiteral_.empty() && link_.InTransaction()) link_.Changed(file_);
  }
  // From a batch's binary rows.
  void ReadChanges(const PGresult* r) {
    if (!fileLiteral_.empty() && PQntuples(r) > 0)
      NoteChanges(static_cast<std::uint64_t>(BigintFromBinary(r, 0, PQnfields(r) - 1)));
  }
  void NoteChanges(std::uint64_t changes) { changes_ = std::max(changes_, changes); }

  const std::string& KeyColumn(const IndexOrder& order) const {
    if (order.Index() < 0)
      RaiseEngineError(AE_NOT_SUPPORTED, "Index " + Quoted(order.Def().name) + " of an index file cannot order the " +
                                             name_ + ".");
    return keyColumns_[static_cast<std::size_t>(order.Index())];
  }

  template <class Param>
  std::string Scopes(const IndexOrder& order, Param& param) const {
    std::string sql;
    if (order.scopeTop) sql += " AND " + KeyColumn(order) + " >= " + param(Bytes(*order.scopeTop));
    if (auto limit = order.BottomLimit()) sql += " AND " + KeyColumn(order) + " < " + param(Bytes(*limit));
    return sql;
  }

  // " AND (condition)" with its values bound after the statement's own parameters.
  static std::string Meeting(const Condition* where, std::vector<ServerParam>& params) {
    if (where == nullptr || where->sql.empty()) return {};
    const int first = static_cast<int>(params.size()) + 1;
    for (const SqlValue& v : where->values) params.push_back(ServerParamOf(v));
    return " AND (" + NumberedFrom(where->sql, first) + ")";
  }

  // A row of binary results.
  void ReadRow(const PGresult* r, int i, RowData& row) const {
    row.recno = static_cast<UNSIGNED32>(BigintFromBinary(r, i, 0));
    row.image.resize(schema_.RecordLength());
    row.blobs.resize(static_cast<std::size_t>(schema_.BlobCount()));
    auto* base = reinterpret_cast<unsigned char*>(row.image.data());
    int column = 1;
    for (const FieldDef& f : schema_.Fields()) {
      RecordImage::FromSql(f, CellFromBinary(f, r, i, column++), base + f.offset,
                           f.IsBlob() ? &row.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
    }
  }

  void OpenCellStatement() {
    if (sqlite3_open_v2(":memory:", &cellDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
      RaiseEngineError(AE_STORAGE, "Out of memory.");
    std::string sql = "SELECT ?";
    for (std::size_t i = 1; i < schema_.Fields().size(); ++i) sql += ", ?";
    if (sqlite3_prepare_v2(cellDb_, sql.c_str(), -1, &cells_, nullptr) != SQLITE_OK)
      RaiseEngineError(AE_STORAGE, sqlite3_errmsg(cellDb_));
  }

  // The row's values as the table file would store them, and its keys.
  std::vector<ServerParam> Parameters(const RowData& row) {
    std::vector<ServerParam> params;
    params.reserve(1 + schema_.Fields().size() + keyColumns_.size());
    params.push_back(Text(std::to_string(row.recno)));
    const auto* image = reinterpret_cast<const unsigned char*>(row.image.data());
    sqlite3_reset(cells_);
    int p = 1;
    for (const FieldDef& f : schema_.Fields())
      RecordImage::BindToSql(cells_, p++, f, image + f.offset,
                             f.IsBlob() ? &row.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
    if (sqlite3_step(cells_) != SQLITE_ROW) RaiseEngineError(AE_STORAGE, sqlite3_errmsg(cellDb_));
    for (std::size_t i = 0; i < schema_.Fields().size(); ++i) {
      int binary = 0;
      std::optional<std::string> value =
          ServerParameter(schema_.Fields()[i], CellFromColumn(cells_, static_cast<int>(i)), image, binary);
      params.push_back({std::move(value), binary != 0});
    }
    sqlite3_reset(cells_);
    for (const IndexDef& index : schema_.Indexes()) params.push_back(Bytes(KeyBuilder::RowKey(schema_, index, image)));
    return params;
  }

  // A refused write: a unique index's duplicate as the engine says it, else the server's words.
  [[noreturn]] void RaiseRefusedWrite(const PGresult* r) const {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (state != nullptr && std::string(state) == kDuplicate) {
      const char* constraint = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME);
      std::string index = "?";
      for (std::size_t i = 0; i < keyNames_.size(); ++i)
        if (constraint != nullptr && std::string(constraint).find(keyNames_[i] + "_") != std::string::npos)
          index = schema_.Indexes()[i].name;
      RaiseEngineError(AE_DUPLICATE_KEY, "Index \"" + index + "\".");
    }
    link_.Fail(r);
  }

  static bool Granted(const PGresult* r) {
    return PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) && PQgetvalue(r, 0, 0)[0] == 't';
  }
  // A lock statement, asked again for a moment while it is refused: the server drops a killed
  // client's locks as its session ends, a little after the client is gone.
  ServerResult Attempt(const std::string& sql, const std::vector<ServerParam>& params) const {
    for (int tries = 0;; ++tries) {
      ServerResult r = link_.Run(sql, params);
      if (Granted(r.get()) || tries == kLockRetries) return r;
      std::this_thread::sleep_for(kLockRetryPause);
    }
  }
  bool Answer(const std::string& sql, const std::vector<ServerParam>& params) const {
    return Granted(Attempt(sql, params).get());
  }
  // A release, which the session's end would make anyway: a lost connection is no failure here.
  void Quietly(const std::string& sql, const std::vector<ServerParam>& params) const noexcept {
    try {
      link_.Run(sql, params);
    } catch (...) {
    }
  }

  ServerParam TableKey() const { return Text(std::to_string(static_cast<std::int32_t>(oid_))); }
  ServerParam RecordKey(UNSIGNED32 recno) const {
    return Text(std::to_string(static_cast<std::int64_t>((static_cast<std::uint64_t>(oid_) << 32) | recno)));
  }

  // " Held by user ann (server process 4711, application kovar)." for the session holding an
  // advisory lock of this database, where the server tells.
  std::string HeldBy(std::uint32_t classId, std::uint32_t objId, int kind) const {
    try {
      ServerResult r = link_.Run(
          "SELECT l.pid FROM pg_catalog.pg_locks l WHERE l.locktype = 'advisory' AND l.classid = $1::oid"
          " AND l.objid = $2::oid AND l.objsubid = $3::int AND l.granted AND l.pid <> pg_catalog.pg_backend_pid()"
          " AND l.database = (SELECT oid FROM pg_catalog.pg_database WHERE datname = pg_catalog.current_database())"
          " LIMIT 1",
          {Text(std::to_string(classId)), Text(std::to_string(objId)), Text(std::to_string(kind))});
      return PQntuples(r.get()) == 0 ? std::string() : HolderText(PQgetvalue(r.get(), 0, 0));
    } catch (const EngineError&) {
      return {};
    }
  }
  std::string HolderText(const std::string& pid) const {
    try {
      ServerResult r = link_.Run("SELECT usename, application_name FROM pg_catalog.pg_stat_activity WHERE pid = $1::int",
                                 {Text(pid)});
      if (PQntuples(r.get()) == 0) return " Held by server process " + pid + ".";
      return " Held by user " + std::string(PQgetvalue(r.get(), 0, 0)) + " (server process " + pid + ", application " +
             PQgetvalue(r.get(), 0, 1) + ").";
    } catch (const EngineError&) {
      return {};
    }
  }
  [[noreturn]] void RaiseRecordLocked(UNSIGNED32 recno, const std::string& heldBy) const {
    RaiseEngineError(AE_RECORD_LOCKED, "Record " + std::to_string(recno) + " is locked by another program." + heldBy);
  }
  [[noreturn]] void RaiseTableLocked() const {
    RaiseEngineError(AE_TABLE_LOCKED, Quoted(file_) + " is locked by another program." + HeldBy(oid_, 1, 2));
  }

  ServerLink& link_;
  std::string file_;
  std::string name_;
  TableSchema schema_;
  std::vector<std::string> keyNames_;    // as the catalogue names them
  std::vector<std::string> keyColumns_;  // quoted
  std::string table_, sequence_, selectList_, insertSql_, updateSql_;
  std::string columnList_;   // record number, fields and keys as stored, in that order
  std::string readList_;     // selectList_ and, where kept, the change number
  std::string fileLiteral_;  // the file name as an SQL literal, where change numbers are kept
  std::uint32_t oid_ = 0;
  std::uint64_t changes_ = 0;  // the table's change number last read
  std::uint64_t writes_ = 0;
  sqlite3* cellDb_ = nullptr;
  sqlite3_stmt* cells_ = nullptr;
  int opens_ = 0;
  bool exclusive_ = false;
  bool openedExclusive_ = false;
  std::map<UNSIGNED32, const void*> recordLocks_;
  const void* tableLock_ = nullptr;
  // Of the connection transaction numbered so: record numbers taken ahead, the next block's size,
  // and the shared side of the table lock held.
  std::uint64_t numbersFor_ = 0;
  std::deque<UNSIGNED32> numbers_;
  int numberBlock_ = 1;
  std::uint64_t sharedFor_ = 0;
};

}  // namespace server_table

namespace server_table {

// A read of the schema's catalogue, whose failure means a catalogue not of the engine's shape.
ServerResult ReadCatalogue(ServerLink& link, const std::string& sql, const std::vector<ServerParam>& params) {
  try {
    return link.Run(sql, params);
  } catch (const EngineError& e) {
    if (e.Code() != AE_SQL_ERROR) throw;
    RaiseEngineError(AE_TABLE_DAMAGED, "The catalogue of the " + link.Where() + " has the wrong shape: " + e.Text());
  }
}

}  // namespace server_table

using server_table::IntegerOf;
using server_table::ReadCatalogue;
using server_table::ServerTable;
using server_table::Text;

std::string ServerFileName(const std::string& name) {
  std::string file = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  if (file.find('.') == std::string::npos) file += ".adt";
  return file;
}

std::shared_ptr<TableRows> OpenServerTable(ServerLink& link, const std::string& name) {
  const std::string wanted = ServerFileName(name);
  ServerResult t = ReadCatalogue(link, "SELECT file_name, table_name, default_index FROM ace_catalog"
                            " WHERE lower(file_name) = lower($1)",
                            {Text(wanted)});
  if (PQntuples(t.get()) == 0) RaiseEngineError(AE_TABLE_NOT_FOUND, server_table::Quoted(name) + " in the " + link.Where() + ".");
  const std::string file = PQgetvalue(t.get(), 0, 0);
  const std::string table = PQgetvalue(t.get(), 0, 1);
  const std::string defaultIndex = PQgetvalue(t.get(), 0, 2);
  TableDefinition definition;
  std::vector<std::string> columns, keys;
  ServerResult f = ReadCatalogue(link, "SELECT name, type, length, decimals, column_name FROM ace_fields WHERE file_name = $1"
                            " ORDER BY position",
                            {Text(file)});
  for (int k = 0; k < PQntuples(f.get()); ++k) {
    definition.AddField(PQgetvalue(f.get(), k, 0), static_cast<UNSIGNED16>(IntegerOf(f.get(), k, 1)),
                        static_cast<UNSIGNED32>(IntegerOf(f.get(), k, 2)), static_cast<UNSIGNED16>(IntegerOf(f.get(), k, 3)));
    columns.push_back(link.Identifier(PQgetvalue(f.get(), k, 4)));
  }
  ServerResult x = ReadCatalogue(link, "SELECT name, segments, is_unique, descending, case_insensitive, key_column FROM ace_indexes"
                            " WHERE file_name = $1 ORDER BY position",
                            {Text(file)});
  for (int k = 0; k < PQntuples(x.get()); ++k) {
    definition.AddIndex(PQgetvalue(x.get(), k, 0), PQgetvalue(x.get(), k, 1), PQgetvalue(x.get(), k, 2)[0] == 't',
                        PQgetvalue(x.get(), k, 3)[0] == 't', PQgetvalue(x.get(), k, 4)[0] == 't');
    keys.push_back(PQgetvalue(x.get(), k, 5));
  }
  if (!defaultIndex.empty()) definition.SetDefaultIndex(defaultIndex);
  TableSchema schema;
  try {
    schema = TableSchema::FromDefinition(definition);
  } catch (const EngineError& e) {
    RaiseEngineError(AE_TABLE_DAMAGED, "The catalogue of the " + link.Where() + " describes table " + server_table::Quoted(file) +
                                           " wrongly: " + e.Text());
  }
  auto rows = std::make_shared<ServerTable>(link, file, table, std::move(schema), std::move(columns), std::move(keys));
  rows->Check();
  return rows;
}

void CreateServerTable(ServerLink& link, const std::string& name, const TableSchema& schema,
                       const std::string& defaultIndex) {
  const std::string file = ServerFileName(name);
  if (PQntuples(ReadCatalogue(link, "SELECT 1 FROM ace_catalog WHERE lower(file_name) = lower($1) OR table_name = $2",
                         {Text(file), Text(ServerTableNameOf(file))})
                    .get()) > 0)
    RaiseEngineError(AE_TABLE_EXISTS, server_table::Quoted(name) + " in the " + link.Where() + ".");
  const bool own = !link.InTransaction();
  if (own) link.Run("BEGIN");
  try {
    MakeServerTable(link.Conn(), link.Schema(), file, schema, defaultIndex, false,
                    [&](const std::string& sql, const std::vector<std::optional<std::string>>& values) {
                      std::vector<ServerParam> params;
                      for (const auto& v : values) params.push_back({v, false});
                      link.Run(sql, params);
                    });
    if (own) link.Run("COMMIT");
  } catch (...) {
    if (own) PQclear(PQexec(link.Conn(), "ROLLBACK"));
    throw;
  }
}
