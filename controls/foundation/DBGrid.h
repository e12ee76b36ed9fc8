// TwwDBGrid, the data grid forms hold: the core with every property published, so a form
// stores and loads it, and with its cell lines drawn after each cell.
#pragma once

#include "controls/foundation/DBGridCore.h"

using TwwColWidthChangedEvent = TMethodRef<void(TObject* Sender, Integer Column)>;

class TwwDBGrid : public TwwCustomDBGrid {
  KOVAR_CLASS(TwwDBGrid, TwwCustomDBGrid)
 public:
  explicit TwwDBGrid(TComponent* AOwner) : TwwCustomDBGrid(AOwner) {}
  static void Publish(TPublisher<TwwDBGrid>& p);
  // The grid column whose border the mouse drags (or dragged last).
  Integer ResizingColumn() const { return resizingColumn_; }
  TwwColWidthChangedEvent OnColWidthChanged;

 protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  // A write of the edited text tells of the changed field once.
  void FieldChanged(TField* Field) override {
    if (WritingEditText()) {
      if (fieldChangedMarker_) return;
      fieldChangedMarker_ = true;
    }
    TwwCustomDBGrid::FieldChanged(Field);
  }
  void SetFieldChangedMarker(bool Value) override { fieldChangedMarker_ = Value; }
  bool FieldChangedMarker() const override { return fieldChangedMarker_; }
  // The border dragged is the right one of the cell just left of the mouse.
  void ColumnSizingStarts(Integer X, Integer Y) override { resizingColumn_ = MouseCoord(X - 8, Y).X; }
  void ColumnSized() override {
    if (OnColWidthChanged) OnColWidthChanged(this, resizingColumn_);
  }

 private:
  bool fieldChangedMarker_ = false;
  Integer resizingColumn_ = 0;
};
