// Field definitions: what a dataset's cursor offers (name, type, size), from which default
// fields are made and against which persistent fields are checked. A collection, so a
// dataset may stream its definitions.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/data/DefCollection.h"
#include "platform/runtime/TextMap.h"

class TFieldDefs;

KOVAR_ENUM_TYPE(TFieldAttribute, faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed)
using TFieldAttributes = TSet<TFieldAttribute>;

class TFieldDef : public TCollectionItem {
  KOVAR_CLASS(TFieldDef, TCollectionItem)
 public:
  explicit TFieldDef(TCollection* Collection);

  const String& Name() const { return name_; }
  void SetName(const String& value);
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType value) { dataType_ = value; }
  Integer Size() const { return size_; }
  void SetSize(Integer value) { size_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  Integer Precision() const { return precision_; }
  void SetPrecision(Integer value) { precision_ = value; }
  // Required and ReadOnly as the stream's attribute set; the other attributes are kept.
  TFieldAttributes Attributes() const;
  void SetAttributes(TFieldAttributes value);
  // 1-based position among the cursor's fields.
  Integer FieldNo() const { return fieldNo_; }
  void SetFieldNo(Integer value) { fieldNo_ = value; }
  String DisplayName() const override { return name_; }
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TFieldDef>& p);

  // Creates the field object of the class that suits DataType, owned by the dataset.
  TField* CreateField(TDataSet* dataSet) const;

 private:
  friend class TFieldDefs;
  String name_;
  TFieldType dataType_ = ftUnknown;
  Integer size_ = 0;
  Integer precision_ = 0;
  Integer fieldNo_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
  TFieldAttributes otherAttributes_;
};

class TFieldDefs : public TDefCollection {
  KOVAR_CLASS(TFieldDefs, TDefCollection)
 public:
  explicit TFieldDefs(TDataSet* dataSet = nullptr);

  TFieldDef* Add(const String& name, TFieldType dataType, Integer size = 0, bool required = false);
  TFieldDef* AddFieldDef();
  void Clear();
  TFieldDef* Items(Integer index) const;
  TFieldDef* operator[](Integer index) const { return Items(index); }
  // Position of the first definition of that name (case ignored), -1 when none.
  Integer IndexOf(const String& name) const;
  TFieldDef* Find(const String& name) const;  // raises "Field definition '%s' not found"

  // False once the dataset's structure may have changed; Update reads it again.
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  void Update();

  void Assign(TPersistent* Source) override;

 protected:
  // The collection's change notice, which this class's own Update would otherwise hide.
  using TDefCollection::Update;

 private:
  friend class TFieldDef;
  void NamesChanged() { positionsRevision_.reset(); }

  bool updated_ = false;
  // Positions by name, the first of each name: built on the first search after a definition
  // joins, leaves or moves otherwise than through Add, or is renamed; Add keeps it. Holds
  // while positionsRevision_ is the collection's revision.
  mutable TTextMap<Integer> positions_;
  mutable std::optional<UInt64> positionsRevision_;
};
