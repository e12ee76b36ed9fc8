// A pipeline of the tests' own over rows held in memory, with the cursor flags a dataset
// has (First sets BOF, Last sets EOF, a move that runs off either end sets that flag and
// stays put), and a subscriber that records the event ids a pipeline sends.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "report/engine/CustomDataPipeline.h"
#include "report/foundation/EventIds.h"

class TppRowsPipeline : public TppCustomDataPipeline {
  KOVAR_CLASS(TppRowsPipeline, TppCustomDataPipeline)

  explicit TppRowsPipeline(TComponent* AOwner = nullptr) : TppCustomDataPipeline(AOwner) {}

  std::vector<String> Columns;
  std::vector<std::vector<Variant>> Rows;
  // One entry per raw move the pipeline asked of its data.
  std::vector<Integer> Moves;
  // Makes the data raise on every move.
  bool FailMoves = false;
  // Told of every raw move, before it happens.
  std::function<void(Integer)> OnMove;

  void SetData(std::vector<String> columns, std::vector<std::vector<Variant>> rows) {
    Columns = std::move(columns);
    Rows = std::move(rows);
  }
  // The record under the cursor (0-based), -1 when there is none.
  Integer Cursor() const { return Rows.empty() ? -1 : cursor_; }

  bool CursorBOF() override { return bof_; }
  bool CursorEOF() override { return eof_; }
  void CloseData() override { open_ = false; }
  bool GetActive() override { return open_; }
  void OpenData() override {
    if (open_) return;
    open_ = true;
    cursor_ = 0;
    bof_ = true;
    eof_ = Rows.empty();
  }
  void CursorFirst() override {
    cursor_ = 0;
    bof_ = true;
    eof_ = Rows.empty();
    inherited::CursorFirst();
  }
  void CursorLast() override {
    cursor_ = Rows.empty() ? 0 : static_cast<Integer>(Rows.size()) - 1;
    eof_ = true;
    bof_ = Rows.empty();
    inherited::CursorLast();
  }
  Integer CursorMoveBy(Integer n) override {
    Moves.push_back(n);
    if (OnMove) OnMove(n);
    if (FailMoves) throw Exception("The data cannot move");
    if (!((n > 0 && !eof_) || (n < 0 && !bof_))) return 0;
    bof_ = eof_ = false;
    Integer moved = 0;
    const Integer last = static_cast<Integer>(Rows.size()) - 1;
    for (; n > 0; --n, ++moved) {
      if (cursor_ >= last) {
        eof_ = true;
        break;
      }
      ++cursor_;
    }
    for (; n < 0; ++n, --moved) {
      if (cursor_ <= 0) {
        bof_ = true;
        break;
      }
      --cursor_;
    }
    return moved;
  }
  TppBookmark GetBookmark() override { return open_ ? ppIntegerBookmark(cursor_ + 1) : TppBookmark(); }
  void FreeBookmark(TppBookmark& bookmark) override { bookmark.clear(); }
  void GotoBookmark(const TppBookmark& bookmark) override {
    if (!bookmark.empty()) {
      cursor_ = static_cast<Integer>(ppBookmarkToInteger(bookmark)) - 1;
      bof_ = eof_ = false;
    }
    inherited::GotoBookmark(bookmark);
  }
  String GetDataSetName() override { return "Rows"; }
  bool GetFieldNames(TStrings* list) override {
    if (!GetCreatingFields()) return inherited::GetFieldNames(list);
    list->Clear();
    if (open_)
      for (const String& column : Columns) list->Add(column);
    return list->Count() > 0;
  }
  Double GetFieldAsDouble(const String& name) override { return Value(name).IsNull() ? 0 : Value(name).AsDouble(); }
  TObject* GetFieldAsPicture(const String&) override { return nullptr; }
  String GetFieldAsString(const String& name) override { return VarToStr(Value(name)); }
  bool GetFieldIsCalculated(const String&) override { return false; }
  bool GetFieldIsNull(const String& name) override { return Value(name).IsNull(); }
  Variant GetFieldValue(const String& name) override { return Value(name); }

 private:
  Variant Value(const String& name) const {
    if (!open_ || (State() & ppdaNoRecords) || cursor_ < 0 || cursor_ >= static_cast<Integer>(Rows.size()))
      return Null();
    for (std::size_t c = 0; c < Columns.size(); ++c)
      if (SameText(Columns[c], name)) return Rows[static_cast<std::size_t>(cursor_)][c];
    return Null();
  }

  Integer cursor_ = 0;
  bool bof_ = true;
  bool eof_ = true;
  bool open_ = false;
};

// Keeps every pipeline event id it hears, in order.
class TppEventRecorder : public TppCommunicator {
  KOVAR_CLASS(TppEventRecorder, TppCommunicator)

  explicit TppEventRecorder(TComponent* AOwner = nullptr) : TppCommunicator(AOwner) {
    for (Integer id = ppEvent::PipelineDataSourceChange; id <= ppEvent::PipelineClose; ++id) EventNotifies().Include(id);
    EventNotifies().Include(ppEvent::PipelineBeforeClose);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList*) override { Ids.push_back(aEventID); }

  std::vector<Integer> Ids;
};

// Rows of one column named KEY holding the given values, in order.
inline std::vector<std::vector<Variant>> ppKeyRows(const std::vector<Variant>& keys) {
  std::vector<std::vector<Variant>> rows;
  for (const Variant& key : keys) rows.push_back({key});
  return rows;
}
