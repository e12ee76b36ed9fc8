// Text fields: TStringField (8-bit text, Size characters, stored zero-terminated in the
// record buffer) and TWideStringField (UTF-16 text, Size characters).
#pragma once

#include "platform/data/Fields.h"

class TStringField : public TField {
  KOVAR_CLASS(TStringField, TField)
 public:
  static void Publish(TPublisher<TStringField>& p) {
    p.Property("EditMask", &TStringField::EditMask, &TStringField::SetEditMask);
    p.Property("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false);
    p.Property("Size", &TStringField::Size, &TStringField::SetSize).Default(20);
    p.Property("Transliterate", &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
  }
  explicit TStringField(TComponent* owner = nullptr);

  Integer DataSize() const override { return Size() + 1; }
  // Fixed-width text keeps its trailing blanks out of AsString.
  bool FixedChar() const { return fixedChar_; }
  void SetFixedChar(bool value) { fixedChar_ = value; }

  String AsString() const override;
  // Text longer than Size is cut to Size characters.
  void SetAsString(const String& value) override;
  Integer AsInteger() const override;
  void SetAsInteger(Integer value) override;
  Int64 AsLargeInt() const override;
  void SetAsLargeInt(Int64 value) override;
  Double AsFloat() const override;
  void SetAsFloat(Double value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;

 protected:
  Integer DefaultDisplayWidth() const override { return Size(); }
  // The display text is laid into the edit mask, when the field has one.
  void GetText(String& text, bool displayText) const override;
  void CheckTypeSize(Integer value) const override;

 private:
  bool fixedChar_ = false;
};

class TWideStringField : public TStringField {
  KOVAR_CLASS(TWideStringField, TStringField)
 public:
  explicit TWideStringField(TComponent* owner = nullptr);

  Integer DataSize() const override { return (Size() + 1) * 2; }
  WideString AsWideString() const;
  void SetAsWideString(const WideString& value);
  String AsString() const override;
  void SetAsString(const String& value) override;
};
