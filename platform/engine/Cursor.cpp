// A cursor walks one table in physical or index order; it keeps a ghost position after its row
// is deleted so that skipping on still works.
//
// Stepping in an index from the position (key k, record r) is two queries, both served by the
// index: rows with key k and a later record number, then rows with a greater key. SQLite orders
// equal keys by row id, so duplicates come in record-number order.
#include "platform/engine/Cursor.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/EngineText.h"
#include "platform/engine/KeyBuilder.h"
#include "platform/engine/LockFile.h"
#include "platform/engine/TablePath.h"
#include "platform/engine/TestHook.h"
#include "platform/runtime/NumberText.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Batches grow fourfold while a walk keeps its order and direction: 4, 16, 64, 256, then 1024
// rows. A short walk thus reads few rows it does not need.
constexpr std::size_t kFirstBatch = 4;
// Long rows meet the byte limit first: at 1000 bytes a row, 262144 / 1000 gives 262, so the sizes
// run 4, 16, 64, 256, 262.
constexpr std::size_t kMaxBatch = 1024;
// Read-ahead stops growing at about this many bytes of row images.
constexpr std::size_t kMaxBatchBytes = 256 * 1024;
// Starting number for a walk back from the end: the test is "recno < :r", and a 32-bit record
// number is below this value.
constexpr sqlite3_int64 kAfterLast = 0x7FFFFFFFFFFFFFFFLL;

// Greater than every stored key (keys are at most 256 bytes).
const std::string& KeyAfterAll() {
  // One byte longer than the longest key, so even a stored key made wholly of FF bytes is a
  // shorter prefix of this one and sorts before it.
  static const std::string key(ADS_MAX_KEY_LENGTH + 1, '\xFF');
  return key;
}

// The row's image must already have the full record length. The pointer is good until that image
// is resized, swapped or moved.
unsigned char* FieldAt(RowData& row, const FieldDef& f) {
  return reinterpret_cast<unsigned char*>(row.image.data()) + f.offset;
}

// A name the statement does not use has index 0 and is skipped, so Fetch can bind the same set to
// each of its differing queries. SQLITE_TRANSIENT makes SQLite copy the bytes, which lets callers
// pass a temporary such as the result of KeyOf.
void BindKey(sqlite3_stmt* s, const char* name, const std::string& key) {
  int at = sqlite3_bind_parameter_index(s, name);
  if (at > 0) sqlite3_bind_blob(s, at, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void BindInt(sqlite3_stmt* s, const char* name, sqlite3_int64 value) {
  int at = sqlite3_bind_parameter_index(s, name);
  if (at > 0) sqlite3_bind_int64(s, at, value);
}

}  // namespace

// The schema pointer leads into the file object, so it is good because file_ shares ownership of
// that object for the cursor's life.
Cursor::Cursor(std::shared_ptr<TableFile> file, bool exclusive)
    : file_(std::move(file)), schema_(&file_->Schema()), exclusive_(exclusive) {
  for (std::size_t i = 0; i < Schema().Indexes().size(); ++i) orders_.emplace_back(file_->Schema(), static_cast<int>(i));
  // Record number first, then the fields in schema order. ReadRow counts columns by this order and
  // WriteToFile counts parameters by it, so the three must change together.
  selectList_ = "recno";
  for (const FieldDef& f : Schema().Fields()) selectList_ += ", " + f.column;
  // The statements of every row's write and read-back, made once. A row's write is one row:
  // SQLite checks all of its constraints before it changes anything, so one refused leaves
  // nothing to take back, and "OR FAIL" spares the statement journal that "ABORT" would fill
  // inside a transaction with a copy of every page the write touches, encrypted page by page in
  // an encrypted table: the largest cost of a load's row after SQLite's own insert.
  loadSql_ = "SELECT " + selectList_ + " FROM data WHERE recno = :r";
  // With fields a and b this becomes "INSERT OR FAIL INTO data(recno, a, b) VALUES(?,?,?)": the
  // record number is the first parameter here but the last one in the update.
  insertSql_ = "INSERT OR FAIL INTO data(" + selectList_ + ") VALUES(?";
  for (std::size_t i = 0; i < Schema().Fields().size(); ++i) insertSql_ += ",?";
  insertSql_ += ")";
  updateSql_ = "UPDATE OR FAIL data SET ";
  // The address test finds the first field, the one that gets no comma before it.
  for (const FieldDef& f : Schema().Fields()) updateSql_ += (&f == Schema().Fields().data() ? "" : ", ") + f.column + " = ?";
  updateSql_ += " WHERE recno = ?";
  RecordImage::InitRow(Schema(), row_);
  // An encrypted table starts with its rows hidden: LoadRecord finds nothing and queries get " AND
  // 0" until GivePassword succeeds.
  hidden_ = file_->Encrypted();
}

// The share's lock table holds plain pointers to cursors, so a cursor has to take its own out
// before it goes. A pending edit is not written here.
Cursor::~Cursor() { ReleaseLocks(); }

// ---- reading ----

void Cursor::ReadRow(sqlite3_stmt* s, RowData& row) const {
  // Fills a row from a statement whose columns follow selectList_. The buffers of the given row
  // are reused, which is what makes refilling batch slots cheap.
  const TableSchema& schema = Schema();
  row.recno = static_cast<UNSIGNED32>(sqlite3_column_int64(s, 0));
  row.image.resize(schema.RecordLength());
  row.blobs.resize(static_cast<std::size_t>(schema.BlobCount()));
  int column = 1;
  for (const FieldDef& f : schema.Fields()) {
    // Through the column's value: one call into SQLite per column instead of several.
    sqlite3_value* value = sqlite3_column_value(s, column++);
    unsigned char* at = FieldAt(row, f);
    // The usual pairs, text in a character field and an integer in an integer field, directly.
    const int type = sqlite3_value_type(value);
    if (f.type == ADS_STRING && type == SQLITE_TEXT) {
      // Text that CopyAsciiText does not take falls through to the general conversion below.
      if (RecordImage::CopyAsciiText(f, sqlite3_value_text(value), sqlite3_value_bytes(value), at)) continue;
    } else if ((f.type == ADS_INTEGER || f.type == ADS_AUTOINC) && type == SQLITE_INTEGER) {
      RecordImage::WriteInt32(at, static_cast<std::int32_t>(sqlite3_value_int64(value)));
      continue;
    }
    // The general way, for nulls, the other field types and values stored in another type than the
    // field's. Only a memo or blob gets a slot for its content.
    RecordImage::FromSql(f, CellFromValue(value), at, f.IsBlob() ? &row.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
  }
}

// Reads one row by number with no regard to filters, scopes or membership. False means that no
// such row exists or that the rows are hidden; a failed query goes to Fail instead.
bool Cursor::LoadRecord(UNSIGNED32 recno, RowData& row) {
  if (hidden_) return false;
  if (rows_) return rows_->Load(recno, row);
  sqlite3_stmt* s = file_->PrepareByRecordNumber(loadSql_);
  StatementScope scope(s);
  BindInt(s, ":r", recno);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    ReadRow(s, row);
    return true;
  }
  if (rc != SQLITE_DONE) file_->Fail(rc);
  return false;
}

std::string Cursor::KeyOf(const IndexOrder& order, const RowData& row) const {
  return KeyBuilder::RowKey(Schema(), order.Def(), reinterpret_cast<const unsigned char*>(row.image.data()));
}

// Each part begins with " AND ", so the text must follow a condition; callers that have none of
// their own write "WHERE 1". With both scopes set on a key expression k it yields " AND k >= :top
// AND k < :bottom": the top limit is included and the bottom limit is not.
std::string Cursor::Conditions(const IndexOrder* order, bool filters, bool scopes) const {
  std::string sql;
  // Makes every query built from these conditions return no rows while the password is missing.
  if (hidden_) sql += " AND 0";
  if (!whereSql_.empty()) sql += " AND (" + whereSql_ + ")";
  if (filters && !filterSql_.empty()) sql += " AND " + filterSql_;
  if (scopes && order != nullptr) {
    if (order->scopeTop) sql += " AND " + order->Def().keyExpr + " >= :top";
    if (order->BottomLimit()) sql += " AND " + order->Def().keyExpr + " < :bottom";
  }
  return sql;
}

// Goes with Conditions and should get the same order and scopes. The membership SQL must name its
// parameters :w1, :w2 and so on, in the order of whereValues_.
void Cursor::BindConditions(sqlite3_stmt* s, const IndexOrder* order, bool scopes) const {
  for (std::size_t i = 0; i < whereValues_.size(); ++i) {
    int at = sqlite3_bind_parameter_index(s, (":w" + std::to_string(i + 1)).c_str());
    if (at > 0) whereValues_[i].Bind(s, at);
  }
  if (!scopes || order == nullptr) return;
  if (order->scopeTop) BindKey(s, ":top", *order->scopeTop);
  if (auto limit = order->BottomLimit()) BindKey(s, ":bottom", *limit);
}

// Adds up to limit rows lying strictly beyond the position (key, recno) in the given direction,
// and counts them in filled. Going forward from key B, record 7, with limit 4: if B has one later
// record, the first query gives that row and the second gives up to three rows with keys above B.
void Cursor::Fetch(const IndexOrder* order, int direction, const std::string& key, sqlite3_int64 recno,
                   std::size_t limit, std::vector<RowData>& rows, std::size_t& filled) {
  if (rows_) return FetchFromRows(order, direction, key, recno, limit, rows, filled);
  const std::string conditions = Conditions(order, true, true);
  const char* cmp = direction > 0 ? ">" : "<";
  const char* desc = direction > 0 ? "" : " DESC";
  auto run = [&](const std::string& sql, std::size_t want) {
    // Record order needs none of the indexes a fill may have set aside.
    sqlite3_stmt* s = order == nullptr ? file_->PrepareByRecordNumber(sql) : file_->Prepare(sql);
    StatementScope scope(s);
    BindKey(s, ":k", key);
    BindInt(s, ":r", recno);
    BindInt(s, ":n", static_cast<sqlite3_int64>(want));
    BindConditions(s, order, true);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      // Slots left from earlier batches are filled again; the vector grows only when they run out.
      if (filled == rows.size()) rows.emplace_back();
      ReadRow(s, rows[filled++]);
    }
    if (rc != SQLITE_DONE) file_->Fail(rc);
  };
  if (order == nullptr) {
    run("SELECT " + selectList_ + " FROM data WHERE recno " + cmp + " :r" + conditions + " ORDER BY recno" + desc +
            " LIMIT :n",
        limit);
    return;
  }
  const std::string& k = order->Def().keyExpr;
  // From before every record of a key (a seek), the two ranges are one: a single index probe.
  if (direction > 0 && recno <= 0) {
    run("SELECT " + selectList_ + " FROM data WHERE " + k + " >= :k" + conditions + " ORDER BY " + k + ", recno LIMIT :n",
        limit);
    return;
  }
  // Both ranges in one read transaction, so the batch is one state of the file.
  ReadTransaction transaction(*file_);
  // KeyAfterAll stands for the end of the index and no row has it, so the query for equal keys
  // would find nothing.
  if (!key.empty() && key != KeyAfterAll())
    run("SELECT " + selectList_ + " FROM data WHERE " + k + " = :k AND recno " + cmp + " :r" + conditions +
            " ORDER BY recno" + desc + " LIMIT :n",
        limit);
  // The second range takes just what the first left of the limit. Going back, both key and recno
  // are descending, so duplicates come in the exact reverse of the forward walk.
  if (filled < limit)
    run("SELECT " + selectList_ + " FROM data WHERE " + k + " " + cmp + " :k" + conditions + " ORDER BY " + k + desc +
            ", recno" + desc + " LIMIT :n",
        limit - filled);
}

// row_ keeps its old content here, so at_ has to be asked before row_ is used; Row and Visible do
// so.
void Cursor::SetEnd(int direction) {
  at_ = direction > 0 ? At::Eof : At::Bof;
  ghost_ = false;
}

// Checks a batch for the assertion in StartFrom: each neighbouring pair must differ by key, or by
// record number where keys are equal, in the direction walked. Two rows with the same key and
// number give 0 and fail, so a row delivered twice is caught as well.
bool Cursor::BatchInWalkOrder(const IndexOrder* order, int direction) const {
  for (std::size_t i = 1; i < batch_.filled; ++i) {
    const RowData& before = batch_.rows[i - 1];
    const RowData& after = batch_.rows[i];
    int sign = order ? KeyOf(*order, before).compare(KeyOf(*order, after)) : 0;
    if (sign == 0) sign = before.recno < after.recno ? -1 : before.recno > after.recno ? 1 : 0;
    if ((sign < 0 ? 1 : sign > 0 ? -1 : 0) != direction) return false;
  }
  return true;
}

// Makes the next read-ahead row the current one. The row takes the batch's stamp, so BeginEdit can
// tell whether it is still as the file holds it.
void Cursor::TakeFromBatch() {
  assert(batch_.next < batch_.filled);
  // Swapped, not moved: the slot keeps the old row's buffers for the next batch to fill.
  swap(row_, batch_.rows[batch_.next++]);
  rowStamp_ = batch_.stamp;
  rowStampKnown_ = true;
  // The batch was fetched with the membership applied, so Visible need not ask membersOf_ again
  // for this record while the stamp holds.
  memberRecno_ = row_.recno;
  memberStamp_ = batch_.stamp;
  at_ = At::On;
  ghost_ = false;
}

// Reads a new batch from the position and steps onto its first row, or sets the end of the table
// if none came. A size of 0 lets the batch grow by itself; any other size is taken as given.
void Cursor::StartFrom(IndexOrder* order, int direction, const std::string& key, sqlite3_int64 recno,
                       std::size_t size) {
  batch_.filled = 0;
  batch_.next = 0;
  if (size == 0) {
    const std::size_t most = std::max<std::size_t>(kFirstBatch, std::min(kMaxBatch, kMaxBatchBytes / Schema().RecordLength()));
    // After a seek, which reads 2 rows, a walk on in the same order and direction asks for 8 next,
    // then 32.
    size = batch_.order == order && batch_.direction == direction ? std::min(batch_.size * 4, most) : kFirstBatch;
  }
  batch_.size = size;
  // Taken before reading: a change that lands during the read moves the stamp, and the rows are
  // read again rather than trusted.
  batch_.stamp = Stamp();
  Fetch(order, direction, key, recno, batch_.size, batch_.rows, batch_.filled);
  // Rows kept elsewhere come with the stamp of their own snapshot, so the batch holds until a
  // later read or write moves it, not only until the read it came with.
  if (rows_) batch_.stamp = fetchedStamp_;
  NoteRowsFetched(batch_.filled);
  assert(hidden_ || BatchInWalkOrder(order, direction));
  batch_.order = order;
  batch_.direction = direction;
  // Nothing beyond the position means the end on the side walked to: Eof going forward, Bof going
  // back.
  if (batch_.filled == 0) {
    SetEnd(direction);
    InvalidateBatch();
    return;
  }
  TakeFromBatch();
}

// The one step all moves are built on. It serves the next row of the batch if order, direction and
// stamp still fit; otherwise it works out a starting position and lets StartFrom read from there.
void Cursor::Step(IndexOrder* order, int direction) {
  // A batch that ran out is never trusted for the end: the next batch is read from the file, so
  // a live cursor finds rows added after it was read.
  if (batch_.direction == direction && batch_.order == order && at_ == At::On && !ghost_ &&
      batch_.next < batch_.filled && StillFresh(batch_.stamp)) {
    TakeFromBatch();
    return;
  }
  // While the stamp cannot tell what other programs changed, no read-ahead is trusted: each step
  // reads its one row from the file.
  const bool trusted = rows_ || file_->WriteStampTrusted();
  if (batch_.direction != direction || batch_.order != order) InvalidateBatch();
  // Stepping further out from an end stays there without a query.
  if (at_ == At::Bof && direction < 0) return;
  if (at_ == At::Eof && direction > 0) return;
  const std::size_t size = trusted ? 0 : 1;
  if (at_ != At::On) {
    // From an end the walk starts outside all rows: an empty key and number 0 going forward,
    // KeyAfterAll and kAfterLast going back.
    StartFrom(order, direction, direction > 0 ? std::string() : KeyAfterAll(), direction > 0 ? 0 : kAfterLast, size);
    return;
  }
  // The position is taken from row_ itself, not from a place in a batch. That is why a ghost can
  // be walked on from, since row_ still holds the deleted row's key and number, and why a walk
  // after an edit goes on from the new key.
  StartFrom(order, direction, order ? KeyOf(*order, row_) : std::string(), row_.recno, size);
}

// Placing the cursor before the first row makes the top a plain step forward. With no rows to show
// it ends at Eof, while GotoBottom then ends at Bof.
void Cursor::GotoTop(IndexOrder* order) {
  FlushPending();
  InvalidateBatch();
  at_ = At::Bof;
  Step(order, 1);
}

void Cursor::GotoBottom(IndexOrder* order) {
  FlushPending();
  InvalidateBatch();
  at_ = At::Eof;
  Step(order, -1);
}

void Cursor::Skip(IndexOrder* order, SIGNED32 rows) {
  FlushPending();
  // Skipping by zero reads the current row again; if it has been deleted meanwhile, the cursor
  // becomes a ghost at its place.
  if (rows == 0) {
    if (at_ == At::On && !ghost_ && !LoadRecord(row_.recno, row_)) ghost_ = true;
    return;
  }
  int direction = rows > 0 ? 1 : -1;
  // Widened to 64 bits first, because the absolute value of the lowest 32-bit number does not fit
  // in 32 bits.
  for (std::int64_t left = std::abs(static_cast<std::int64_t>(rows)); left > 0; --left) {
    Step(order, direction);
    if (at_ != At::On) return;
  }
}

// Needs rows_ to be set. Errors other than a missing change number go on to the caller.
bool Cursor::KeeperUnchangedSince(std::uint64_t stamp) {
  try {
    return rows_->ReadWriteStamp() == stamp;
  } catch (const EngineError& e) {
    if (e.Code() != AE_NOT_SUPPORTED) throw;
    return false;  // a table that keeps no change number is read again
  }
}

// Goes to a record by number even if a filter, scope or membership leaves it out; Visible is the
// test for that. Number 0 puts the cursor at Eof, and a number without a row does so too but also
// raises an error.
void Cursor::GotoRecord(UNSIGNED32 recno) {
  FlushPending();
  // Already on it, read with a batch that nothing has changed since: the row is as the file
  // holds it, and the batch stays for the skip that usually follows. Other clerks' changes to
  // rows kept elsewhere show only in the table's change number, asked of their keeper now.
  if (recno != 0 && at_ == At::On && !ghost_ && row_.recno == recno && batch_.direction != 0 &&
      StillFresh(batch_.stamp) && (!rows_ || KeeperUnchangedSince(batch_.stamp)))
    return;
  InvalidateBatch();
  if (recno == 0) {
    SetEnd(1);
    return;
  }
  RowData row;
  // Taken before the read, as in StartFrom: a change during the read makes the row look old rather
  // than current.
  const std::uint64_t stamp = Stamp();
  if (!LoadRecord(recno, row)) {
    SetEnd(1);
    RaiseEngineError(AE_INVALID_RECORD_NUMBER, "Record " + std::to_string(recno) + ".");
  }
  row_ = std::move(row);
  rowStamp_ = stamp;
  rowStampKnown_ = true;
  at_ = At::On;
  ghost_ = false;
}

// Finds the first row at or after the key; order must not be null. A shorter key matches as a
// prefix, so "SM" finds a row keyed "SMITH". Without a match a soft seek stays on the next greater
// key and returns false, while a hard one ends at Eof.
bool Cursor::Seek(IndexOrder* order, const std::string& key, bool soft) {
  FlushPending();
  InvalidateBatch();
  if (key.size() > order->Def().keyLength)
    RaiseEngineError(AE_KEY_TOO_LONG, "The key has " + std::to_string(key.size()) + " bytes; index \"" +
                                          order->Def().name + "\" has " + std::to_string(order->Def().keyLength) + ".");
  // A seek reads the record it finds and the one after it: a walk through the rows of a key
  // starts with a seek and one skip, which then needs no read of its own.
  StartFrom(order, 1, key, 0, 2);
  if (at_ != At::On) return false;
  // Compares just as many bytes as the caller gave, which is what allows partial keys.
  bool found = KeyOf(*order, row_).compare(0, key.size(), key) == 0;
  if (!found && !soft) {
    SetEnd(1);
    InvalidateBatch();
  }
  return found;
}

const RowData& Cursor::Row() const {
  if (at_ != At::On || ghost_) RaiseEngineError(AE_NO_CURRENT_RECORD);
  return row_;
}

// Tells whether the current row passes the conditions the queries apply, for rows reached another
// way, such as GotoRecord. A ghost is not visible.
bool Cursor::Visible(IndexOrder* order) const {
  if (at_ != At::On) RaiseEngineError(AE_NO_CURRENT_RECORD);
  if (ghost_) return false;
  if (filter_ && !filter_->Matches(Schema(), row_, exact_)) return false;
  if (aof_ && !aof_->Matches(Schema(), row_, exact_)) return false;
  if (membersOf_ && !(row_.recno == memberRecno_ && StillFresh(memberStamp_)) && membersOf_({row_.recno}).empty())
    return false;
  if (!whereSql_.empty()) {
    // The membership condition exists only as SQL, so the file is asked about this one record.
    sqlite3_stmt* s = file_->Prepare("SELECT 1 FROM data WHERE recno = :r AND (" + whereSql_ + ")");
    StatementScope scope(s);
    BindInt(s, ":r", row_.recno);
    BindConditions(s, nullptr, false);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) file_->Fail(rc);
    if (rc != SQLITE_ROW) return false;
  }
  if (order != nullptr) {
    std::string key = KeyOf(*order, row_);
    // Same limits as in Conditions: a key equal to the top is in, a key equal to the bottom limit
    // is out.
    if (order->scopeTop && key < *order->scopeTop) return false;
    if (auto limit = order->BottomLimit(); limit && !(key < *limit)) return false;
  }
  return true;
}

UNSIGNED32 Cursor::Count(IndexOrder* order, UNSIGNED16 option) {
  FlushPending();
  // Zero counts as respecting filters and scopes; ignoring filters drops both, and the remaining
  // option keeps the scopes alone. Membership and hidden rows count in every case, since
  // Conditions adds them regardless.
  option &= 3;
  bool filters = option == ADS_RESPECTFILTERS || option == 0;
  bool scopes = option != ADS_IGNOREFILTERS;
  if (rows_) return CountRows(order, filters, scopes);
  const std::string sql = "SELECT count(*) FROM data WHERE 1" + Conditions(order, filters, scopes);
  sqlite3_stmt* s = order == nullptr ? file_->PrepareByRecordNumber(sql) : file_->Prepare(sql);
  StatementScope scope(s);
  BindConditions(s, order, scopes);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) file_->Fail(rc);
  return static_cast<UNSIGNED32>(sqlite3_column_int64(s, 0));
}

// The share of rows up to and including the current one. With an order, rows before it are those
// with a smaller key plus those with the same key and a lower record number.
double Cursor::RelativePosition(IndexOrder* order) {
  FlushPending();
  if (at_ != At::On) RaiseEngineError(AE_NO_POSITION);
  if (rows_) return RelativePositionInRows(order);
  UNSIGNED32 total = Count(order, ADS_RESPECTFILTERS);
  if (total == 0) RaiseEngineError(AE_NO_POSITION);
  const std::string conditions = Conditions(order, true, true);
  sqlite3_int64 before = 0;
  auto count = [&](const std::string& where) {
    sqlite3_stmt* s = file_->Prepare("SELECT count(*) FROM data WHERE " + where + conditions);
    StatementScope scope(s);
    if (order) BindKey(s, ":k", KeyOf(*order, row_));
    BindInt(s, ":r", row_.recno);
    BindConditions(s, order, true);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) file_->Fail(rc);
    before += sqlite3_column_int64(s, 0);
  };
  if (order) {
    count(order->Def().keyExpr + " < :k");
    count(order->Def().keyExpr + " = :k AND recno < :r");
  } else {
    count("recno < :r");
  }
  double position = static_cast<double>(before + 1) / total;
  // Nudged up so that the caller's truncation of position * count gives the row's number.
  return std::nextafter(position, 2.0);
}

void Cursor::SetRelativePosition(IndexOrder* order, double position) {
  FlushPending();
  InvalidateBatch();
  if (rows_) return SetRelativePositionInRows(order, position);
  UNSIGNED32 total = Count(order, ADS_RESPECTFILTERS);
  if (total == 0) {
    SetEnd(1);
    return;
  }
  double wanted = std::ceil(position * total) - 1;
  // Kept within the rows there are: zero or less gives the first row, anything above 1 the last.
  // The total is at least 1 here, so total - 1 cannot wrap.
  sqlite3_int64 offset = wanted < 0 ? 0 : wanted > total - 1 ? total - 1 : static_cast<sqlite3_int64>(wanted);
  std::string orderBy = order ? order->Def().keyExpr + ", recno" : "recno";
  sqlite3_stmt* s = file_->Prepare("SELECT " + selectList_ + " FROM data WHERE 1" + Conditions(order, true, true) +
                                   " ORDER BY " + orderBy + " LIMIT 1 OFFSET :n");
  StatementScope scope(s);
  BindInt(s, ":n", offset);
  BindConditions(s, order, true);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    ReadRow(s, row_);
    at_ = At::On;
    ghost_ = false;
  } else if (rc == SQLITE_DONE) {
    SetEnd(1);
  } else {
    file_->Fail(rc);
  }
}

// Gives -1, 0 or 1 for the order of two records. Equal keys fall back to the record number, as
// duplicates do in the index, and so does a record that cannot be loaded.
int Cursor::CompareRecords(IndexOrder* order, UNSIGNED32 first, UNSIGNED32 second) {
  if (first == second) return 0;
  if (order != nullptr) {
    RowData a, b;
    if (LoadRecord(first, a) && LoadRecord(second, b)) {
      int c = KeyOf(*order, a).compare(KeyOf(*order, b));
      if (c != 0) return c < 0 ? -1 : 1;
    }
  }
  return first < second ? -1 : 1;
}

void Cursor::Refresh() {
  if (at_ != At::On) RaiseEngineError(AE_NO_CURRENT_RECORD);
  // An edit in progress is kept; reading the row now would overwrite it.
  if (dirty_) return;
  InvalidateBatch();
  if (!ghost_ && !LoadRecord(row_.recno, row_)) ghost_ = true;
}

// Unlike Refresh this gives up a pending edit first. It also tries a ghost again, which turns into
// a normal row if its number is found.
void Cursor::ReadAgain() {
  Cancel();
  if (at_ != At::On) return;
  InvalidateBatch();
  ghost_ = !LoadRecord(row_.recno, row_);
}

// ---- editing ----

void Cursor::SetMembership(std::string sql, std::vector<SqlValue> values) {
  whereSql_ = std::move(sql);
  whereValues_ = std::move(values);
  InvalidateBatch();
}

void Cursor::SetMembersOf(TableRows::Condition where, MembersOf members) {
  rowsWhere_ = std::move(where);
  membersOf_ = std::move(members);
  InvalidateBatch();
}

// The checks go from the cursor to the table and stop at the first refusal. A read-only table is
// thus reported as such even if its password is missing too.
void Cursor::CheckWritable() const {
  if (resultReadOnly_) RaiseEngineError(AE_STATIC_CURSOR);
  if (rows_) {
    if (rowsReadOnly_ || rows_->ReadOnly()) RaiseEngineError(AE_READ_ONLY, "The " + rows_->Name() + ".");
    return;
  }
  if (file_->ReadOnly()) RaiseEngineError(AE_READ_ONLY, detail::QuotedPath(file_->Path()) + ".");
  if (hidden_) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + file_->Path() + "\".");
}

// ---- encryption ----

void Cursor::GivePassword(const std::string& password) {
  if (!Encrypted()) return;
  file_->Unlock(password);
  if (!hidden_) return;
  hidden_ = false;
  InvalidateBatch();
  GotoTop(nullptr);
}

void Cursor::HideRows() {
  // Before the rows are hidden, because Write goes through CheckWritable, which refuses a hidden
  // table.
  FlushPending();
  hidden_ = Encrypted();
  InvalidateBatch();
  SetEnd(1);
}

void Cursor::EncryptTable(const std::string& password) {
  CheckWritable();
  if (!exclusive_) RaiseEngineError(AE_EXCLUSIVE_REQUIRED);
  // The pending edit is stored first, so that it is in the file when File().Encrypt runs.
  FlushPending();
  InvalidateBatch();
  File().Encrypt(password);
  hidden_ = false;
}

void Cursor::DecryptTable() {
  CheckWritable();
  if (!exclusive_) RaiseEngineError(AE_EXCLUSIVE_REQUIRED);
  FlushPending();
  InvalidateBatch();
  File().Decrypt();
}

// Looks at the locks of this process's cursors first, then at those of other programs. The second
// look is left out if this cursor holds the lock itself or other programs are kept out of the
// file.
void Cursor::CheckNotLockedByOther(UNSIGNED32 recno) const {
  if (rows_) return rows_->CheckRecordFree(recno, this);
  auto& locks = file_->Share().recordLocks;
  auto it = locks.find(recno);
  if (it != locks.end() && it->second != this) RaiseEngineError(AE_RECORD_LOCKED, "Record " + std::to_string(recno) + ".");
  if (it == locks.end() && !file_->Share().OtherProgramsKeptOut() && RecordLockedElsewhere(*file_, recno))
    RaiseEngineError(AE_RECORD_LOCKED,
                     "Record " + std::to_string(recno) + " is locked by another program." + RecordLockHeldBy(*file_, recno));
}

// Every setter comes through here before it touches row_. Further calls during the same edit
// return early, so original_ stays the row as it was before the first change, which Cancel puts
// back.
void Cursor::BeginEdit(int field) {
  (void)field;
  CheckWritable();
  if (dirty_) return;
  if (at_ != At::On || ghost_) RaiseEngineError(AE_NO_CURRENT_RECORD);
  // The write sends every field, so the edit starts from the row as the file holds it now: a row
  // read before another program's change (or when the stamp cannot tell) is read again, and the
  // change is kept rather than written over with the old values.
  // Rows kept elsewhere are changed by others unseen by the stamp: always read again.
  if (rows_ || !rowStampKnown_ || !StillFresh(rowStamp_)) {
    const std::uint64_t stamp = Stamp();
    InvalidateBatch();
    if (!LoadRecord(row_.recno, row_)) {
      ghost_ = true;
      RaiseEngineError(AE_INVALID_RECORD_NUMBER, "Record " + std::to_string(row_.recno) + " was deleted.");
    }
    rowStamp_ = stamp;
    rowStampKnown_ = true;
  }
  original_ = row_;
  dirty_ = true;
}

void Cursor::SetFieldImage(int field, const std::string& image) {
  const FieldDef& f = Schema().Fields()[static_cast<std::size_t>(field)];
  // Must come before FieldAt: starting the edit may load the row anew, which would overwrite bytes
  // set earlier.
  BeginEdit(field);
  if (f.IsBlob()) return;  // the image of a memo holds only a marker
  // Fitted to the field: a longer image is cut, a shorter one filled with zero bytes. In a field
  // of 5, "abc" becomes abc and two zeros.
  std::string bytes = image.substr(0, f.length);
  bytes.resize(f.length, '\0');
  std::memcpy(FieldAt(row_, f), bytes.data(), f.length);
}

void Cursor::SetRecordImage(const unsigned char* image, std::size_t length) {
  if (length != Schema().RecordLength())
    RaiseEngineError(AE_INVALID_ARGUMENT, "A record image of " + std::to_string(Schema().RecordLength()) + " bytes is needed.");
  BeginEdit(-1);
  for (const FieldDef& f : Schema().Fields())
    if (!f.IsBlob() && f.type != ADS_AUTOINC) std::memcpy(FieldAt(row_, f), image + f.offset, f.length);
}

void Cursor::SetFieldText(int field, const std::string& text) {
  const FieldDef& f = Schema().Fields()[static_cast<std::size_t>(field)];
  std::string image(f.length, '\0');
  if (f.IsBlob()) {
    BeginEdit(field);
    auto& blob = row_.blobs[static_cast<std::size_t>(f.blobSlot)];
    // Empty text removes the memo's value instead of storing one of length zero.
    if (text.empty()) blob.reset();
    else blob = text;
    return;
  }
  // Converted into a local buffer before the edit begins, so text that is refused neither starts
  // an edit nor touches the row.
  ImageFromText(f, text, reinterpret_cast<unsigned char*>(image.data()));
  BeginEdit(field);
  std::memcpy(FieldAt(row_, f), image.data(), f.length);
}

void Cursor::SetFieldEmpty(int field) {
  const FieldDef& f = Schema().Fields()[static_cast<std::size_t>(field)];
  BeginEdit(field);
  RecordImage::WriteNull(f, FieldAt(row_, f));
  // The image holds just a memo's marker; its content is in the slot and must be cleared too.
  if (f.IsBlob()) row_.blobs[static_cast<std::size_t>(f.blobSlot)].reset();
}

// Prepares a new row in memory; it reaches the table with the next Write. The number is reserved
// before the current row is set aside, so a failure to get one leaves that row in place.
void Cursor::Append() {
  CheckWritable();
  FlushPending();
  InvalidateBatch();
  UNSIGNED32 recno = rows_ ? rows_->ReserveRecordNumber() : file_->ReserveRecordNumber();
  // The row left behind and its position are what Cancel returns to.
  original_ = std::move(row_);
  savedAt_ = at_;
  savedGhost_ = ghost_;
  RecordImage::InitRow(Schema(), row_);
  row_.recno = recno;
  for (const FieldDef& f : Schema().Fields())
    if (f.type == ADS_AUTOINC) RecordImage::WriteInt32(FieldAt(row_, f), static_cast<std::int32_t>(recno));
  at_ = At::On;
  ghost_ = false;
  dirty_ = true;
  appending_ = true;
}

// Stores the pending edit and ends it. An append asks for the table lock, a change for the
// record's lock. An error raised by these checks leaves the edit pending, so it can be tried again
// or cancelled.
void Cursor::Write() {
  if (!dirty_) return;
  CheckWritable();
  const TableSchema& schema = Schema();
  if (appending_ && rows_) {
    rows_->CheckTableFree(this);
  } else if (appending_) {
    if (!file_->Share().OtherProgramsKeptOut() && TableLockedElsewhere(*file_))
      RaiseEngineError(AE_TABLE_LOCKED, "\"" + file_->Path() + "\" is locked by another program." + TableLockHeldBy(*file_));
  } else {
    CheckNotLockedByOther(row_.recno);
  }
  // False comes back when no row had the number any more. The cursor then stays as a ghost, from
  // which skipping still works.
  if (rows_ ? !WriteToRows() : !WriteToFile()) {
    // Someone else deleted the row meanwhile: the changes have nowhere to go.
    dirty_ = false;
    ghost_ = true;
    RaiseEngineError(AE_INVALID_RECORD_NUMBER, "Record " + std::to_string(row_.recno) + " was deleted.");
  }
  InvalidateBatch();
  for (const FieldDef& f : schema.Fields())
    if (f.type == ADS_AUTOINC) lastAutoinc_ = static_cast<UNSIGNED32>(RecordImage::ReadInt32(FieldAt(row_, f)));
  // The row shows exactly what others will read: the image as its stored values read back, worked
  // out here where every field's stored form is known, else read back from the file.
  bool known = true;
  for (const FieldDef& f : schema.Fields())
    if (!RecordImage::NormaliseAsStored(f, FieldAt(row_, f))) {
      known = false;
      break;
    }
  if (!known) LoadRecord(row_.recno, row_);
  // The row now differs from the one the stamp belonged to, so the next edit reads it again first.
  rowStampKnown_ = false;
  dirty_ = false;
  appending_ = false;
  original_ = RowData();
}

// Sends the whole row, changed or not. The parameter order follows the two statements made in the
// constructor: for fields a and b an insert binds recno, a, b and an update binds a, b, recno.
bool Cursor::WriteToFile() {
  const TableSchema& schema = Schema();
  file_->BeforeWrite();
  if (appending_) file_->BeforeAppend();
  sqlite3_stmt* s = file_->PrepareByRecordNumber(appending_ ? insertSql_ : updateSql_);
  StatementScope scope(s);
  int p = 1;
  if (appending_) sqlite3_bind_int64(s, p++, row_.recno);
  for (const FieldDef& f : schema.Fields())
    RecordImage::BindToSql(s, p++, f, FieldAt(row_, f), f.IsBlob() ? &row_.blobs[static_cast<std::size_t>(f.blobSlot)] : nullptr);
  if (!appending_) sqlite3_bind_int64(s, p++, row_.recno);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) file_->Fail(rc);
  // An update that matches no row is not an error to SQLite; the count of changed rows is the one
  // sign that the record is gone.
  if (!appending_ && sqlite3_changes(file_->Db()) == 0) return false;
  file_->NoteWrite();
  return true;
}

// Moves and counts call this first, so leaving a row saves it. If the write raises an error, the
// move does not take place.
void Cursor::FlushPending() {
  if (dirty_) Write();
}

// Puts back the row from before the edit and, after an append, the position as well. A number
// reserved for the append is not handed back here.
void Cursor::Cancel() {
  if (!dirty_) return;
  row_ = std::move(original_);
  original_ = RowData();
  if (appending_) {
    at_ = savedAt_;
    ghost_ = savedGhost_;
    // FieldAt relies on an image of full record length, so a row put back without one is made anew
    // as an empty row.
    if (row_.image.size() != Schema().RecordLength()) RecordImage::InitRow(Schema(), row_);
  }
  dirty_ = false;
  appending_ = false;
}

void Cursor::Delete() {
  CheckWritable();
  // The new row has not been stored yet, so dropping it is all there is to do.
  if (appending_) {
    Cancel();
    return;
  }
  // Otherwise the changes would still be pending on a row that is gone, and the next move would
  // try to write them.
  if (dirty_) Cancel();
  if (at_ != At::On || ghost_) RaiseEngineError(AE_NO_CURRENT_RECORD);
  CheckNotLockedByOther(row_.recno);
  if (rows_) {
    rows_->Delete(row_.recno);
    InvalidateBatch();
    ghost_ = true;
    rows_->UnlockRecord(row_.recno, this);
    return;
  }
  file_->BeforeWrite();
  sqlite3_stmt* s = file_->PrepareByRecordNumber("DELETE FROM data WHERE recno = ?");
  StatementScope scope(s);
  sqlite3_bind_int64(s, 1, row_.recno);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) file_->Fail(rc);
  file_->NoteWrite();
  InvalidateBatch();
  // row_ is left as it was: its key and number mark the place from which Step goes on.
  ghost_ = true;
  // The lock goes with the row, both from this process's table and from the one other programs
  // see.
  if (file_->Share().recordLocks.erase(row_.recno)) ReleaseRecordLock(*file_, row_.recno);
}

// Number 0 means the current record. Locking a record this cursor already holds changes nothing,
// so one Unlock is enough however often it was locked.
void Cursor::Lock(UNSIGNED32 recno) {
  if (recno == 0) recno = RecordNumber();
  if (recno == 0) RaiseEngineError(AE_NO_CURRENT_RECORD);
  if (resultReadOnly_) RaiseEngineError(AE_STATIC_CURSOR);
  if (hidden_) RaiseEngineError(AE_PASSWORD_REQUIRED, "\"" + file_->Path() + "\".");
  if (rows_) return rows_->LockRecord(recno, this);
  CheckNotLockedByOther(recno);
  auto& locks = file_->Share().recordLocks;
  // Taken towards other programs before it is entered here, so a lock that fails by raising an
  // error leaves no entry behind.
  if (!locks.count(recno)) AcquireRecordLock(*file_, recno);
  locks[recno] = this;
}

void Cursor::Unlock(UNSIGNED32 recno) {
  if (recno == 0) recno = RecordNumber();
  if (rows_) return rows_->UnlockRecord(recno, this);
  auto& locks = file_->Share().recordLocks;
  auto it = locks.find(recno);
  // A lock held by another cursor, or none at all, is passed over without an error.
  if (it != locks.end() && it->second == this) {
    locks.erase(it);
    ReleaseRecordLock(*file_, recno);
  }
}

void Cursor::LockTable() {
  if (resultReadOnly_) RaiseEngineError(AE_STATIC_CURSOR);
  if (rows_) return rows_->LockTable(this);
  TableShare& share = file_->Share();
  // Asking again for a table lock this cursor holds is not an error and is not counted.
  if (share.tableLock == this) return;
  if (share.tableLock != nullptr) RaiseEngineError(AE_TABLE_LOCKED, "\"" + file_->Path() + "\" is locked by another handle.");
  AcquireTableLock(*file_);
  share.tableLock = this;
  share.tableLockProcess = CurrentProcess();
}

void Cursor::UnlockTable() {
  if (rows_) return rows_->UnlockTable(this);
  TableShare& share = file_->Share();
  if (share.tableLock != this) return;
  share.tableLock = nullptr;
  ReleaseTableLock(*file_);
}

void Cursor::ReleaseLocks() {
  if (rows_) return rows_->ReleaseLocks(this);
  UnlockTable();
  auto& locks = file_->Share().recordLocks;
  for (auto it = locks.begin(); it != locks.end();) {
    // The table is shared by the cursors of this process, so just the entries that point to this
    // one are taken out. The number is used before erase, which ends the iterator and returns the
    // next.
    if (it->second == this) {
      ReleaseRecordLock(*file_, it->first);
      it = locks.erase(it);
    } else {
      ++it;
    }
  }
}

void Cursor::Zap() {
  CheckWritable();
  if (!exclusive_) RaiseEngineError(AE_EXCLUSIVE_REQUIRED);
  // Pending changes are dropped instead of written, since the row they belong to is about to go.
  dirty_ = appending_ = false;
  if (rows_) rows_->Zap();
  else file_->Zap();
  InvalidateBatch();
  SetEnd(1);
}

// ---- filters ----

void Cursor::RebuildConditions() {
  std::string sql;
  if (filter_) sql = filter_->ToSql(Schema(), exact_);
  // Two conditions are joined in brackets. One alone is used as ToSql gives it, and Conditions
  // puts it after " AND " without brackets, so that text must hold together by itself.
  if (aof_) sql = sql.empty() ? aof_->ToSql(Schema(), exact_) : "(" + sql + " AND " + aof_->ToSql(Schema(), exact_) + ")";
  filterSql_ = sql;
  InvalidateBatch();
}

void Cursor::SetFilter(const std::string& text) {
  // Parsed before anything else changes: text that raises an error leaves the former filter in
  // force.
  filter_ = Expression::Parse(text, Schema());
  RebuildConditions();
}

void Cursor::SetAof(const std::string& text) {
  aof_ = Expression::Parse(text, Schema());
  RebuildConditions();
}

void Cursor::ClearFilter() {
  if (!filter_) RaiseEngineError(AE_NO_FILTER);
  filter_.reset();
  RebuildConditions();
}

void Cursor::ClearAof() {
  if (!aof_) RaiseEngineError(AE_NO_FILTER);
  aof_.reset();
  RebuildConditions();
}

void Cursor::SetExact(bool exact) {
  exact_ = exact;
  // The setting is worked into the SQL text by ToSql, so the text has to be made again.
  RebuildConditions();
}

// ---- text forms ----

void ImageFromText(const FieldDef& f, const std::string& input, unsigned char* at) {
  using namespace RecordImage;
  // The text ends at its first zero byte. From it come two forms: trimmed, without trailing
  // spaces, for character fields, and bare, without spaces at either end, for most others.
  std::string text = input.substr(0, input.find('\0'));
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  std::size_t lead = trimmed.find_first_not_of(' ');
  std::string bare = lead == std::string::npos ? std::string() : trimmed.substr(lead);
  auto refuse = [&](UNSIGNED32 code) { RaiseEngineError(code, "\"" + text + "\" for column \"" + f.name + "\"."); };
  if (f.type == ADS_STRING) {
    // The length counts after trimming, so trailing spaces beyond the field's width are no reason
    // to refuse.
    if (trimmed.size() > f.length) refuse(AE_COLUMN_VALUE);
    // Empty and filled fields differ in the image: in a field of 5, "ab" is stored with three
    // spaces after it, while blank text leaves five zero bytes.
    std::memset(at, 0, f.length);
    if (!trimmed.empty()) {
      std::memcpy(at, trimmed.data(), trimmed.size());
      std::memset(at + trimmed.size(), ' ', f.length - trimmed.size());
    }
    return;
  }
  if (bare.empty()) {
    WriteNull(f, at);
    return;
  }
  auto number = [&]() {
    double v = 0;
    if (!CTextToFloat(bare, v) || !std::isfinite(v)) refuse(AE_COLUMN_TYPE);
    return v;
  };
  switch (f.type) {
    // The first character decides, and anything but T, t, Y, y or 1 is false. bare is not empty
    // here, which matters because strchr would also find a zero character.
    case ADS_LOGICAL: *at = std::strchr("TtYy1", bare[0]) ? 'T' : 'F'; return;
    case ADS_NUMERIC:
      if (!FormatNumeric(number(), f.length, f.decimals, reinterpret_cast<char*>(at))) refuse(AE_COLUMN_VALUE);
      return;
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: WriteDouble(at, number()); return;
    case ADS_INTEGER:
    case ADS_AUTOINC:
    case ADS_SHORTINT: {
      double v = number();
      // The limit is the same on both sides, so -32768 and -2147483648 are refused although they
      // would fit the integer types.
      double limit = f.type == ADS_SHORTINT ? 32767 : 2147483647;
      // A fraction such as 1.5 is refused, not rounded.
      if (v != std::floor(v)) refuse(AE_COLUMN_TYPE);
      if (std::fabs(v) > limit) refuse(AE_COLUMN_VALUE);
      if (f.type == ADS_SHORTINT) WriteInt16(at, static_cast<std::int16_t>(v));
      else WriteInt32(at, static_cast<std::int32_t>(v));
      return;
    }
    case ADS_DATE: {
      std::int32_t julian = 0;
      if (!detail::ParseDate(bare, julian) && !detail::ParseIsoDate(bare, julian)) refuse(AE_COLUMN_TYPE);
      WriteInt32(at, julian);
      return;
    }
    case ADS_TIME: {
      std::int32_t ms = 0;
      if (!detail::ParseIsoTime(bare, ms)) refuse(AE_COLUMN_TYPE);
      WriteInt32(at, ms);
      return;
    }
    case ADS_TIMESTAMP: {
      std::int32_t julian = 0, ms = 0;
      std::size_t space = bare.find(' ');
      bool ok = detail::ParseIsoTimestamp(bare, julian, ms);
      if (!ok) {
        // The second try splits at the first space, the date in ParseDate's form and the time in
        // ISO form. Without a space the whole text is the date, and a day number of 0 is refused.
        ok = detail::ParseDate(bare.substr(0, space), julian) && julian != 0;
        if (ok && space != std::string::npos) ok = detail::ParseIsoTime(bare.substr(space + 1), ms);
      }
      if (!ok) refuse(AE_COLUMN_TYPE);
      WriteInt32(at, julian);
      // A timestamp takes eight bytes: the day number in the first four, the milliseconds of the
      // day in the last four.
      WriteInt32(at + 4, ms);
      return;
    }
    case ADS_RAW:
      // Raw fields use the text with its spaces, since these may be data; the rest is filled with
      // zeros.
      if (text.size() > f.length) refuse(AE_COLUMN_VALUE);
      std::memset(at, 0, f.length);
      std::memcpy(at, text.data(), text.size());
      return;
  }
  // Types without a case above, memos among them, cannot be set from text here; SetFieldText
  // handles memos before it calls this.
  refuse(AE_COLUMN_TYPE);
}

// Writes into the caller's string so that reading many fields reuses one buffer. Character fields
// come at full width with zero bytes shown as spaces: "ab" in a field of 5 gives "ab" and three
// spaces, and an empty field gives five spaces.
void TextFromImage(const FieldDef& f, const unsigned char* at, std::string& text) {
  if (f.type == ADS_STRING || f.type == ADS_RAW) {
    text.assign(reinterpret_cast<const char*>(at), f.length);
    if (f.type == ADS_STRING)
      for (char& c : text)
        if (c == '\0') c = ' ';
    return;
  }
  if (f.type == ADS_INTEGER || f.type == ADS_AUTOINC || f.type == ADS_SHORTINT) {
    if (RecordImage::IsNull(f, at)) {
      text.clear();
      return;
    }
    // Room enough: the longest value, -2147483648, has 11 characters.
    char digits[16];
    const long value = f.type == ADS_SHORTINT ? RecordImage::ReadInt16(at) : RecordImage::ReadInt32(at);
    text.assign(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    return;
  }
  // The other overload calls back here for character and raw fields alone, which were dealt with
  // above, so the two do not call each other endlessly.
  text = TextFromImage(f, at);
}

std::string TextFromImage(const FieldDef& f, const unsigned char* at) {
  using namespace RecordImage;
  if (f.type == ADS_STRING || f.type == ADS_RAW) {
    std::string text;
    TextFromImage(f, at, text);
    return text;
  }
  // Null gives empty text, which ImageFromText turns back into null.
  if (IsNull(f, at)) return {};
  switch (f.type) {
    case ADS_LOGICAL: return *at == 'T' ? "T" : "F";
    case ADS_NUMERIC: return std::string(reinterpret_cast<const char*>(at), f.length);
    case ADS_DATE: return detail::FormatDate(ReadInt32(at));
    case ADS_DOUBLE:
    case ADS_CURDOUBLE:
      // A double with no decimals set is shown with 6; a currency value uses its own count, even
      // if that is 0.
      return FixedToCText(ReadDouble(at), f.type == ADS_CURDOUBLE ? f.decimals : (f.decimals ? f.decimals : 6));
    case ADS_SHORTINT: return std::to_string(ReadInt16(at));
    case ADS_TIME: return detail::IsoTime(ReadInt32(at));
    case ADS_TIMESTAMP: return detail::FormatDate(ReadInt32(at)) + " " + detail::IsoTime(ReadInt32(at + 4));
    default: return std::to_string(ReadInt32(at));
  }
}
