// The number fields, from 16-bit integers to BCD, with their display and edit formats. Native
// formats in a record buffer: Smallint int16, Word uint16, Integer and AutoInc int32, Largeint
// int64, Float and Currency a double, BCD a Currency (64-bit count of 1/10000). DisplayFormat and
// EditFormat are FormatFloat pictures; empty means the plain text.
#pragma once

#include "platform/data/Fields.h"

class TNumericField : public TField {
  KOVAR_CLASS(TNumericField, TField)
 public:
  static void Publish(TPublisher<TNumericField>& p) {
    p.Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
    p.Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
    p.Property("EditMask", &TNumericField::EditMask, &TNumericField::SetEditMask);
  }
  explicit TNumericField(TComponent* owner = nullptr);

  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& value) { displayFormat_ = value; PropertyChanged(false); }
  const String& EditFormat() const { return editFormat_; }
  void SetEditFormat(const String& value) { editFormat_ = value; PropertyChanged(false); }

 protected:
  TAlignment DefaultAlignment() const override { return taRightJustify; }
  // The picture for the text asked for: DisplayFormat for display; for editing EditFormat,
  // or DisplayFormat when there is no EditFormat.
  const String& PictureFor(bool displayText) const {
    return displayText || editFormat_.empty() ? displayFormat_ : editFormat_;
  }
  // Empty text clears the field; other text must read through `parse` (else the field error
  // `message` names it) and goes on to `assign`, one of the typed setters.
  template <class T>
  void SetParsed(const String& text, bool (*parse)(const String&, T&), const char* message,
                 void (TField::*assign)(T)) {
    if (text.empty()) {
      Clear();
      return;
    }
    T value{};
    if (!parse(text, value)) RaiseFieldError(message, text);
    (this->*assign)(value);
  }
  // The native value behind a text; a field without one empties the text and answers false.
  template <class T>
  bool ValueForText(T& value, String& text) const {
    if (GetData(&value)) return true;
    text.clear();
    return false;
  }

 private:
  String displayFormat_;
  String editFormat_;
};

class TIntegerField : public TNumericField {
  KOVAR_CLASS(TIntegerField, TNumericField)
 public:
  static void Publish(TPublisher<TIntegerField>& p) {
    p.Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
    p.Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
  }
  explicit TIntegerField(TComponent* owner = nullptr);

  Integer DataSize() const override { return 4; }
  // 0 and 0 mean the type's own range.
  Integer MinValue() const { return minValue_; }
  void SetMinValue(Integer value) { minValue_ = value; }
  Integer MaxValue() const { return maxValue_; }
  void SetMaxValue(Integer value) { maxValue_ = value; }

  String AsString() const override;
  void SetAsString(const String& value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override { return AsInteger(); }
  void SetAsLargeInt(Int64 value) override;
  Double AsFloat() const override { return AsInteger(); }
  void SetAsFloat(Double value) override;

 protected:
  TIntegerField(TComponent* owner, TFieldType type, Int64 typeMin, Int64 typeMax);
  void GetText(String& text, bool displayText) const override;
  bool GetValue(Integer& value) const;
  void CheckRange(Int64 value) const;

 private:
  Int64 typeMin_;
  Int64 typeMax_;
  Integer minValue_ = 0;
  Integer maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
  KOVAR_CLASS(TSmallintField, TIntegerField)
 public:
  explicit TSmallintField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 2; }
};

class TWordField : public TIntegerField {
  KOVAR_CLASS(TWordField, TIntegerField)
 public:
  explicit TWordField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 2; }
};

class TAutoIncField : public TIntegerField {
  KOVAR_CLASS(TAutoIncField, TIntegerField)
 public:
  explicit TAutoIncField(TComponent* owner = nullptr);
};

class TLargeintField : public TNumericField {
  KOVAR_CLASS(TLargeintField, TNumericField)
 public:
  explicit TLargeintField(TComponent* owner = nullptr);

  Integer DataSize() const override { return 8; }
  String AsString() const override;
  void SetAsString(const String& value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override { SetAsLargeInt(value); }
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  Double AsFloat() const override { return static_cast<Double>(AsLargeInt()); }
  void SetAsFloat(Double value) override;

 protected:
  void GetText(String& text, bool displayText) const override;
  Integer DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
  KOVAR_CLASS(TFloatField, TNumericField)
 public:
  static void Publish(TPublisher<TFloatField>& p) {
    p.Property("Currency", &TFloatField::IsCurrency, &TFloatField::SetCurrency).Stored(&TFloatField::CurrencyStored);
    p.Property("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
    p.Property("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
    p.Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
  }
  // A currency field is money by its type; a float field only when told.
  bool CurrencyStored() const { return currency_ != (DataType() == ftCurrency); }
  explicit TFloatField(TComponent* owner = nullptr);

  Integer DataSize() const override { return 8; }
  // Shown as money (currency format and decimals from the format settings).
  bool IsCurrency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; PropertyChanged(false); }
  // Significant digits of the plain text (default 15).
  Integer Precision() const { return precision_; }
  void SetPrecision(Integer value) { precision_ = value < 2 ? 2 : (value > 15 ? 15 : value); }
  // 0 and 0 mean no range check.
  Double MinValue() const { return minValue_; }
  void SetMinValue(Double value) { minValue_ = value; }
  Double MaxValue() const { return maxValue_; }
  void SetMaxValue(Double value) { maxValue_ = value; }

  String AsString() const override;
  void SetAsString(const String& value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override { SetAsFloat(value); }
  Int64 AsLargeInt() const override;
  Double AsFloat() const override;
  void SetAsFloat(Double value) override;

 protected:
  TFloatField(TComponent* owner, TFieldType type);
  void GetText(String& text, bool displayText) const override;

 private:
  bool currency_ = false;
  Integer precision_ = 15;
  Double minValue_ = 0;
  Double maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
  KOVAR_CLASS(TCurrencyField, TFloatField)
 public:
  explicit TCurrencyField(TComponent* owner = nullptr);
};

// Exact decimal numbers held as Currency; Size is the number of decimals (at most 4).
class TBCDField : public TNumericField {
  KOVAR_CLASS(TBCDField, TNumericField)
 public:
  static void Publish(TPublisher<TBCDField>& p) {
    p.Property("Currency", &TBCDField::IsCurrency, &TBCDField::SetCurrency).Default(false);
    p.Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
    p.Property("Size", &TBCDField::Size, &TBCDField::SetSize);
  }
  explicit TBCDField(TComponent* owner = nullptr);

  Integer DataSize() const override { return 8; }
  bool IsCurrency() const { return currency_; }
  void SetCurrency(bool value) { currency_ = value; PropertyChanged(false); }
  Integer Precision() const { return precision_; }
  void SetPrecision(Integer value) { precision_ = value; }

  String AsString() const override;
  void SetAsString(const String& value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override { SetAsCurrency(Currency(value)); }
  Double AsFloat() const override { return AsCurrency().ToDouble(); }
  void SetAsFloat(Double value) override { SetAsCurrency(Currency(value)); }
  Currency AsCurrency() const override;
  void SetAsCurrency(Currency value) override;

 protected:
  void GetText(String& text, bool displayText) const override;
  void CheckTypeSize(Integer value) const override;

 private:
  bool currency_ = false;
  Integer precision_ = 0;
};
