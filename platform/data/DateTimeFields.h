// Date and time fields. Native formats in a record buffer: a date is an int32 count of days
// where 1 January of year 1 is day 1; a time an int32 of milliseconds since midnight; a
// date-time a double of milliseconds since the start of day 0 (day count x 86400000 + time).
#pragma once

#include "platform/data/Fields.h"

class TDateTimeField : public TField {
  KOVAR_CLASS(TDateTimeField, TField)
 public:
  static void Publish(TPublisher<TDateTimeField>& p) {
    p.Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
    p.Property("EditMask", &TDateTimeField::EditMask, &TDateTimeField::SetEditMask);
  }
  explicit TDateTimeField(TComponent* owner = nullptr);

  Integer DataSize() const override { return 8; }
  // A FormatDateTime picture; empty shows the settings' short date (date fields), long
  // time (time fields) or both (date-time fields).
  const String& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const String& value) { displayFormat_ = value; PropertyChanged(false); }

  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  Double AsFloat() const override { return AsDateTime(); }
  void SetAsFloat(Double value) override { SetAsDateTime(value); }
  String AsString() const override;
  void SetAsString(const String& value) override;

  // Conversions between TDateTime and the native buffer values of each type.
  static void DateTimeToNative(TFieldType type, TDateTime value, void* native);
  static TDateTime NativeToDateTime(TFieldType type, const void* native);

 protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  void GetText(String& text, bool displayText) const override;
  Integer DefaultDisplayWidth() const override { return 18; }

 private:
  String displayFormat_;
};

class TDateField : public TDateTimeField {
  KOVAR_CLASS(TDateField, TDateTimeField)
 public:
  explicit TDateField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 4; }
};

class TTimeField : public TDateTimeField {
  KOVAR_CLASS(TTimeField, TDateTimeField)
 public:
  explicit TTimeField(TComponent* owner = nullptr);
  Integer DataSize() const override { return 4; }
};
