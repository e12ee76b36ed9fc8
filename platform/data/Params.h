// Query and procedure parameters: TParam holds one value with its data type and direction;
// TParams is the ordered list a query binds by position. ParseSQL makes one parameter per
// ":name" in the text, in text order, since the engine binds by position; a value set on a
// parameter is given to every parameter of the same name, so binding by name sets each
// occurrence.
#pragma once

#include "platform/components/Collection.h"
#include "platform/data/DataSetTypes.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

KOVAR_ENUM_TYPE(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)

class TParams;

class TParam : public TCollectionItem {
  KOVAR_CLASS(TParam, TCollectionItem)
  explicit TParam(TCollection* Collection);
  TParam(TParams* params, TParamType paramType);

  const String& Name() const { return name_; }
  void SetName(const String& value) { name_ = value; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType value);
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType value) { paramType_ = value; }
  // Whether a value was given (a Null given counts); values copied from a master dataset
  // leave it false.
  bool Bound() const { return bound_; }
  void SetBound(bool value) { bound_ = value; }

  // Setting a value without a data type takes the type from the Variant's kind.
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value);
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  // A value is streamed only when there is one.
  bool ValueStored() const { return !IsNull(); }
  void Clear();

  // Each setter also sets DataType. Reads of a null value give "", 0 or False.
  String AsString() const;
  void SetAsString(const String& value);
  Integer AsInteger() const;
  void SetAsInteger(Integer value);
  Integer AsSmallInt() const { return AsInteger(); }
  void SetAsSmallInt(Integer value);
  Integer AsWord() const { return AsInteger(); }
  void SetAsWord(Integer value);
  Double AsFloat() const;
  void SetAsFloat(Double value);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);
  TDateTime AsDate() const { return AsDateTime(); }
  void SetAsDate(TDateTime value);
  TDateTime AsTime() const { return AsDateTime(); }
  void SetAsTime(TDateTime value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  String AsMemo() const { return AsString(); }
  void SetAsMemo(const String& value);
  // Raw bytes held in a String.
  String AsBlob() const { return AsString(); }
  void SetAsBlob(const String& value);

  // Takes a field's name, type and value; AssignFieldValue only its type and the value.
  void AssignField(TField* field);
  void AssignFieldValue(TField* field, const Variant& value);

  // Bytes of the value in the native format fields use in record buffers (text with its
  // terminating zero, Boolean as 16 bits, dates as days from 1 January of year 1, ...).
  Integer GetDataSize() const;
  // Copies GetDataSize bytes into buffer.
  void GetData(void* buffer) const;
  // The reverse of GetData for the data type already set: the value is read from buffer in
  // that type's native form (text up to its terminating zero). A null buffer clears the value.
  // Binary types have no length in their native form, so they take SetBlobData instead.
  void SetData(const void* buffer);
  // Raw bytes for a binary or blob type (ftBlob when no type is set).
  void SetBlobData(const void* buffer, Integer size);

  String DisplayName() const override { return name_.empty() ? inherited::DisplayName() : name_; }
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TParam>& p);

 private:
  // Gives this parameter's value to its namesakes in the list.
  void ShareValue();
  void Set(TFieldType dataType, const Variant& value);

  String name_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_ = ptUnknown;
  Variant value_;
  bool bound_ = false;
};

class TParams : public TOwnedCollection {
  KOVAR_CLASS(TParams, TOwnedCollection)
  explicit TParams(TPersistent* owner = nullptr);

  TParam* Items(int index) const { return ItemAs<TParam>(index); }
  TParam* operator[](int index) const { return Items(index); }
  TParam* CreateParam(TFieldType dataType, const String& name, TParamType paramType);
  // The first parameter of the name (case-insensitive), or null.
  TParam* FindParam(const String& name) const;
  // As FindParam; "Parameter '%s' not found" when there is none.
  TParam* ParamByName(const String& name) const;
  // Copies the value, type and binding of each parameter of source into the parameters of
  // the same name here; others are left alone.
  void AssignValues(const TParams& source);
  // Finds the ":name" parameters of an SQL text, skipping quoted strings; "::" stands for
  // one colon. With doCreate one input parameter is added per occurrence, in text order.
  // Answers the text with each parameter replaced by "?" and "::" by ":".
  String ParseSQL(const String& sql, bool doCreate);
};
