// One index of an open cursor: its scope and the raw key being built on it. The cursor's single
// position is shared by all of its index orders.
#pragma once

#include "platform/engine/TableSchema.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class IndexOrder {
 public:
  IndexOrder(const TableSchema& schema, int index) : schema_(&schema), index_(index) {}
  // An order defined outside the table's own indexes: an index file's tag (served by its SQLite
  // index when that exists), or the ORDER BY of a dynamic SQL cursor (every step sorts).
  IndexOrder(const TableSchema& schema, std::shared_ptr<const IndexDef> own)
      : schema_(&schema), index_(-1), own_(std::move(own)) {}

  int Index() const { return index_; }
  const IndexDef& Def() const { return own_ ? *own_ : schema_->Indexes()[static_cast<std::size_t>(index_)]; }
  ADSHANDLE handle = 0;
  // The index file the order was opened from (UTF-8 path); empty for the table's own indexes.
  std::string file;

  // Scopes: the keys as given, and the bounds they put on stored keys.
  std::optional<std::string> scopeTop;
  std::optional<std::string> scopeBottom;
  std::optional<std::string> BottomLimit() const;  // stored keys must be below this

  // Raw key building: segments set by field; the key ends at the first unset segment, and a
  // character segment shorter than its field ends it too.
  void InitRawKey();
  bool Building() const { return building_; }
  // Throws 5148 when the field is not a segment of this index.
  void SetSegment(int field, const std::string& image, bool partial);
  std::string BuildRawKey();
  // A key from a text (string keys): code-page bytes for a character first segment, else the
  // text read as the first segment's type.
  std::string KeyFromText(const std::string& text) const;

 private:
  const TableSchema* schema_;
  int index_;
  std::shared_ptr<const IndexDef> own_;
  bool building_ = false;
  std::vector<std::optional<std::string>> segments_;
  std::vector<bool> partial_;
};
