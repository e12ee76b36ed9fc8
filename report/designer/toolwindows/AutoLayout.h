// Places the labels, fields and their frames that a drop from the data tree created: in a row
// (tabular: labels in a row, fields in a row below them or in the next band) or in a column
// (vertical: labels in a column, fields in a column beside them). Positions in screen pixels
// relative to the band. The lists name components of the report; nothing here owns them. A
// layout object lives for one drop.
#pragma once

#include <vector>

#include "platform/gui/Geometry.h"

class TFont;
class TppBand;
class TppComponent;
class TppField;

// What a drop creates and how it lays them out: the data tree window's choices.
struct TppAutoLayoutChoice {
  TFont* LabelFont = nullptr;
  TFont* FieldFont = nullptr;
  bool CreateLabels = true;
  bool CreateFields = true;
  bool LabelGrid = false;
  bool FieldGrid = false;
  Integer LayoutType = 1;  // 1 tabular, 0 vertical
};

// Creates through the installed layout factory, per field in the given order, its label and
// label frame and its data component and frame, as chosen, in the band of a report, and lays
// them out from the drop point. Every created component is appended to aCreated right after
// its creation. No fields: nothing is created.
void ppCreateAutoLayout(TppBand* aBand, Integer aX, Integer aY, const std::vector<TppField*>& aFields,
                        const TppAutoLayoutChoice& aChoice, std::vector<TppComponent*>& aCreated);

class TppAutoLayout {
 public:
  // The drop point, relative to the band.
  TppAutoLayout(Integer aX, Integer aY) : x_(aX), y_(aY) {}
  virtual ~TppAutoLayout() = default;

  std::vector<TppComponent*>& Fields() { return fields_; }
  std::vector<TppComponent*>& FieldShapes() { return fieldShapes_; }
  std::vector<TppComponent*>& Labels() { return labels_; }
  std::vector<TppComponent*>& LabelShapes() { return labelShapes_; }
  Integer X() const { return x_; }
  Integer Y() const { return y_; }

  bool HasLabels() const { return !labels_.empty(); }
  bool HasFields() const { return !fields_.empty(); }
  bool HasLabelShapes() const { return !labelShapes_.empty(); }
  bool HasFieldShapes() const { return !fieldShapes_.empty(); }
  // The number of fields when there are fields, else of labels.
  int ItemCount() const;

  // Where the first label and the first field go; both are placed there.
  virtual void GetLabelStart(TPoint& aPoint) = 0;
  virtual void GetFieldStart(TPoint& aPoint) = 0;
  virtual void Layout() = 0;

 protected:
  // The item's component, or null when the list has none for it.
  static TppComponent* At(const std::vector<TppComponent*>& aList, int aIndex);
  static void Place(TppComponent* aComponent, const TPoint& aPoint);

  std::vector<TppComponent*> fields_, fieldShapes_, labels_, labelShapes_;
  Integer x_, y_;
};

class TppAutoLayoutTabular : public TppAutoLayout {
 public:
  using TppAutoLayout::TppAutoLayout;
  void GetLabelStart(TPoint& aPoint) override;
  void GetFieldStart(TPoint& aPoint) override;
  void Layout() override;

 private:
  TPoint nextLabel_, nextField_;
  Integer labelBandWidth_ = 0, fieldBandWidth_ = 0;
};

class TppAutoLayoutVertical : public TppAutoLayout {
 public:
  using TppAutoLayout::TppAutoLayout;
  void GetLabelStart(TPoint& aPoint) override;
  void GetFieldStart(TPoint& aPoint) override;
  void Layout() override;

 private:
  // The taller of the item's label and field (a missing one counts 0).
  Integer RowHeight(int aIndex) const;
  TPoint nextLabel_, nextField_;
};
