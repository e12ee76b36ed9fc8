// What a cursor needs of a table's rows when the table is no file of this machine (a server's):
// batches in record number or key order, single rows, counts, writes, and the locks. Shared by the
// cursors of one connection on the table; a cursor holding locks is named by its address.
#pragma once

#include "platform/engine/IndexOrder.h"
#include "platform/engine/RecordImage.h"
#include "platform/engine/SqlValue.h"
#include "platform/engine/TableSchema.h"

#include <cstdint>
#include <string>
#include <vector>

class TableRows {
 public:
  virtual ~TableRows() = default;
  TableRows() = default;
  TableRows(const TableRows&) = delete;
  TableRows& operator=(const TableRows&) = delete;

  virtual const TableSchema& Schema() const = 0;
  // How messages name the table.
  virtual const std::string& Name() const = 0;
  virtual bool ReadOnly() const = 0;

  // A condition on the table's own columns in the keeper's SQL (a live SQL cursor's WHERE), its
  // parameters written :w1, :w2 ... and given as values: the keeper tests it with the rows it
  // reads, so a batch holds only rows meeting it in the state the batch was read in.
  struct Condition {
    std::string sql;
    std::vector<SqlValue> values;
  };

  // Up to `limit` rows after the position (key, recno) in the order (record order when null),
  // direction 1 or -1, within the order's scopes and meeting the condition (when given), into
  // rows[filled...]; a recno of 0 or less going forwards starts at the first row whose key is at
  // least `key`.
  virtual void Fetch(const IndexOrder* order, int direction, const std::string& key, std::int64_t recno,
                     std::size_t limit, std::vector<RowData>& rows, std::size_t& filled, const Condition* where) = 0;
  virtual bool Load(UNSIGNED32 recno, RowData& row) = 0;
  // Rows in the order's scopes (every row with none) meeting the condition (when given); with a
  // position, only those before it.
  virtual UNSIGNED32 Count(const IndexOrder* order, bool scopes, const Condition* where) = 0;
  virtual UNSIGNED32 CountBefore(const IndexOrder* order, const std::string& key, UNSIGNED32 recno,
                                 const Condition* where) = 0;
  // The table's change number as last read (each batch and row reads it with its rows) plus the
  // writes made through this connection: rows read at one stamp are current while it holds.
  virtual std::uint64_t WriteStamp() const = 0;
  // The same, the change number asked of the table now; throws AE_NOT_SUPPORTED where none is kept.
  virtual std::uint64_t ReadWriteStamp() = 0;

  // The connection changed rows of the table another way (an SQL statement): rows read before
  // are no longer current.
  virtual void ChangedElsewhere() = 0;

  virtual UNSIGNED32 ReserveRecordNumber() = 0;
  virtual void Insert(const RowData& row) = 0;
  // False when the row is gone.
  virtual bool Update(const RowData& row) = 0;
  virtual void Delete(UNSIGNED32 recno) = 0;
  virtual void Zap() = 0;

  // Open modes: throws AE_TABLE_IN_USE when the table is open in a way that excludes this one.
  virtual void Open(bool exclusive) = 0;
  virtual void Close(bool exclusive) = 0;
  // Throws AE_RECORD_LOCKED / AE_TABLE_LOCKED naming the holder.
  virtual void LockRecord(UNSIGNED32 recno, const void* holder) = 0;
  virtual void UnlockRecord(UNSIGNED32 recno, const void* holder) = 0;
  // Throws AE_RECORD_LOCKED when another cursor or program holds the record's lock.
  virtual void CheckRecordFree(UNSIGNED32 recno, const void* holder) = 0;
  virtual void LockTable(const void* holder) = 0;
  virtual void UnlockTable(const void* holder) = 0;
  // Throws AE_TABLE_LOCKED when another program holds the table's lock (appends need it free).
  virtual void CheckTableFree(const void* holder) = 0;
  // Every lock the holder has; never throws.
  virtual void ReleaseLocks(const void* holder) noexcept = 0;
};
