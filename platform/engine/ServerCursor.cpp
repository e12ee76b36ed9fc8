// The cursor's steps on rows kept elsewhere than in a table file (TableRows, a server's table):
// the storage calls go to the rows, with a live SQL cursor's condition, which the server tests
// as it reads them; the engine's filters are tested here on each row read, as the folder's
// Visible tests them, since the server cannot evaluate the engine's expressions. Batches skip the
// rows a filter drops and go on from the last row read, so a batch comes back short only at the
// end of the order.
#include "platform/engine/Cursor.h"

#include "platform/engine/EngineError.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Rows read at a time where the cursor counts or places itself by walking.
constexpr std::size_t kWalkBatch = 1024;
// The least a filtered batch asks for, so that a filter dropping most rows costs few statements.
constexpr std::size_t kFilteredBatch = 64;

}  // namespace

Cursor::Cursor(std::shared_ptr<TableRows> rows, bool exclusive, bool readOnly)
    : rows_(std::move(rows)), schema_(&rows_->Schema()), rowsReadOnly_(readOnly), exclusive_(exclusive) {
  for (std::size_t i = 0; i < Schema().Indexes().size(); ++i) orders_.emplace_back(Schema(), static_cast<int>(i));
  RecordImage::InitRow(Schema(), row_);
}

void Cursor::RaiseNoTableFile() const {
  RaiseEngineError(AE_NOT_SUPPORTED, "The " + rows_->Name() + " is kept on a database server, not in a table file.");
}

bool Cursor::PassesFilters(const RowData& row) const {
  return (!filter_ || filter_->Matches(Schema(), row, exact_)) && (!aof_ || aof_->Matches(Schema(), row, exact_));
}

void Cursor::KeepVisibleRows(std::vector<RowData>& rows, std::size_t start, std::size_t& filled) const {
  std::size_t kept = start;
  for (std::size_t i = start; i < filled; ++i)
    if (PassesFilters(rows[i])) {
      if (kept != i) swap(rows[kept], rows[i]);
      ++kept;
    }
  filled = kept;
}

void Cursor::FetchFromRows(const IndexOrder* order, int direction, const std::string& key, sqlite3_int64 recno,
                           std::size_t limit, std::vector<RowData>& rows, std::size_t& filled) {
  if (!RowConditions()) {
    rows_->Fetch(order, direction, key, recno, limit, rows, filled, RowsWhere());
    fetchedStamp_ = rows_->WriteStamp();
    return;
  }
  std::string fromKey = key;
  sqlite3_int64 fromRecno = recno;
  bool first = true;
  while (filled < limit) {
    const std::size_t start = filled;
    const std::size_t want = std::max(limit - filled, kFilteredBatch);
    rows_->Fetch(order, direction, fromKey, fromRecno, want, rows, filled, RowsWhere());
    if (std::exchange(first, false)) fetchedStamp_ = rows_->WriteStamp();
    const std::size_t got = filled - start;
    if (got == 0) return;
    // The next read goes on after the last row read, whether the filter keeps it or not.
    fromKey = order ? KeyOf(*order, rows[filled - 1]) : std::string();
    fromRecno = rows[filled - 1].recno;
    KeepVisibleRows(rows, start, filled);
    if (filled >= limit) {
      filled = limit;  // the rest is read again by the next batch, from the last row taken
      return;
    }
    if (got < want) return;
  }
}

template <class Each>
void Cursor::ForEachVisibleRow(const IndexOrder* order, bool filters, Each&& each) {
  std::vector<RowData> rows;
  std::string key;
  sqlite3_int64 recno = 0;
  for (;;) {
    std::size_t filled = 0;
    rows_->Fetch(order, 1, key, recno, kWalkBatch, rows, filled, RowsWhere());
    const std::size_t got = filled;
    if (got == 0) return;
    key = order ? KeyOf(*order, rows[got - 1]) : std::string();
    recno = rows[got - 1].recno;
    // The membership condition holds even where the filters are ignored, as it does on a folder.
    if (filters) KeepVisibleRows(rows, 0, filled);
    for (std::size_t i = 0; i < filled; ++i)
      if (!each(rows[i])) return;
    if (got < kWalkBatch) return;
  }
}

UNSIGNED32 Cursor::CountRows(const IndexOrder* order, bool filters, bool scopes) {
  if (!filters || !RowConditions()) return rows_->Count(order, scopes, RowsWhere());
  // The count does not depend on the order; its scopes only bound the walk.
  UNSIGNED32 count = 0;
  ForEachVisibleRow(scopes ? order : nullptr, filters, [&](const RowData&) {
    ++count;
    return true;
  });
  return count;
}

double Cursor::RelativePositionInRows(IndexOrder* order) {
  const UNSIGNED32 total = CountRows(order, true, true);
  if (total == 0) RaiseEngineError(AE_NO_POSITION);
  UNSIGNED32 before = 0;
  if (!RowConditions()) {
    before = rows_->CountBefore(order, order ? KeyOf(*order, row_) : std::string(), row_.recno, RowsWhere());
  } else {
    const std::string key = order ? KeyOf(*order, row_) : std::string();
    ForEachVisibleRow(order, true, [&](const RowData& row) {
      const int c = order ? KeyOf(*order, row).compare(key) : 0;
      if (c > 0 || (c == 0 && row.recno >= row_.recno)) return false;
      ++before;
      return true;
    });
  }
  // Nudged up so that the caller's truncation of position * count gives the row's number.
  return std::nextafter(static_cast<double>(before + 1) / total, 2.0);
}

void Cursor::SetRelativePositionInRows(IndexOrder* order, double position) {
  const UNSIGNED32 total = CountRows(order, true, true);
  if (total == 0) {
    SetEnd(1);
    return;
  }
  const double wanted = std::ceil(position * total) - 1;
  const UNSIGNED32 offset = wanted < 0 ? 0 : wanted > total - 1 ? total - 1 : static_cast<UNSIGNED32>(wanted);
  UNSIGNED32 seen = 0;
  bool found = false;
  ForEachVisibleRow(order, true, [&](const RowData& row) {
    if (seen++ < offset) return true;
    row_ = row;
    found = true;
    return false;
  });
  if (!found) return SetEnd(1);
  at_ = At::On;
  ghost_ = false;
}

bool Cursor::WriteToRows() {
  if (appending_) {
    rows_->Insert(row_);
    return true;
  }
  return rows_->Update(row_);
}
