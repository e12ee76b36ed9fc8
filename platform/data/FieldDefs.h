// Field definitions: what a dataset's cursor offers (name, type, size), from which default
// fields are made and against which persistent fields are checked.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/runtime/ObjectBase.h"

class TFieldDefs;

class TFieldDef : public TPersistent {
  KOVAR_CLASS(TFieldDef, TPersistent)
 public:
  TFieldDef() = default;
  TFieldDef(TFieldDefs* owner, const String& name, TFieldType dataType, Integer size, bool required,
            Integer fieldNo);

  const String& Name() const { return name_; }
  void SetName(const String& value) { name_ = value; }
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
  // 1-based position among the cursor's fields.
  Integer FieldNo() const { return fieldNo_; }
  void SetFieldNo(Integer value) { fieldNo_ = value; }
  Integer Index() const;

  // Creates the field object of the class that suits DataType, owned by the dataset.
  TField* CreateField(TDataSet* dataSet) const;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  friend class TFieldDefs;
  TFieldDefs* owner_ = nullptr;
  String name_;
  TFieldType dataType_ = ftUnknown;
  Integer size_ = 0;
  Integer precision_ = 0;
  Integer fieldNo_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
};

class TFieldDefs : public TPersistent {
  KOVAR_CLASS(TFieldDefs, TPersistent)
 public:
  explicit TFieldDefs(TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}

  TFieldDef* Add(const String& name, TFieldType dataType, Integer size = 0, bool required = false);
  TFieldDef* AddFieldDef();
  void Clear();
  Integer Count() const { return static_cast<Integer>(items_.size()); }
  TFieldDef* Items(Integer index) const;
  TFieldDef* operator[](Integer index) const { return Items(index); }
  Integer IndexOf(const String& name) const;
  TFieldDef* Find(const String& name) const;  // raises "Field definition '%s' not found"
  TDataSet* DataSet() const { return dataSet_; }

  // False once the dataset's structure may have changed; Update reads it again.
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  void Update();

  void Assign(TPersistent* Source) override;

 private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};
