// A cursor walks one table in physical or index order. Its position is a value (record number
// and the row's last-known contents), so after its row is deleted it keeps a ghost position from
// which skipping on still works. Rows are read ahead in batches, so a skip is usually no query at
// all, and a field read copies from the row image already read.
//
// What a cursor sees, and when:
//  - a change made by the engine, through any cursor or statement of any connection, in this
//    process or in another one on this machine sharing the folder's lock file, at its next step:
//    the read-ahead rows are dropped whenever the table's change counter moved;
//  - everything in the file (also what other programs wrote) whenever it reads from the file:
//    at every read-ahead batch, at the end of its order (so a live result finds rows appended
//    after it got there), and on a move to an end, a seek, a record number, a refresh, an edit's
//    write, a count;
//  - its own pending changes at once.
// While the change counter cannot be trusted (the folder's lock file was replaced), nothing read
// before is: each step reads its row from the file. An edit starts from the row as the file
// holds it whenever the counter moved since the row was read, or cannot tell.
#pragma once

#include "platform/engine/Expression.h"
#include "platform/engine/IndexOrder.h"
#include "platform/engine/SqlValue.h"
#include "platform/engine/TableFile.h"
#include "platform/engine/TableRows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Cursor {
 public:
  Cursor(std::shared_ptr<TableFile> file, bool exclusive);
  // A cursor on rows kept elsewhere than in a table file (a server's table): the same walk, with
  // the rows, writes and locks asked of them (ServerCursor.cpp) and filters tested here.
  Cursor(std::shared_ptr<TableRows> rows, bool exclusive, bool readOnly);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Throws AE_NOT_SUPPORTED for a cursor on rows kept elsewhere.
  TableFile& File() {
    if (file_ == nullptr) [[unlikely]]
      RaiseNoTableFile();
    return *file_;
  }
  TableRows* Rows() const { return rows_.get(); }
  bool Encrypted() const { return file_ != nullptr && file_->Encrypted(); }
  const TableSchema& Schema() const { return *schema_; }
  bool Exclusive() const { return exclusive_; }
  std::vector<IndexOrder>& Orders() { return orders_; }

  // Navigation; order is null for physical (record number) order.
  void GotoTop(IndexOrder* order);
  void GotoBottom(IndexOrder* order);
  void Skip(IndexOrder* order, SIGNED32 rows);
  void GotoRecord(UNSIGNED32 recno);  // 0 gives EOF; a missing record 5022 at EOF
  bool Seek(IndexOrder* order, const std::string& key, bool soft);
  // A cursor on an encrypted table without its password stands at both ends of no rows.
  bool AtBOF() const { return at_ == At::Bof || hidden_; }
  bool AtEOF() const { return at_ == At::Eof || hidden_; }
  bool OnGhost() const { return at_ == At::On && ghost_; }
  UNSIGNED32 RecordNumber() const { return at_ == At::On ? row_.recno : 0; }
  // The current row; throws 5068 at BOF/EOF or on a ghost.
  const RowData& Row() const;
  // The current row, or null at BOF/EOF or on a ghost.
  const RowData* CurrentRow() const { return at_ == At::On && !ghost_ ? &row_ : nullptr; }
  bool Visible(IndexOrder* order) const;
  // Whether the current row is visible with no condition to test: no filter, no scope, no SQL
  // membership. False says only that Visible must decide.
  bool VisibleWithoutConditions(const IndexOrder* order) const {
    return at_ == At::On && !ghost_ && !filter_ && !aof_ && whereSql_.empty() && !membersOf_ &&
           (order == nullptr || (!order->scopeTop && !order->scopeBottom));
  }
  UNSIGNED32 Count(IndexOrder* order, UNSIGNED16 option);
  double RelativePosition(IndexOrder* order);
  void SetRelativePosition(IndexOrder* order, double position);
  // -1/0/1 by position in the order, ties by record number.
  int CompareRecords(IndexOrder* order, UNSIGNED32 first, UNSIGNED32 second);
  void Refresh();
  // After its transaction was taken back: nothing pending, and the row as stored (one appended in
  // the transaction is gone, one deleted in it is back).
  void ReadAgain();

  // Editing.
  void SetFieldImage(int field, const std::string& image);  // image bytes of the field
  void SetFieldText(int field, const std::string& text);    // the text form (or blob contents)
  void SetFieldEmpty(int field);
  // Every field of a whole record image but the memos, blobs and autoincrement fields.
  void SetRecordImage(const unsigned char* image, std::size_t length);
  void Append();
  void Write();
  void Delete();
  void Cancel();
  bool Pending() const { return dirty_; }
  UNSIGNED32 LastAutoinc() const { return lastAutoinc_; }
  void Lock(UNSIGNED32 recno);
  void Unlock(UNSIGNED32 recno);
  void LockTable();
  void UnlockTable();
  // The record locks and the table lock of this cursor.
  void ReleaseLocks();
  void Zap();

  // Filters.
  void SetFilter(const std::string& text);
  void SetAof(const std::string& text);
  void ClearFilter();
  void ClearAof();
  const Expression* Filter() const { return filter_.get(); }
  const Expression* Aof() const { return aof_.get(); }
  void SetExact(bool exact);
  bool Exact() const { return exact_; }
  void ScopesChanged() { InvalidateBatch(); }
  // Orders were added or removed (index files): read-ahead may point into the old list.
  void OrdersChanged() { InvalidateBatch(); }

  // Encrypted tables: the rows stay hidden from this cursor until it is given the password;
  // writes are refused meanwhile. Encrypting and decrypting need the table exclusively.
  bool Hidden() const { return hidden_; }
  void GivePassword(const std::string& password);
  void HideRows();
  void EncryptTable(const std::string& password);
  void DecryptTable();

  // SQL cursors: a membership condition (parameters written :w1, :w2 ...) ANDed into every
  // query, and results that refuse writes and locks with 5064.
  void SetMembership(std::string sql, std::vector<SqlValue> values);
  // For rows kept elsewhere the keeper evaluates it: every batch and count it reads takes the
  // condition along, and `members` answers which of given record numbers are of members (the row
  // the cursor is on, asked again).
  using MembersOf = std::function<std::vector<UNSIGNED32>(const std::vector<UNSIGNED32>&)>;
  void SetMembersOf(TableRows::Condition where, MembersOf members);
  void SetResultReadOnly(bool readOnly) { resultReadOnly_ = readOnly; }
  bool ResultReadOnly() const { return resultReadOnly_; }

 private:
  enum class At { Bof, On, Eof };
  struct Batch {
    const IndexOrder* order = nullptr;
    int direction = 0;        // 0: no batch
    std::uint64_t stamp = 0;  // the file's write stamp before the rows were read
    // rows[next, filled) are still to come; the slots are kept and refilled, so a walk does not
    // allocate per row.
    std::vector<RowData> rows;
    std::size_t filled = 0;
    std::size_t next = 0;
    std::size_t size = 0;
  };

  void Step(IndexOrder* order, int direction);
  // size 0: the next batch size (growing while the cursor keeps stepping the same way).
  void StartFrom(IndexOrder* order, int direction, const std::string& key, sqlite3_int64 recno,
                 std::size_t size = 0);
  // Reads up to limit rows into rows[filled...], advancing filled.
  void Fetch(const IndexOrder* order, int direction, const std::string& key, sqlite3_int64 recno, std::size_t limit,
             std::vector<RowData>& rows, std::size_t& filled);
  void TakeFromBatch();
  void InvalidateBatch() { batch_.direction = 0; }
  // Whether rows read at `stamp` are still the file's: nothing changed since, as far as the stamp
  // can tell. Once it cannot tell (the folder's lock file was replaced) no row read before is.
  bool StillFresh(std::uint64_t stamp) const {
    return rows_ ? stamp == rows_->WriteStamp() : file_->WriteStampTrusted() && stamp == file_->WriteStamp();
  }
  std::uint64_t Stamp() const { return rows_ ? rows_->WriteStamp() : file_->WriteStamp(); }
  // Whether the rows' keeper answers that nothing was written since the stamp (asking it now).
  bool KeeperUnchangedSince(std::uint64_t stamp);
  [[noreturn]] void RaiseNoTableFile() const;
  // The same for rows kept elsewhere (ServerCursor.cpp): filters tested on each row read.
  bool PassesFilters(const RowData& row) const;
  bool RowConditions() const { return filter_ || aof_; }
  // Keeps, in place, the rows [start, filled) that pass the filters.
  void KeepVisibleRows(std::vector<RowData>& rows, std::size_t start, std::size_t& filled) const;
  // The membership condition the rows' reads take along, when there is one.
  const TableRows::Condition* RowsWhere() const { return membersOf_ ? &rowsWhere_ : nullptr; }
  MembersOf membersOf_;
  TableRows::Condition rowsWhere_;
  void FetchFromRows(const IndexOrder* order, int direction, const std::string& key, sqlite3_int64 recno,
                     std::size_t limit, std::vector<RowData>& rows, std::size_t& filled);
  // The write stamp read with the first rows of the last FetchFromRows: the oldest it read.
  std::uint64_t fetchedStamp_ = 0;
  UNSIGNED32 CountRows(const IndexOrder* order, bool filters, bool scopes);
  double RelativePositionInRows(IndexOrder* order);
  void SetRelativePositionInRows(IndexOrder* order, double position);
  // Each visible row (filters and scopes) in the order until `each` answers false.
  template <class Each>
  void ForEachVisibleRow(const IndexOrder* order, bool filters, Each&& each);
  // The batch's rows follow the walk: by key, equal keys by record number, both reversed when
  // walking backwards. Checked in debug builds; a break would skip or repeat rows.
  bool BatchInWalkOrder(const IndexOrder* order, int direction) const;
  void SetEnd(int direction);
  std::string Conditions(const IndexOrder* order, bool filters, bool scopes) const;
  void BindConditions(sqlite3_stmt* s, const IndexOrder* order, bool scopes) const;
  void ReadRow(sqlite3_stmt* s, RowData& row) const;
  bool LoadRecord(UNSIGNED32 recno, RowData& row);
  std::string KeyOf(const IndexOrder& order, const RowData& row) const;
  void FlushPending();
  // The pending row into the table; false when the row it changes is gone.
  bool WriteToFile();
  bool WriteToRows();
  void BeginEdit(int field);
  void CheckWritable() const;
  void CheckNotLockedByOther(UNSIGNED32 recno) const;
  void RebuildConditions();

  std::shared_ptr<TableFile> file_;
  std::shared_ptr<TableRows> rows_;  // instead of the file, for rows kept elsewhere
  const TableSchema* schema_ = nullptr;
  bool rowsReadOnly_ = false;
  bool exclusive_ = false;
  std::vector<IndexOrder> orders_;
  std::string selectList_;
  std::string loadSql_, insertSql_, updateSql_;

  At at_ = At::Bof;
  bool ghost_ = false;
  RowData row_;
  // The write stamp taken before row_ was read from the file, while rowStampKnown_: an edit starts
  // from the row as read only while that stamp still holds, else from the row read again.
  std::uint64_t rowStamp_ = 0;
  bool rowStampKnown_ = false;
  // The row a batch of rows kept elsewhere last gave, with that batch's stamp: read under the
  // membership condition, it is a member while the stamp holds.
  UNSIGNED32 memberRecno_ = 0;
  std::uint64_t memberStamp_ = 0;
  Batch batch_;

  bool dirty_ = false;
  bool appending_ = false;
  RowData original_;
  At savedAt_ = At::Bof;
  bool savedGhost_ = false;
  UNSIGNED32 lastAutoinc_ = 0;

  std::unique_ptr<Expression> filter_;
  std::unique_ptr<Expression> aof_;
  bool exact_ = true;
  std::string filterSql_;
  std::string whereSql_;
  std::vector<SqlValue> whereValues_;
  bool resultReadOnly_ = false;
  bool hidden_ = false;
};

// The record image of a field from its text form (AdsSetField); throws 5147/5149.
void ImageFromText(const FieldDef& field, const std::string& text, unsigned char* at);
// The text form of a field for AdsGetField; the second form reuses the string's buffer.
std::string TextFromImage(const FieldDef& field, const unsigned char* at);
void TextFromImage(const FieldDef& field, const unsigned char* at, std::string& text);
