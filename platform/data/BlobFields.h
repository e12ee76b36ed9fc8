// Blob fields: contents of any length kept outside the record buffer and reached through the
// dataset's blob stream. TMemoField holds text, TGraphicField a picture's bytes.
#pragma once

#include "platform/data/Fields.h"

class TStream;

class TBlobField : public TField {
  KOVAR_CLASS(TBlobField, TField)
 public:
  static void Publish(TPublisher<TBlobField>& p) {
    p.Property("Size", &TBlobField::Size, &TBlobField::SetSize).Default(0);
  }
  explicit TBlobField(TComponent* owner = nullptr);

  Integer BlobSize() const;
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  // The contents as bytes.
  String AsString() const override;
  void SetAsString(const String& value) override;

 protected:
  TBlobField(TComponent* owner, TFieldType type);
  void GetText(String& text, bool displayText) const override;
  void CheckTypeSize(Integer value) const override;
};

class TMemoField : public TBlobField {
  KOVAR_CLASS(TMemoField, TBlobField)
 public:
  static void Publish(TPublisher<TMemoField>& p) {
    p.Property("Transliterate", &TMemoField::Transliterate, &TMemoField::SetTransliterate).Default(true);
  }
  explicit TMemoField(TComponent* owner = nullptr);
};

class TGraphicField : public TBlobField {
  KOVAR_CLASS(TGraphicField, TBlobField)
 public:
  explicit TGraphicField(TComponent* owner = nullptr);
};
