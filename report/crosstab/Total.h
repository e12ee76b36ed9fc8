// Totals of a crosstab: a subtotal closes a group of a column or row dimension, a grand total
// closes a whole side. Each total stands for one value definition (the one at its own index)
// and owns two elements: the caption of its label cell and the format of its value cells.
#pragma once

#include "report/crosstab/Element.h"

class TppDimension;
class TppTotal;
class TppValueDef;

// The format of a total's value cells.
class TppTotalDef : public TppElement {
  KOVAR_CLASS(TppTotalDef, TppElement)

  explicit TppTotalDef(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctTotalDef; }

  // The value definition's type; dtNotKnown outside a total that has one.
  TppDataType GetDataType() override;
  // SampleText of that type under this element's display format.
  String GetName() override;
  // Column totals show their sample on a second line: "<newline>" tells the design control.
  String GetDesignName() override;

  static void Publish(TPublisher<TppTotalDef>& p);

 private:
  TppTotal* Total() const;
};

// The caption of a total's label cell.
class TppTotalCaptionDef : public TppElement {
  KOVAR_CLASS(TppTotalCaptionDef, TppElement)

  explicit TppTotalCaptionDef(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctTotalCaptionDef; }

  // "Region Subtotal", "Grand Total"; a row total among several value definitions adds the
  // value's name in parentheses and is left-justified.
  String GetName() override;

  static void Publish(TPublisher<TppTotalCaptionDef>& p);

 private:
  TppTotal* Total() const;
  // Appends " (value name)" and justifies left, without a change notice.
  void AddValueName(String& aName, TppValueDef* aValueDef);
};

class TppTotal : public TppRelative {
  KOVAR_CLASS(TppTotal, TppRelative)

  explicit TppTotal(TComponent* AOwner);
  ~TppTotal() override;
  // A subtotal or a grand total of either side.
  bool TakesChildType(Integer value) const override {
    return value == ctctSubTotal || value == ctctColumnGrandTotal || value == ctctRowGrandTotal;
  }

  // Both owned.
  TppTotalCaptionDef* CaptionDef() const { return captionDef_; }
  TppTotalDef* TotalDef() const { return totalDef_; }

  // Index among the parent's totals of the same kind; -1 without parent.
  Integer ValueDefIndex() const;
  // The crosstab's value definition of that index; null when there is none.
  TppValueDef* GetValueDef() const;
  // The parent when it is a crosstab, else the grandparent when that is one.
  IppCrossTab* CrossTab() const;
  // The dimension a subtotal belongs to; null for a grand total.
  TppDimension* Dimension() const;

  bool GetVisible() const;
  // Shows or hides both elements.
  void SetVisible(bool value);

  // A caption def or total def read from a stream takes the place of the one made here.
  void AddChild(TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TppTotal>& p);

 private:
  TppTotalCaptionDef* captionDef_ = nullptr;
  TppTotalDef* totalDef_ = nullptr;
};

// Closes the groups of one level of a column or row dimension, its parent.
class TppSubTotal : public TppTotal {
  KOVAR_CLASS(TppSubTotal, TppTotal)

  explicit TppSubTotal(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctSubTotal; }
};

// Closes the whole column side (ChildType 6) or row side (7); its parent is the crosstab,
// which sets the side. It starts on the column side, so that a crosstab filing its children
// by kind never takes one for a definition of another class.
class TppGrandTotal : public TppTotal {
  KOVAR_CLASS(TppGrandTotal, TppTotal)

  explicit TppGrandTotal(TComponent* AOwner) : TppTotal(AOwner) { SetChildType(ctctColumnGrandTotal); }
  bool TakesChildType(Integer value) const override {
    return value == ctctColumnGrandTotal || value == ctctRowGrandTotal;
  }
};
