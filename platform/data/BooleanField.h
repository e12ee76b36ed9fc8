// TBooleanField: a 16-bit value in the record buffer (0 false, anything else true), shown
// through DisplayValues "true text;false text" (default "True;False").
#pragma once

#include "platform/data/Fields.h"

class TBooleanField : public TField {
  KOVAR_CLASS(TBooleanField, TField)
 public:
  static void Publish(TPublisher<TBooleanField>& p) {
    p.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
  }
  explicit TBooleanField(TComponent* owner = nullptr);

  Integer DataSize() const override { return 2; }
  const String& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const String& value);

  String AsString() const override;
  // Accepts any leading part of either text, ignoring case; empty clears the value.
  void SetAsString(const String& value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  Integer AsInteger() const override { return AsBoolean() ? 1 : 0; }
  void SetAsInteger(Integer value) override { SetAsBoolean(value != 0); }

 protected:
  Integer DefaultDisplayWidth() const override;

 private:
  String displayValues_;
  String trueText_ = "True";
  String falseText_ = "False";
};
