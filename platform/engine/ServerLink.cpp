// Statements on a connection's server session, and its transaction.
#include "platform/engine/ServerLink.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

// Trailing newlines and spaces are cut first, so the newline that ends a libpq message does not
// turn into a trailing space; newlines and tabs left inside become spaces, giving a one-line text.
// A null text gives an empty string.
std::string ServerMessage(const char* text) {
  std::string m = text ? text : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  std::replace(m.begin(), m.end(), '\n', ' ');
  std::replace(m.begin(), m.end(), '\t', ' ');
  return m;
}

// Prefers the primary message alone, without severity or detail, and falls back to the whole
// message where the result has no such field. A null result gives an empty string.
std::string ServerMessage(const PGresult* result) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  return primary ? ServerMessage(primary) : ServerMessage(result ? PQresultErrorMessage(result) : "");
}

ServerParam ServerParamOf(const SqlValue& value) {
  switch (value.kind) {
    case SqlValue::Kind::Null: return {};
    case SqlValue::Kind::Integer: return {std::to_string(value.integer), false};
    // 17 significant digits are what a double needs to read back as the same value.
    case SqlValue::Kind::Real: return {FloatToCText(value.real, 17), false};
    case SqlValue::Kind::Text: return {value.bytes, false};
    // Sent in binary format, since a text parameter would end at the first zero byte.
    case SqlValue::Kind::Blob: return {value.bytes, true};
  }
  return {};
}

// Rewrites each :wN as $M, where M is N + first - 1, so a condition can follow parameters already
// numbered: with first 3, ":w1" becomes "$3" and ":w2" becomes "$4".
std::string NumberedFrom(const std::string& condition, int first) {
  std::string out;
  out.reserve(condition.size());
  for (std::size_t i = 0; i < condition.size();) {
    const char c = condition[i];
    if (c == '\'' || c == '"') {  // a literal or a quoted name is copied whole
      // A doubled quote inside a literal needs no case of its own: 'it''s' is copied as two
      // literals side by side. An unclosed quote copies the rest of the text.
      const std::size_t end = condition.find(c, i + 1);
      const std::size_t stop = end == std::string::npos ? condition.size() : end + 1;
      out.append(condition, i, stop - i);
      i = stop;
      continue;
    }
    if (c == ':' && i + 2 < condition.size() && condition[i + 1] == 'w' &&
        std::isdigit(static_cast<unsigned char>(condition[i + 2]))) {
      // Every digit is taken, so :w12 is not read as :w1 followed by a 2.
      std::size_t end = i + 2;
      while (end < condition.size() && std::isdigit(static_cast<unsigned char>(condition[end]))) ++end;
      out += "$" + std::to_string(std::strtoul(condition.c_str() + i + 2, nullptr, 10) + static_cast<unsigned long>(first) - 1);
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

namespace {

// Parameters as libpq takes them, pointing into the ServerParams.
struct BoundParams {
  // Only pointers are kept, so the vector passed in must stay alive and unchanged until the
  // statement has been sent.
  explicit BoundParams(const std::vector<ServerParam>& params) {
    for (const ServerParam& p : params) {
      // A null pointer is how libpq takes SQL NULL; an empty value keeps a real pointer and stays
      // distinct from it.
      values.push_back(p.value ? p.value->data() : nullptr);
      lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
      formats.push_back(p.binary ? 1 : 0);
    }
  }
  int Count() const { return static_cast<int>(values.size()); }
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
};

}  // namespace

// The returned name already carries its double quotes and goes into SQL as it is. libpq allocates
// the quoted text, so it is copied and then released with PQfreemem.
std::string ServerLink::Identifier(const std::string& name) const {
  char* q = PQescapeIdentifier(Conn(), name.data(), name.size());
  if (q == nullptr) RaiseEngineError(AE_STORAGE, "The name \"" + name + "\" cannot be quoted: " + ServerMessage(PQerrorMessage(Conn())));
  std::string out = q;
  PQfreemem(q);
  return out;
}

// Raises only when libpq gives no result at all. A statement the server refused still comes back
// as a result, whose status the caller must check, as Run does.
ServerResult ServerLink::Exec(const std::string& sql, const std::vector<ServerParam>& params) const {
  const BoundParams bound(params);
  ServerResult r(PQexecParams(Conn(), sql.c_str(), bound.Count(), nullptr, bound.values.data(), bound.lengths.data(),
                              bound.formats.data(), 0));
  if (r == nullptr) RaiseEngineError(AE_STORAGE, "The " + where_ + " cannot be reached: " + ServerMessage(PQerrorMessage(Conn())));
  return r;
}

namespace {

// The session keeps at most this many prepared statements: a walk uses a few, and texts that
// vary (a filtered batch's size) must not pile up on the server.
constexpr std::size_t kMostPrepared = 64;
constexpr const char* kNoSuchStatement = "26000";

}  // namespace

// Looks the statement up by its exact SQL text and prepares it on first use. When full, it drops
// the one prepared earliest, not the one used least recently: the 65th text pushes out the first.
// The returned reference points into the map and ends with its entry.
const std::string& ServerLink::Prepared(const std::string& sql) const {
  if (auto it = prepared_.find(sql); it != prepared_.end()) return it->second;
  if (preparedOrder_.size() == kMostPrepared) {
    const std::string oldest = prepared_[preparedOrder_.front()];
    prepared_.erase(preparedOrder_.front());
    preparedOrder_.pop_front();
    char* name = PQescapeIdentifier(Conn(), oldest.data(), oldest.size());
    if (name != nullptr) PQclear(PQexec(Conn(), ("DEALLOCATE " + std::string(name)).c_str()));
    PQfreemem(name);
  }
  // The counter only grows, so a name is not used again after its statement was dropped or failed
  // to prepare.
  const std::string name = "ace_" + std::to_string(++preparedCount_);
  ServerResult r(PQprepare(Conn(), name.c_str(), sql.c_str(), 0, nullptr));
  if (r == nullptr) RaiseEngineError(AE_STORAGE, "The " + where_ + " cannot be reached: " + ServerMessage(PQerrorMessage(Conn())));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail(r.get());
  // Recorded only once the server has accepted the statement; a refusal leaves through Fail with
  // both containers unchanged.
  preparedOrder_.push_back(sql);
  return prepared_[sql] = name;
}

// Gives back the server's answer even when it is an error, for the caller to check. A resultFormat
// of 1 asks for binary columns, 0 for text.
ServerResult ServerLink::ExecPrepared(const std::string& sql, const std::vector<ServerParam>& params,
                                      int resultFormat) const {
  const BoundParams bound(params);
  for (int attempt = 0;; ++attempt) {
    ServerResult r(PQexecPrepared(Conn(), Prepared(sql).c_str(), bound.Count(), bound.values.data(),
                                  bound.lengths.data(), bound.formats.data(), resultFormat));
    if (r == nullptr) RaiseEngineError(AE_STORAGE, "The " + where_ + " cannot be reached: " + ServerMessage(PQerrorMessage(Conn())));
    // Deallocated behind the engine's back (by SQL text of a caller's): prepared once more, where
    // no transaction was broken by the failure.
    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    // Success has no SQLSTATE and returns here, as does any other error. Inside a transaction the
    // failure has already broken it, so preparing again could not help. The second attempt returns
    // whatever it gets, which ends the loop.
    if (attempt > 0 || state == nullptr || std::string(state) != kNoSuchStatement ||
        PQtransactionStatus(Conn()) != PQTRANS_IDLE)
      return r;
    // Both containers must forget the text together, or Prepared would count and later evict an
    // entry that no longer matches.
    prepared_.erase(sql);
    std::erase(preparedOrder_, sql);
  }
}

// Columns come back in binary, unlike those of Run, so readers must decode them accordingly.
ServerResult ServerLink::RunPrepared(const std::string& sql, const std::vector<ServerParam>& params) const {
  ServerResult r = ExecPrepared(sql, params, 1);
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(r.get());
  return r;
}

// Leaves by raising on both paths, and callers rely on that. A lost connection is told apart from
// a refused statement by its error code; with a null result the connection's own last message is
// used.
void ServerLink::Fail(const PGresult* result) const {
  const bool connected = PQstatus(Conn()) == CONNECTION_OK;
  if (!connected)
    RaiseEngineError(AE_STORAGE, "The connection to the " + where_ + " was lost: " + ServerMessage(PQerrorMessage(Conn())));
  RaiseEngineError(AE_SQL_ERROR, "The " + where_ + " answered: " +
                                     (result ? ServerMessage(result) : ServerMessage(PQerrorMessage(Conn()))));
}

ServerResult ServerLink::Run(const std::string& sql, const std::vector<ServerParam>& params) const {
  ServerResult r = Exec(sql, params);
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Fail(r.get());
  return r;
}

// Hands a failed statement back as a result instead of raising. Inside a transaction one failure
// would make the server refuse everything after it, so there the write runs under a savepoint.
ServerResult ServerLink::Try(const std::string& sql, const std::vector<ServerParam>& params) {
  if (!inTransaction_) return ExecPrepared(sql, params, 0);
  return TryTogetherWithSavepoint(sql, params);
}

// Libpq's pipeline: the three statements go out at once and their answers come back in order; a
// failed write's release is skipped (PGRES_PIPELINE_ABORTED), and the savepoint then takes the
// write back.
ServerResult ServerLink::TryTogetherWithSavepoint(const std::string& sql, const std::vector<ServerParam>& params) {
  // Must come before pipeline mode, in which libpq does not allow the blocking calls that Prepared
  // makes.
  const std::string name = Prepared(sql);
  const BoundParams bound(params);
  PGconn* conn = Conn();
  if (PQenterPipelineMode(conn) != 1) Fail(nullptr);
  const bool sent =
      PQsendQueryParams(conn, "SAVEPOINT ace_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQsendQueryPrepared(conn, name.c_str(), bound.Count(), bound.values.data(), bound.lengths.data(),
                          bound.formats.data(), 0) == 1 &&
      PQsendQueryParams(conn, "RELEASE SAVEPOINT ace_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
      PQpipelineSync(conn) == 1;
  ServerResult answers[3];
  bool synced = false;
  if (sent) {
    // In order: the savepoint, the write, the release. A null result closes each statement's
    // answers and has to be read before the next statement's can be.
    for (ServerResult& answer : answers) {
      answer.reset(PQgetResult(conn));
      if (answer == nullptr) break;
      while (PGresult* more = PQgetResult(conn)) PQclear(more);  // up to the statement's end
    }
    // The sync marker is read too, because libpq will not leave pipeline mode while results are
    // pending.
    ServerResult sync(PQgetResult(conn));
    synced = sync != nullptr && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
  }
  PQexitPipelineMode(conn);
  if (!synced || PQresultStatus(answers[0].get()) != PGRES_COMMAND_OK) Fail(answers[0].get());
  const ExecStatusType status = PQresultStatus(answers[1].get());
  // Undoes just this write, leaving the transaction's earlier work in place and the transaction
  // usable; the failed answer is still returned.
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Run("ROLLBACK TO SAVEPOINT ace_write");
  return std::move(answers[1]);
}

// The catalogue is asked once and the answer kept, so a column added later is not noticed by this
// link. to_regclass yields null for a missing table, which gives false rather than an error.
bool ServerLink::KeepsChangeNumbers() {
  if (!changeNumbers_)
    changeNumbers_ = PQntuples(Run("SELECT 1 FROM pg_catalog.pg_attribute WHERE attrelid = pg_catalog.to_regclass($1)"
                                   " AND attname = 'changes' AND NOT attisdropped",
                                   {{Schema() + ".ace_catalog", false}})
                                   .get()) > 0;
  return *changeNumbers_;
}

void ServerLink::Begin() {
  Run("BEGIN");
  // Reached only if BEGIN succeeded, since Run raises otherwise.
  inTransaction_ = true;
  ++transactions_;
}

void ServerLink::Commit() {
  // Over whatever happens: a failed commit leaves the transaction taken back by the server.
  inTransaction_ = false;
  // Raised last, so the catalogue rows stay locked only until the commit, and in name order, so
  // two clerks' commits never wait on each other in a circle. A broken transaction raises none.
  const std::set<std::string> changed = std::exchange(changed_, {});
  if (PQtransactionStatus(Conn()) == PQTRANS_INTRANS) try {
      // Being a set, it raises a file's number once per transaction, however many times the file
      // was noted.
      for (const std::string& file : changed)
        Run("UPDATE ace_catalog SET changes = changes + 1 WHERE file_name = $1", {{file, false}});
    } catch (...) {
      // Sent without checking the answer, so a second failure cannot replace the exception being
      // passed on.
      PQclear(PQexec(Conn(), "ROLLBACK"));
      throw;
    }
  ServerResult r = Run("COMMIT");
  // A transaction a failed statement broke answers COMMIT by rolling back.
  if (std::string(PQcmdStatus(r.get())) == "ROLLBACK")
    RaiseEngineError(AE_TRANSACTION, "The " + where_ + " took the transaction back: one of its statements failed.");
}

// The link's own state is cleared first, so it counts as outside a transaction even if the
// ROLLBACK raises. An idle session, as after a commit that failed, is sent nothing.
void ServerLink::Rollback() {
  inTransaction_ = false;
  changed_.clear();
  if (PQtransactionStatus(Conn()) != PQTRANS_IDLE) Run("ROLLBACK");
}
