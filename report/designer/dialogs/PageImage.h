// TppPageImage: the page setup dialog's small picture of the page: the paper with its shadow,
// the margins, and dashes standing for text lines in the report's columns and row spacing.
#pragma once

#include <memory>

#include "platform/gui/Shapes.h"

class TBitmap;
class TppPageDef;

class TppPageImage : public TShape {
  KOVAR_CLASS(TppPageImage, TShape)
  using OwnerType = TComponent;

  explicit TppPageImage(TComponent* aOwner);
  ~TppPageImage() override;

  // Each setter draws the picture anew.
  void SetPageDef(TppPageDef* aPageDef);
  Integer Columns() const { return columns_; }
  void SetColumns(Integer aColumns);
  Single RowSpacing() const { return rowSpacing_; }
  void SetRowSpacing(Single aRowSpacing);
  void Redraw();
  // The drawn picture, the size of the control.
  TBitmap* Picture() const { return picture_.get(); }

 protected:
  void Paint() override;

 private:
  Integer columns_ = 0;
  std::unique_ptr<TBitmap> picture_;
  std::unique_ptr<TppPageDef> pageDef_;
  Single rowSpacing_ = 0;
};
