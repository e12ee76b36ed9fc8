// Fixed and variable byte fields. Native formats: TBytesField holds Size bytes; TVarBytesField
// a 16-bit length followed by up to Size bytes. AsString gives the bytes as they are.
#pragma once

#include "platform/data/Fields.h"

class TBinaryField : public TField {
  KOVAR_CLASS(TBinaryField, TField)
 public:
  static void Publish(TPublisher<TBinaryField>& p) {
    p.Property("Size", &TBinaryField::Size, &TBinaryField::SetSize).Default(16);
  }
  String AsString() const override;
  void SetAsString(const String& value) override;

 protected:
  explicit TBinaryField(TComponent* owner, TFieldType type);
  void GetText(String& text, bool displayText) const override;
  void CheckTypeSize(Integer value) const override;
};

class TBytesField : public TBinaryField {
  KOVAR_CLASS(TBytesField, TBinaryField)
 public:
  explicit TBytesField(TComponent* owner = nullptr);
  Integer DataSize() const override { return Size(); }
};

class TVarBytesField : public TBinaryField {
  KOVAR_CLASS(TVarBytesField, TBinaryField)
 public:
  explicit TVarBytesField(TComponent* owner = nullptr);
  Integer DataSize() const override { return Size() + 2; }
};
