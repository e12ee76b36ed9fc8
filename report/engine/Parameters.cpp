/*
 * Holds typed values that code and scripts look up by name, converted to the variant type of their
 * data type as they are stored. A list keeps its parameters as children and one spare outside
 * them; in insert mode a lookup of a missing name hands out the spare under that name, and the
 * spare's change callback moves it into the list once it gets a value, after which a new spare is
 * made. The script description at the end reaches the same list methods by name, with arguments
 * and results passed by position.
 */
#include "report/engine/Parameters.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Strings.h"
#include "report/foundation/ReportErrors.h"

// --- data types ------------------------------------------------------------------------------

bool TppParameterDataTypeInfo::IsSupported(TppDataType aType) {
  switch (aType) {
    case dtBoolean: case dtDateTime: case dtInteger: case dtSingle: case dtDouble: case dtCurrency: case dtString:
    case dtLargeInt: return true;
    default: return false;
  }
}

TVarType TppParameterDataTypeInfo::DataTypeToVarType(TppDataType aType) {
  switch (aType) {
    case dtBoolean: return varBoolean;
    case dtDateTime: return varDate;
    case dtInteger: return varInteger;
    case dtSingle: return varSingle;
    case dtDouble: return varDouble;
    case dtCurrency: return varCurrency;
    case dtString: return varString;
    // Without a variant type of its own no value could be given; a 64-bit integer holds it.
    case dtLargeInt: return varInt64;
    default: return varUnknown;
  }
}

// Not an exact inverse of DataTypeToVarType: varByte gives dtInteger, which maps back to
// varInteger.
TppDataType TppParameterDataTypeInfo::VarTypeToDataType(TVarType aType) {
  switch (aType) {
    case varSmallint: case varInteger: case varByte: return dtInteger;
    case varSingle: return dtSingle;
    case varDouble: return dtDouble;
    case varCurrency: return dtCurrency;
    case varDate: return dtDateTime;
    case varOleStr: case 72: case varString: return dtString;
    case varBoolean: return dtBoolean;
    case varInt64: return dtLargeInt;
    default: return dtNotKnown;
  }
}

namespace {

// Text "12" for dtInteger becomes the integer 12. A value that cannot be converted raises out of
// here, and the callers assign value_ only from the finished result.
Variant ConvertForParameter(const Variant& aValue, TppDataType aType) {
  const TVarType target = TppParameterDataTypeInfo::DataTypeToVarType(aType);
  if (target == varUnknown) return VarAsType(aValue, varUnknown);  // raises the conversion error
  return VarAsType(aValue, target);
}

}  // namespace

// --- TppParameter ----------------------------------------------------------------------------

TppParameter::TppParameter(TComponent* aOwner) : TppRelative(aOwner) {}

TppParameter::~TppParameter() = default;

void TppParameter::SetDataType(TppDataType aType) {
  if (!TppParameterDataTypeInfo::IsSupported(aType))
    throw EParameterError("TppParameter.SetDataType: " + GetEnumName(TypeInfo<TppDataType>(), aType) +
                          " data type is not supported");
  // While streaming in, the type is only recorded; the value comes through its own setter, which
  // converts it to the type in force.
  if (ComponentState().Contains(csReading) || aType == dataType_) {
    dataType_ = aType;
    return;
  }
  // The new value is worked out in a local first, so a failed conversion leaves both the old value
  // and the old type in place.
  Variant converted;
  // Empty text holds no number, so zero stands in for it: a new parameter, which holds "", becomes
  // 0 when set to dtInteger. In the other direction 0 becomes "" and not "0", while 5 becomes "5".
  if (dataType_ == dtString && value_.AsString().empty()) {
    converted = ConvertForParameter(Variant(0), aType);
  } else if (aType == dtString && !value_.IsEmpty() && !value_.IsNull() && dataType_ != dtString &&
             VarCompareValue(value_, Variant(0)) == vrEqual) {
    converted = Variant(String());
  } else {
    converted = ConvertForParameter(value_, aType);
  }
  value_ = converted;
  dataType_ = aType;
}

void TppParameter::SetValue(const Variant& aValue) {
  // The old value_ stays in place behind the flag and DoOnChange is not called, so giving the
  // spare a null does not make it join the list.
  if (aValue.IsEmpty() || aValue.IsNull()) {
    isNull_ = true;
    return;
  }
  isNull_ = false;
  value_ = ConvertForParameter(aValue, dataType_);
  DoOnChange();
}

// Made on first request, so even a call that only looks turns HasPickList true; PickListStored
// tests the count as well, which keeps an empty list out of the stream.
TStrings* TppParameter::PickList() {
  if (!pickList_) pickList_ = std::make_unique<TStringList>();
  return pickList_.get();
}

void TppParameter::SetPickList(TStrings* aList) { PickList()->Assign(aList); }

void TppParameter::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppParameter*>(Source);
  if (!source) return inherited::Assign(Source);
  SetName(source->Name());
  // The type is set directly, as the old value is about to be replaced and needs no conversion. It
  // has to come before SetValue: the other way round, a source integer 5 would be stored as "5" in
  // a new string parameter.
  dataType_ = source->dataType_;
  isNull_ = source->isNull_;
  SetValue(source->value_);
  if (source->pickList_) PickList()->Assign(source->pickList_.get());
  else if (pickList_) pickList_->Clear();
}

void TppParameter::Publish(TPublisher<TppParameter>& p) {
  p.Property("DataType", &TppParameter::DataType, &TppParameter::SetDataType).Default(dtString);
  p.Property("Value", &TppParameter::Value, &TppParameter::SetValue);
  p.Property("PickList", &TppParameter::PickListForStreaming, &TppParameter::SetPickList)
      .Stored(&TppParameter::PickListStored);
}

// --- TppParameterList ------------------------------------------------------------------------

TppParameterList::TppParameterList(TComponent* aOwner) : TppRelative(aOwner) { NewSpare(); }

// The callback holds a pointer to this list, so it is cut before the members and children are torn
// down.
TppParameterList::~TppParameterList() {
  if (spare_) spare_->OnChange = nullptr;
}

// The spare gets no owner and no parent, so Count, ItemByName and Clear do not see it; the
// unique_ptr alone holds it until it joins.
void TppParameterList::NewSpare() {
  spare_ = std::make_unique<TppParameter>(nullptr);
  spare_->OnChange = [this](TppParameter* aParameter) { SpareChanged(aParameter); };
}

void TppParameterList::SpareChanged(TppParameter* aParameter) {
  if (aParameter != spare_.get()) return;
  // Released before SetParent, because from then on the list holds it as a child and the
  // unique_ptr must not free it too. The object stays the same, so a pointer from GetItemForName
  // remains good after it joins.
  TppParameter* adopted = spare_.release();
  adopted->OnChange = nullptr;
  adopted->SetParent(this);
  NewSpare();
}

TppParameter* TppParameterList::ItemsByIndex(int index) const { return static_cast<TppParameter*>(GetChild(index)); }

TppParameter* TppParameterList::ItemByName(const String& aName) const {
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* parameter = dynamic_cast<TppParameter*>(GetChild(i)); parameter && SameText(parameter->Name(), aName))
      return parameter;
  return nullptr;
}

TppParameter* TppParameterList::AddName(const String& aName) {
  if (InList(aName))
    throw EParameterError("TppParameterList.Add: a Parameter named, " + aName + ", already exists.");
  auto parameter = std::make_unique<TppParameter>(nullptr);
  parameter->SetName(aName);
  parameter->SetParent(this);
  return parameter.release();
}

TppParameter* TppParameterList::Add(const String& aName, TppDataType aType, const Variant& aValue) {
  TppParameter* parameter = AddName(aName);
  try {
    // Type before value, so the value is converted straight to its final type. A null value leaves
    // what SetDataType made of the initial empty text: dtInteger with null gives 0 with the null
    // flag set.
    parameter->SetDataType(aType);
    parameter->SetValue(aValue);
  } catch (...) {
    // The parameter already stands in the list, so a refused type or a failed conversion deletes
    // it before the error goes on to the caller.
    delete parameter;
    throw;
  }
  return parameter;
}

TppParameter* TppParameterList::GetItemForName(const String& aName) {
  if (TppParameter* parameter = ItemByName(aName)) return parameter;
  if (!insertMode_)
    throw EParameterError("TppParameterList.GetItemForName: No parameter named, " + aName + ", exists");
  // There is one spare, so a second missing name renames the same object: give it its value before
  // looking up another. Its type is string until changed, so 2024 assigned under a new name is
  // held as "2024".
  spare_->SetName(aName);
  return spare_.get();
}

// In insert mode reading a missing name raises nothing and adds nothing; it gives the spare's
// value, an empty string unless its data type was changed.
Variant TppParameterList::GetValue(const String& aName) { return GetItemForName(aName)->Value(); }

void TppParameterList::Remove(const String& aName) { delete ItemByName(aName); }

void TppParameterList::Clear() { FreeChildren(); }

void TppParameterList::Assign(TPersistent* Source) {
  if (!Source) return Clear();
  auto* source = dynamic_cast<TppParameterList*>(Source);
  if (!source) return inherited::Assign(Source);
  // Clearing first would empty the source as well.
  if (source == this) return;
  Clear();
  for (int i = 0; i < source->Count(); ++i) {
    auto parameter = std::make_unique<TppParameter>(Owner());
    parameter->Assign(source->ItemsByIndex(i));
    parameter->SetParent(this);
    parameter.release();
  }
}

bool ppParameterListsEqual(TppParameterList* aList, TppParameterList* aOther) {
  if (!aList || !aOther) return aList == aOther;
  if (aList->Count() != aOther->Count()) return false;
  // Compared position by position, so lists holding A, B and B, A differ. Pick lists play no part.
  for (int i = 0; i < aList->Count(); ++i) {
    TppParameter* mine = aList->ItemsByIndex(i);
    TppParameter* theirs = aOther->ItemsByIndex(i);
    if (!SameText(mine->Name(), theirs->Name()) || mine->DataType() != theirs->DataType() ||
        mine->IsNull() != theirs->IsNull() || mine->Value().VarType() != theirs->Value().VarType() ||
        mine->Value().AsString() != theirs->Value().AsString())
      return false;
  }
  return true;
}

// ---- script description ---------------------------------------------------------------------

namespace {

const char* const kListFunctions[] = {"Items", "ItemsByIndex", "Values"};
const char* const kListMethods[] = {"EqualTo", "AddName", "Add", "Clear", "InList", "Remove"};

bool HasParam(const TraParamList* params, int index) {
  return params && params->ParamRec(index) && params->ParamRec(index)->Value;
}

String StringParam(const TraParamList* params, int index) {
  String text;
  if (HasParam(params, index)) params->ReadParamValue(index, &text);
  return text;
}

// The value is handed over by address, so T has to fit what GetParams declares at that position:
// TObject* for a class, Byte for a Boolean. Callers name TObject* so the pointer is converted to
// the base class first.
template <class T>
bool WriteResult(TraParamList* params, int index, const T& value) {
  if (!HasParam(params, index)) return false;
  params->WriteParamValue(index, &value);
  return true;
}

}  // namespace

void TraTppParameterListRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : {"Count", "InsertMode"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
  for (const char* name : kListFunctions)
    if (list->IndexOf(name) < 0) list->AddProp(name);
  for (const char* name : kListMethods)
    if (list->IndexOf(name) < 0) list->AddMethod(name);
}

bool TraTppParameterListRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Count")) PropToRec("Count", daInteger, true, rec);
  else if (SameText(name, "InsertMode")) PropToRec("InsertMode", daBoolean, false, rec);
  else if (SameText(name, "Items")) FunctionToRec("Items", rec);
  else if (SameText(name, "ItemsByIndex")) FunctionToRec("ItemsByIndex", rec);
  else if (SameText(name, "Values")) FunctionToRec("Values", rec);
  else if (SameText(name, "Clear")) MethodToRec("Clear", false, rec);
  else {
    // Clear was handled above with false, matching its lack of parameters in GetParams; the other
    // names in kListMethods take true.
    for (const char* method : kListMethods)
      if (SameText(name, method)) {
        MethodToRec(method, true, rec);
        return true;
      }
    return inherited::GetPropRec(aClass, name, rec);
  }
  return true;
}

// The order of the AddParam calls fixes the positions CallMethod reads and writes: Add has Name at
// 0, DataType at 1, Value at 2 and Result at 3. Change both together.
std::unique_ptr<TraParamList> TraTppParameterListRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  const auto nameParam = [&] { params->AddParam("Name", daString, nullptr, String(), false, false); };
  const auto parameterResult = [&] {
    params->AddParam("Result", daClass, TppParameter::StaticClass(), String(), false, false);
  };
  if (SameText(name, "Items") || SameText(name, "AddName")) {
    nameParam();
    parameterResult();
  } else if (SameText(name, "ItemsByIndex")) {
    params->AddParam("Index", daInteger, nullptr, String(), false, false);
    parameterResult();
  } else if (SameText(name, "Values")) {
    nameParam();
    params->AddParam("Result", daVariant, nullptr, String(), false, false);
  } else if (SameText(name, "Assign")) {
    params->AddParam("Source", daClass, TppParameterList::StaticClass(), String(), false, false);
  } else if (SameText(name, "EqualTo")) {
    params->AddParam("Source", daClass, TppParameterList::StaticClass(), String(), false, false);
    params->AddParam("Result", daBoolean, nullptr, String(), false, false);
  } else if (SameText(name, "Add")) {
    nameParam();
    params->AddParam("DataType", daEnum, nullptr, "TppDataType", false, false);
    params->AddParam("Value", daVariant, nullptr, String(), false, false);
    parameterResult();
  } else if (SameText(name, "InList")) {
    nameParam();
    params->AddParam("Result", daBoolean, nullptr, String(), false, false);
  } else if (SameText(name, "Remove")) {
    nameParam();
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppParameterListRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* list = dynamic_cast<TppParameterList*>(object);
  if (!list) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "Clear")) {
    list->Clear();
    return true;
  }
  if (SameText(name, "Items")) return WriteResult<TObject*>(params, 1, list->GetItemForName(StringParam(params, 0)));
  if (SameText(name, "ItemsByIndex")) {
    Integer index = 0;
    if (HasParam(params, 0)) params->ReadParamValue(0, &index);
    if (index < 0 || index >= list->Count()) return false;
    return WriteResult<TObject*>(params, 1, list->ItemsByIndex(index));
  }
  if (SameText(name, "Values")) {
    // Reading and assigning share position 1: it receives the result when get is true and holds
    // the new value otherwise.
    if (get) return WriteResult(params, 1, list->GetValue(StringParam(params, 0)));
    // An assignment: in insert mode a new name joins the list with the value.
    if (!HasParam(params, 1)) return false;
    Variant value;
    params->ReadParamValue(1, &value);
    list->GetItemForName(StringParam(params, 0))->SetValue(value);
    return true;
  }
  if (SameText(name, "EqualTo")) {
    TObject* source = nullptr;
    if (HasParam(params, 0)) params->ReadParamValue(0, &source);
    return WriteResult<Byte>(params, 1, ppParameterListsEqual(list, dynamic_cast<TppParameterList*>(source)) ? 1 : 0);
  }
  if (SameText(name, "AddName")) return WriteResult<TObject*>(params, 1, list->AddName(StringParam(params, 0)));
  if (SameText(name, "Add")) {
    Byte type = static_cast<Byte>(dtString);
    Variant value;
    if (HasParam(params, 1)) params->ReadParamValue(1, &type);
    if (HasParam(params, 2)) params->ReadParamValue(2, &value);
    // Tested before Add, so a call with no room for the result adds no parameter. A missing type
    // means string, and a missing value sets the null flag.
    if (!HasParam(params, 3)) return false;
    return WriteResult<TObject*>(params, 3, list->Add(StringParam(params, 0), static_cast<TppDataType>(type), value));
  }
  if (SameText(name, "InList")) return WriteResult<Byte>(params, 1, list->InList(StringParam(params, 0)) ? 1 : 0);
  if (SameText(name, "Remove")) {
    list->Remove(StringParam(params, 0));
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

bool TraTppParameterListRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* list = dynamic_cast<TppParameterList*>(object);
  if (!list || !value) return inherited::GetPropValue(object, name, value);
  // The caller's buffer is untyped and must fit the property: an Integer for Count, a Byte of 0 or
  // 1 for InsertMode.
  if (SameText(name, "Count")) *static_cast<Integer*>(value) = list->Count();
  else if (SameText(name, "InsertMode")) *static_cast<Byte*>(value) = list->InsertMode() ? 1 : 0;
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppParameterListRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* list = dynamic_cast<TppParameterList*>(object);
  if (!list || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "InsertMode")) list->SetInsertMode(*static_cast<const Byte*>(value) != 0);
  else if (SameText(name, "Count")) return false;
  else return inherited::SetPropValue(object, name, value);
  return true;
}

void RegisterParameterClasses() {
  // Classes already registered under their name are skipped, so a repeated call does not register
  // them again.
  for (TClass cls : {TppParameter::StaticClass(), TppParameterList::StaticClass()})
    if (!GetClass(cls->ClassName())) RegisterClass(cls);
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppParameterListRTTI>());
}
