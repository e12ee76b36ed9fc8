// The definitions bound to a field of the crosstab's pipeline: column and row dimensions,
// whose distinct values make the columns and rows, and value definitions, whose field the
// cells summarise. A dimension keeps its subtotals (one per value definition) in a list of
// its own; a value definition owns the caption element that holds its calc type.
#pragma once

#include <vector>

#include "report/crosstab/Element.h"

class TppSubTotal;
class TppValueCaptionDef;

class TppDimension : public TppElement {
  KOVAR_CLASS(TppDimension, TppElement)

  explicit TppDimension(TComponent* AOwner);
  ~TppDimension() override;

  const String& FieldName() const { return fieldName_; }
  void SetFieldName(const String& value) { fieldName_ = value; }
  const String& FieldAlias() const { return fieldAlias_; }
  void SetFieldAlias(const String& value) { fieldAlias_ = value; }
  TppNullOrderType NullOrder() const { return nullOrder_; }
  void SetNullOrder(TppNullOrderType value);
  TppSortOrderType SortType() const { return sortType_; }
  void SetSortType(TppSortOrderType value);
  virtual bool SkipNulls() const { return skipNulls_; }
  virtual void SetSkipNulls(bool value);
  // Set by every GetValue: the current record is to be skipped.
  bool Skip() const { return skip_; }

  // The field's value in the current record (null without an active pipeline or field),
  // after the report's OnGetDimensionValue; Skip tells whether the record counts. A row or
  // column's empty text field of a dataset pipeline, which the dataset reads as null, is the
  // empty text: Skip Nulls does not leave it out.
  virtual Variant GetValue();
  // The field's text in the current record, formatted by DisplayFormat when there is one,
  // after the report's OnGetDimensionCaption.
  virtual String GetCaption();
  // FieldAlias, after the report's OnGetDimensionName.
  String GetName() override;
  TppDataType GetDataType() override { return GetFieldDataType(); }
  // The pipeline's type of FieldName; dtNotKnown without a field name or a pipeline.
  TppDataType GetFieldDataType() const;
  void Clear();

  int SubTotalCount() const { return static_cast<int>(subTotals_.size()); }
  // Null for an index outside the list.
  TppSubTotal* SubTotals(int index) const;
  // Shows or hides every subtotal, both its elements.
  void ShowSubTotals(bool value);

  // Subtotals (ChildType 5) go to their own list; other children to the inherited one.
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int IndexOfChild(TppRelative* aChild) const override;
  int RemoveChild(TppRelative* aChild) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // Subtotals read from a stream belong to their dimension.
  TComponent* GetChildOwner() override { return this; }

  // Also copies the field, null order, skip and sort settings and replaces the subtotals by
  // copies of the source's.
  void Assign(TPersistent* Source) override;

 protected:
  void BeforeDestruction() override;

 private:
  static bool IsSubTotal(const TppRelative* aChild);
  void FreeSubTotals();

  String fieldName_;
  String fieldAlias_;
  TppNullOrderType nullOrder_ = ctnoLast;
  bool skip_ = false;
  bool skipNulls_ = true;
  TppSortOrderType sortType_ = soAscending;
  std::vector<TppSubTotal*> subTotals_;
};

class TppColumnDef : public TppDimension {
  KOVAR_CLASS(TppColumnDef, TppDimension)

  explicit TppColumnDef(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctColumnDef; }

  static void Publish(TPublisher<TppColumnDef>& p);
};

class TppRowDef : public TppDimension {
  KOVAR_CLASS(TppRowDef, TppDimension)

  explicit TppRowDef(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctRowDef; }

  static void Publish(TPublisher<TppRowDef>& p);
};

class TppValueDef : public TppDimension {
  KOVAR_CLASS(TppValueDef, TppDimension)

  explicit TppValueDef(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctValueDef; }
  ~TppValueDef() override;

  // Owned; holds the calc type and the null choice.
  TppValueCaptionDef* CaptionDef() const { return captionDef_; }
  TppDBCalcType CalcType() const;
  void SetCalcType(TppDBCalcType value);
  // The caption def's flag: the user's choice for this value, which GetValue follows.
  bool SkipNulls() const override;
  void SetSkipNulls(bool value) override;

  // dtInteger for a count, else the field's type.
  TppDataType GetDataType() override;
  // The dimension's name; while it is still the field alias, the calc word joins it
  // ("Sum of Amount", "Average Amount").
  String GetName() override;
  String GetDesignName() override;
  // Also sets the display format of the total defs of this value's totals.
  void SetDisplayFormat(const String& value) override;

  void AddChild(TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  void GetSubChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TppValueDef>& p);

 private:
  TppValueCaptionDef* captionDef_ = nullptr;
};

// The caption cell of a value definition; the owner of its calc type.
class TppValueCaptionDef : public TppElement {
  KOVAR_CLASS(TppValueCaptionDef, TppElement)

  explicit TppValueCaptionDef(TComponent* AOwner);
  bool TakesChildType(Integer value) const override { return value == ctctValueCaptionDef; }

  TppDBCalcType CalcType() const { return calcType_; }
  // Any calc type but a count needs a numeric field: otherwise it becomes a count.
  void SetCalcType(TppDBCalcType value);
  bool SkipNulls() const { return skipNulls_; }
  void SetSkipNulls(bool value);
  // The value definition's name.
  String GetName() override;
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TppValueCaptionDef>& p);

 private:
  TppValueDef* ValueDef() const { return dynamic_cast<TppValueDef*>(Parent()); }

  TppDBCalcType calcType_ = dcSum;
  bool skipNulls_ = true;
};
