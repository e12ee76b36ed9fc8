// The cells of a crosstab's matrix. Data cells hold one typed value with the running sum and
// count an average needs; caption cells hold text (or, for a dimension value that is no
// string, a typed cell of their own) with the border, merge and measured-size state the
// renderers keep. A cell starts Empty and null; a null never overwrites a held value.
//
// Integer and long-integer cells keep value and sum in 64 bits, so a total past the 32-bit
// range stays exact; they answer 32-bit variants while the number fits.
#pragma once

#include <array>
#include <memory>

#include "platform/runtime/Currency.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Variant.h"
#include "report/foundation/ReportTypes.h"

class TppCellValue : public TObject {
  KOVAR_CLASS(TppCellValue, TObject)

  TppCellValue() = default;

  virtual TppDataType GetDataType() const = 0;
  virtual void GetValue(Variant& aValue) const = 0;
  // IsNull := the value is null, Empty := false; a value that is not null is stored.
  virtual void SetValue(const Variant& aValue);
  virtual Integer GetCount() const = 0;
  virtual void GetSum(Variant& aSum) const = 0;
  virtual void SetCount(const Variant& aCount) = 0;
  virtual void SetSum(const Variant& aSum) = 0;

  Variant Value() const {
    Variant value;
    GetValue(value);
    return value;
  }
  Variant Sum() const {
    Variant sum;
    GetSum(sum);
    return sum;
  }

  bool Empty() const { return empty_; }
  bool IsNull() const { return isNull_; }
  // The formatting element of the cell; -1 for none.
  Integer ElementIndex() const { return elementIndex_; }
  void SetElementIndex(Integer value) { elementIndex_ = value; }

 protected:
  // Stores the converted value; called by SetValue for values that are not null.
  virtual void StoreValue(const Variant& aValue) = 0;

 private:
  bool empty_ = true;
  bool isNull_ = true;
  Integer elementIndex_ = -1;
};

// A cell whose value, sum and count are held as Held and handed out as variants.
template <class Held>
class TppTypedCellValue : public TppCellValue {
 public:
  Integer GetCount() const override { return count_; }
  void SetCount(const Variant& aCount) override { count_ = aCount.AsInteger(); }

 protected:
  Held value_{};
  Held sum_{};
  Integer count_ = 0;
};

class TppIntegerCellValue : public TppTypedCellValue<Int64> {
  KOVAR_CLASS(TppIntegerCellValue, TppCellValue)

  TppIntegerCellValue() = default;

  TppDataType GetDataType() const override { return dtInteger; }
  void GetValue(Variant& aValue) const override;
  void GetSum(Variant& aSum) const override;
  void SetSum(const Variant& aSum) override;

 protected:
  void StoreValue(const Variant& aValue) override;
};

class TppLongintCellValue : public TppIntegerCellValue {
  KOVAR_CLASS(TppLongintCellValue, TppIntegerCellValue)

  TppLongintCellValue() = default;

  TppDataType GetDataType() const override { return dtLongint; }
};

// A date and time as days since 30 December 1899; handed out as a date.
class TppDateTimeCellValue : public TppTypedCellValue<Double> {
  KOVAR_CLASS(TppDateTimeCellValue, TppCellValue)

  TppDateTimeCellValue() = default;

  TppDataType GetDataType() const override { return dtDateTime; }
  void GetValue(Variant& aValue) const override { aValue = Variant::FromDate(value_); }
  void GetSum(Variant& aSum) const override { aSum = Variant(sum_); }
  void SetSum(const Variant& aSum) override { sum_ = aSum.AsDouble(); }

 protected:
  void StoreValue(const Variant& aValue) override { value_ = aValue.AsDouble(); }
};

// Money in 1/10000 units; other numbers are rounded to it.
class TppCurrencyCellValue : public TppTypedCellValue<Currency> {
  KOVAR_CLASS(TppCurrencyCellValue, TppCellValue)

  TppCurrencyCellValue() = default;

  TppDataType GetDataType() const override { return dtCurrency; }
  void GetValue(Variant& aValue) const override { aValue = Variant(value_); }
  void GetSum(Variant& aSum) const override { aSum = Variant(sum_); }
  void SetSum(const Variant& aSum) override { sum_ = aSum.AsCurrency(); }

 protected:
  void StoreValue(const Variant& aValue) override { value_ = aValue.AsCurrency(); }
};

// An extended float; handed out as a double.
class TppExtendedCellValue : public TppTypedCellValue<Extended> {
  KOVAR_CLASS(TppExtendedCellValue, TppCellValue)

  TppExtendedCellValue() = default;

  TppDataType GetDataType() const override { return dtExtended; }
  void GetValue(Variant& aValue) const override { aValue = Variant(static_cast<Double>(value_)); }
  void GetSum(Variant& aSum) const override { aSum = Variant(static_cast<Double>(sum_)); }
  void SetSum(const Variant& aSum) override { sum_ = aSum.AsExtended(); }

 protected:
  void StoreValue(const Variant& aValue) override { value_ = aValue.AsExtended(); }
};

// A boolean has no sum: its sum reads false and is never written.
class TppBooleanCellValue : public TppTypedCellValue<bool> {
  KOVAR_CLASS(TppBooleanCellValue, TppCellValue)

  TppBooleanCellValue() = default;

  TppDataType GetDataType() const override { return dtBoolean; }
  void GetValue(Variant& aValue) const override { aValue = Variant(value_); }
  void GetSum(Variant& aSum) const override { aSum = Variant(false); }
  void SetSum(const Variant&) override {}

 protected:
  void StoreValue(const Variant& aValue) override { value_ = aValue.AsBoolean(); }
};

// A caption cell: text, or a typed value for a dimension value that is no string.
class TppStringCellValue : public TppCellValue {
  KOVAR_CLASS(TppStringCellValue, TppCellValue)

  TppStringCellValue() = default;

  // The typed value's type when there is one, else dtString.
  TppDataType GetDataType() const override;
  // While Empty an empty string; else the text when there is one, else the typed value's
  // value, else null.
  void GetValue(Variant& aValue) const override;
  // Drops the typed value, then stores as every cell does.
  void SetValue(const Variant& aValue) override;
  Integer GetCount() const override { return 0; }
  void GetSum(Variant& aSum) const override { aSum = Variant(Integer(0)); }
  void SetCount(const Variant&) override {}
  void SetSum(const Variant&) override {}

  // Grid lines of the cell: 0 left, 1 right, 2 top, 3 bottom; false draws none there.
  std::array<bool, 4> Borders{true, true, true, true};
  // True when the cell shows the text of its run of merged cells.
  bool Owner = true;
  // Measured size in mm/1000 (0 until the renderer measures the cell).
  Integer Height = 0;
  Integer Width = 0;

  const String& Text() const { return text_; }
  void SetText(const String& value) { text_ = value; }
  TppCellValue* TypedValue() const { return typedValue_.get(); }

 protected:
  // A string becomes the text; another value goes to a typed cell of its type (the text
  // emptied, so the cell shows what it was last given), or, when no cell class holds that
  // type, to the text, so that it is not lost.
  void StoreValue(const Variant& aValue) override;

 private:
  String text_;
  std::unique_ptr<TppCellValue> typedValue_;
};

// The label cell of a subtotal or grand total; its value is the group value the total closes.
class TppTotalLabel : public TppStringCellValue {
  KOVAR_CLASS(TppTotalLabel, TppStringCellValue)

  TppTotalLabel() = default;

  String Caption;
  // The dimension level the total closes; -1 for a grand total.
  Integer Level = -1;
  // The value definition of a total row among several; -1 otherwise.
  Integer ValueDefIndex = -1;
  // The value definition's name beside the caption, or a grand-total row's whole caption.
  String SecondText;
};

// The crosstab's type for values of a variant type: dtNotKnown for kinds it has no type for.
TppDataType VarTypeToDataType(TVarType aVarType);
// A new cell for values of the type; null for a type no cell class holds (dtLargeInt,
// dtChar, dtNotKnown ...). The caller owns the cell.
std::unique_ptr<TppCellValue> CreateCellValue(TppDataType aDataType);
// Same type, both numbers, or both dates and times.
bool DataTypesCompatible(TppDataType a, TppDataType b);
// The text, or "(blank)" when it holds nothing but blanks.
String BlankIfEmpty(const String& aText);
