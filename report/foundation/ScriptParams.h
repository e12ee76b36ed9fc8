// The data types scripts see, and the parameter lists that carry method arguments and event
// parameters: each parameter points at a variable of its sender, so a receiver's writes to a
// by-reference parameter reach the sender directly.
#pragma once

#include "platform/components/TypInfo.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"

KOVAR_ENUM_TYPE(TraDataType, daUnknown, daInteger, daSingle, daDouble, daExtended, daCurrency, daChar, daString,
                daDateTime, daDate, daTime, daBoolean, daVariant, daObject, daClass, daEnum, daMethod)

// The type's name without its first two letters: daInteger gives "Integer".
String raDataTypeToString(TraDataType dataType);

// How a value of each type travels through a buffer:
//   daInteger Integer; daSingle Single; daDouble, daDateTime, daDate, daTime Double;
//   daExtended Extended; daCurrency Int64 (the value times 10000); daChar, daBoolean, daEnum
//   one byte; daString String; daVariant Variant; daClass TObject*; the others no value.
// Bytes a buffer of the type holds (0 for strings, variants and types without a value).
std::size_t raValueSize(TraDataType dataType);
// Copies a value of the type from one buffer to another; nothing when either is null.
void raCopyValue(TraDataType dataType, const void* source, void* dest);

// One buffer of each form, for a value whose type is known only at run time.
struct TraValueBuffer {
  Integer Int = 0;
  Byte Ordinal = 0;
  Single Sgl = 0;
  Double Dbl = 0;
  Extended Ext = 0;
  Int64 Curr = 0;
  String Str;
  Variant Var;
  TObject* Obj = nullptr;

  // The buffer for the type; null for types without a value.
  void* For(TraDataType dataType);
};

struct TraParamRec {
  String Name;
  TraDataType DataType = daUnknown;
  TClass ClassType = nullptr;  // daClass: the class accepted, null for any
  String TypeName;             // daEnum: the enumeration type
  bool IsConst = false;
  bool IsVar = false;
  void* Value = nullptr;  // the storage holding the value; null until set
};

// Member names of a class as scripts see them.
class TraPropList : public TStringList {
  KOVAR_CLASS(TraPropList, TStringList)

  TraPropList() = default;

  void AddProp(const String& name) { Add(name); }
  void AddMethod(const String& name) { Add(name); }
  // Hides an inherited member.
  void RemoveProp(const String& name);
};

class TraParamList : public TStringList {
  KOVAR_CLASS(TraParamList, TStringList)

  TraParamList();

  // Names longer than 255 characters are cut. Returns the new parameter's index.
  int AddParam(const String& name, TraDataType dataType, TClass classType, const String& typeName, bool isConst,
               bool isVar);
  // False for an index outside the list.
  bool GetParamRec(int index, TraParamRec& rec) const;
  // The parameter's record, or null for an index outside the list.
  const TraParamRec* ParamRec(int index) const;
  void SetParamValue(int index, void* address);
  void SetParamValuePtr(int index, void* address) { SetParamValue(index, address); }
  // The class a class-typed entry stands for (a constructor's Class entry).
  void SetParamClass(int index, TClass classType);
  // Copies a value into / out of the parameter's storage by its data type. Nothing happens
  // for an index outside the list or a parameter whose storage is not set.
  void WriteParamValue(int index, const void* value);
  void ReadParamValue(int index, void* value) const;
  void RemoveParam(const String& name);

  String GetParamTypeName(int index) const;
  // "(A, B)": the names, without a trailing Result.
  String GetParamNamesText() const;
  // The declaration text: "(const A, B:String; C:TEnum):Integer;".
  String GetSignatureText() const;

 private:
  TraParamRec* Rec(int index) const;
  bool SameGroup(int a, int b) const;
  bool HasResult() const;
};
