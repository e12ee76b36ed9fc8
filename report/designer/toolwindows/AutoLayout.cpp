// The tabular and vertical placing of a drop's labels, fields and frames.
#include "report/designer/toolwindows/AutoLayout.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/designer/wizards/LayoutFactory.h"
#include "report/engine/CustomReport.h"

namespace {

Integer Bottom(TppComponent* aComponent) { return aComponent->spTop() + aComponent->spHeight(); }

// Frames the component: 2 pixels out on the left and top, in its band, behind everything.
void FrameAt(TppComponent* aShape, TppComponent* aComponent) {
  aShape->SetBand(aComponent->Band());
  aShape->SendToBack();
  aShape->SetSpLeft(aComponent->spLeft() - 2);
  aShape->SetSpTop(aComponent->spTop() - 2);
}

// The next position along a row; a row never runs past the band's right edge.
Integer NextInRow(Integer aX, TppComponent* aComponent, Integer aBandWidth) {
  // In a band 600 wide, a component at 500 that is 80 wide gives 584. One that is 100 wide would
  // give 604, so the next one starts at 590 instead.
  const Integer next = aX + aComponent->spWidth() + 4;
  return next > aBandWidth ? aBandWidth - 10 : next;
}

}  // namespace

// Fields decide the count when both lists are filled, so the layout loops do not visit labels
// beyond the last field.
int TppAutoLayout::ItemCount() const {
  return static_cast<int>(HasFields() ? fields_.size() : labels_.size());
}

// The four lists are matched by index and may differ in length. A null result lets the layout
// loops skip a label, field or frame that was not created.
TppComponent* TppAutoLayout::At(const std::vector<TppComponent*>& aList, int aIndex) {
  return aIndex >= 0 && aIndex < static_cast<int>(aList.size()) ? aList[static_cast<std::size_t>(aIndex)] : nullptr;
}

void TppAutoLayout::Place(TppComponent* aComponent, const TPoint& aPoint) {
  aComponent->SetSpLeft(aPoint.X);
  aComponent->SetSpTop(aPoint.Y);
}

// ---- tabular ----

void TppAutoLayoutTabular::GetLabelStart(TPoint& aPoint) {
  aPoint = {x_, y_};
  if (!HasLabels()) return;
  TppComponent* first = labels_.front();
  // The label's lowest top still keeps it inside the band. With frames it is 2 higher: a band of
  // 40 and a label of 17 give 21, so the frame runs from 19 to 40, exactly the band's bottom.
  Integer lowest = first->Band()->GetSpHeight() - first->spHeight();
  if (HasLabelShapes()) lowest -= 2;
  if (aPoint.Y > lowest) aPoint.Y = lowest;
  Place(first, aPoint);
  if (!HasFields()) return;
  // A column is as wide as the wider of its label and field.
  for (int i = 0; i < ItemCount(); ++i) {
    TppComponent* label = At(labels_, i);
    TppComponent* field = At(fields_, i);
    if (!label || !field) continue;
    // Equal widths make both rows advance by the same step, which keeps each field under its
    // label. This has to happen before Layout computes any next position from a width.
    const Integer width = std::max(label->spWidth(), field->spWidth());
    label->SetSpWidth(width);
    field->SetSpWidth(width);
  }
}

// With labels present this reads the first label's bottom, so GetLabelStart must have placed that
// label before.
void TppAutoLayoutTabular::GetFieldStart(TPoint& aPoint) {
  aPoint = {x_, y_};
  if (!HasFields()) return;
  TppComponent* first = fields_.front();
  // A font height can be negative, hence the absolute value; a height of -11 counts as a line of
  // 14.
  const Integer lineHeight = std::abs(first->Font()->Height()) + 3;
  const Integer lowest = first->Band()->GetSpHeight() - lineHeight;
  if (HasLabels()) {
    TppComponent* label = labels_.front();
    TppBand* labelBand = label->Band();
    const Integer labelBottom = Bottom(label);
    TppBand* target = first->Band();
    TppCustomReport* report = labelBand->Report();
    const int index = report ? report->IndexOfBand(labelBand) : -1;
    // If a field line no longer fits under the label, the fields go to the report's next band, if
    // there is one. In a band of 40 with a line of 14, lowest is 26; a label ending at 38 sends
    // them on, while one ending at 20 keeps them.
    if (lowest < labelBottom && index >= 0 && index + 1 < report->BandCount()) target = report->GetBand(index + 1);
    if (target == labelBand) {
      aPoint.Y = labelBottom + 5;
      // This is reached when the fields stay in the label's band and 5 pixels below the label is
      // already past its end: with a height of 40 and a label bottom of 38, the top becomes 36 and
      // not 43.
      if (labelBand->GetSpHeight() < labelBottom + 5) aPoint.Y = labelBand->GetSpHeight() - 4;
    } else {
      // All the fields move, not just the first, so that the row stays together. The top of 2
      // leaves room for a frame, which then starts at 0.
      for (TppComponent* field : fields_) field->SetBand(target);
      aPoint.Y = 2;
    }
  } else if (aPoint.Y > lowest) {
    aPoint.Y = lowest;
  }
  Place(first, aPoint);
}

void TppAutoLayoutTabular::Layout() {
  GetLabelStart(nextLabel_);
  GetFieldStart(nextField_);
  // The widths are read only now because GetFieldStart may have moved the fields to another band.
  labelBandWidth_ = HasLabels() ? labels_.front()->Band()->GetSpWidth() : 0;
  fieldBandWidth_ = HasFields() ? fields_.front()->Band()->GetSpWidth() : 0;
  const int count = ItemCount();
  for (int i = 0; i < count; ++i) {
    const bool more = i + 1 < count;
    TppComponent* label = At(labels_, i);
    if (label) {
      Place(label, nextLabel_);
      if (TppComponent* shape = At(labelShapes_, i)) {
        // The frame takes its place from the label, so it comes after Place. Its 4 extra pixels in
        // each direction are 2 on either side.
        FrameAt(shape, label);
        shape->SetSpWidth(label->spWidth() + 4);
        shape->SetSpHeight(label->spHeight() + 4);
      }
      if (more) nextLabel_.X = NextInRow(nextLabel_.X, label, labelBandWidth_);
    }
    if (TppComponent* field = At(fields_, i)) {
      Place(field, nextField_);
      if (TppComponent* shape = At(fieldShapes_, i)) {
        FrameAt(shape, field);
        shape->SetSpWidth(field->spWidth() + 4);
        // Below a label in the same band the frame fits the field; alone in its band it
        // takes the band's height.
        if (label && label->Band() == field->Band())
          shape->SetSpHeight(field->spHeight() + 4);
        else
          shape->SetParentHeight(true);
      }
      if (more) nextField_.X = NextInRow(nextField_.X, field, fieldBandWidth_);
    }
  }
}

// ---- vertical ----

Integer TppAutoLayoutVertical::RowHeight(int aIndex) const {
  TppComponent* label = At(labels_, aIndex);
  TppComponent* field = At(fields_, aIndex);
  return std::max(label ? label->spHeight() : 0, field ? field->spHeight() : 0);
}

void TppAutoLayoutVertical::GetLabelStart(TPoint& aPoint) {
  aPoint = {x_, y_};
  if (!HasLabels()) return;
  // Labels without an item are left out here, so they neither widen the column nor get widened.
  const int count = std::min(ItemCount(), static_cast<int>(labels_.size()));
  Integer widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, labels_[static_cast<std::size_t>(i)]->spWidth());
  for (int i = 0; i < count; ++i) labels_[static_cast<std::size_t>(i)]->SetSpWidth(widest);
  TppComponent* first = labels_.front();
  // Label and field share a bottom line. With y_ at 10, a label 13 high and a field 17 high, the
  // label's top is 14 and the field's is 10, and both end at 27.
  aPoint.Y = y_ + RowHeight(0) - first->spHeight();
  Place(first, aPoint);
}

void TppAutoLayoutVertical::GetFieldStart(TPoint& aPoint) {
  aPoint = {x_, y_};
  if (!HasFields()) return;
  TppComponent* first = fields_.front();
  // The label's width is the column's width only after GetLabelStart has widened the labels, so
  // that call comes first.
  if (HasLabels()) aPoint.X = x_ + labels_.front()->spWidth() + 4;
  aPoint.Y = y_ + RowHeight(0) - first->spHeight();
  Place(first, aPoint);
}

void TppAutoLayoutVertical::Layout() {
  GetLabelStart(nextLabel_);
  GetFieldStart(nextField_);
  Integer widestField = 0;
  // Fields keep their own widths; the widest one only sizes the frames, so that these form an even
  // column.
  for (TppComponent* field : fields_) widestField = std::max(widestField, field->spWidth());
  const int count = ItemCount();
  // Each row's components end at the row's bottom; the next row starts 4 pixels below it.
  auto nextTop = [&](TppComponent* aComponent, TppComponent* aNext, int aNextIndex) {
    // After a row ending at 27, the next row spans 31 to 48 if its height is 17. A label 13 high
    // then starts at 35 and a field 17 high at 31.
    return Bottom(aComponent) + 4 + RowHeight(aNextIndex) - aNext->spHeight();
  };
  auto frame = [&](TppComponent* aShape, TppComponent* aComponent, Integer aWidth, int aIndex) {
    FrameAt(aShape, aComponent);
    aShape->SetSpWidth(aWidth);
    aShape->SetSpHeight(RowHeight(aIndex) + 4);
    // This replaces the top set by FrameAt and needs the new height. A row of height 17 ending at
    // 27 gets a frame from 6 to 27, and the next row's frame, ending at 48, starts at 27, so the
    // frames join without a gap.
    aShape->SetSpTop(Bottom(aComponent) - aShape->spHeight());
  };
  for (int i = 0; i < count; ++i) {
    if (TppComponent* label = At(labels_, i)) {
      Place(label, nextLabel_);
      label->SetAlignment(taLeftJustify);
      if (TppComponent* shape = At(labelShapes_, i)) frame(shape, label, label->spWidth() + 4, i);
      if (TppComponent* next = At(labels_, i + 1); next && i + 1 < count) nextLabel_.Y = nextTop(label, next, i + 1);
    }
    if (TppComponent* field = At(fields_, i)) {
      Place(field, nextField_);
      field->SetAlignment(taLeftJustify);
      if (TppComponent* shape = At(fieldShapes_, i)) frame(shape, field, widestField + 4, i);
      if (TppComponent* next = At(fields_, i + 1); next && i + 1 < count) nextField_.Y = nextTop(field, next, i + 1);
    }
  }
}

// ---- creating ----

void ppCreateAutoLayout(TppBand* aBand, Integer aX, Integer aY, const std::vector<TppField*>& aFields,
                        const TppAutoLayoutChoice& aChoice, std::vector<TppComponent*>& aCreated) {
  const TppLayoutFactory* factory = ppLayoutFactory();
  if (!aBand || !factory || aFields.empty()) return;
  TppCustomReport* report = aBand->Report();
  std::unique_ptr<TppAutoLayout> layout;
  if (aChoice.LayoutType != 0)
    layout = std::make_unique<TppAutoLayoutTabular>(aX, aY);
  else
    layout = std::make_unique<TppAutoLayoutVertical>(aX, aY);
  // A null from the factory is skipped, so neither the layout's lists nor aCreated hold one.
  auto add = [&](TppComponent* aComponent, std::vector<TppComponent*>& aList) {
    if (!aComponent) return;
    aList.push_back(aComponent);
    aCreated.push_back(aComponent);
  };
  for (TppField* field : aFields) {
    if (!field) continue;
    if (aChoice.CreateLabels) {
      TppComponent* label = factory->CreateLabel(report, aBand, aChoice.LabelFont, field);
      add(label, layout->Labels());
      if (label && aChoice.LabelGrid) add(factory->CreateShape(report, label), layout->LabelShapes());
    }
    if (aChoice.CreateFields) {
      TppComponent* component = factory->CreateField(report, aBand, aChoice.FieldFont, field);
      add(component, layout->Fields());
      if (component && aChoice.FieldGrid) add(factory->CreateShape(report, component), layout->FieldShapes());
    }
  }
  // Placing waits until everything exists, because the start positions and column widths depend on
  // the complete lists.
  layout->Layout();
}
