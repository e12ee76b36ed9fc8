#include "report/engine/Parameters.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/SysUtils.h"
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
  if (ComponentState().Contains(csReading) || aType == dataType_) {
    dataType_ = aType;
    return;
  }
  Variant converted;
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
  if (aValue.IsEmpty() || aValue.IsNull()) {
    isNull_ = true;
    return;
  }
  isNull_ = false;
  value_ = ConvertForParameter(aValue, dataType_);
  DoOnChange();
}

TStrings* TppParameter::PickList() {
  if (!pickList_) pickList_ = std::make_unique<TStringList>();
  return pickList_.get();
}

void TppParameter::SetPickList(TStrings* aList) { PickList()->Assign(aList); }

void TppParameter::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TppParameter*>(Source);
  if (!source) return inherited::Assign(Source);
  SetName(source->Name());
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

TppParameterList::~TppParameterList() {
  if (spare_) spare_->OnChange = nullptr;
}

void TppParameterList::NewSpare() {
  spare_ = std::make_unique<TppParameter>(nullptr);
  spare_->OnChange = [this](TppParameter* aParameter) { SpareChanged(aParameter); };
}

void TppParameterList::SpareChanged(TppParameter* aParameter) {
  if (aParameter != spare_.get()) return;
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
    parameter->SetDataType(aType);
    parameter->SetValue(aValue);
  } catch (...) {
    delete parameter;
    throw;
  }
  return parameter;
}

TppParameter* TppParameterList::GetItemForName(const String& aName) {
  if (TppParameter* parameter = ItemByName(aName)) return parameter;
  if (!insertMode_)
    throw EParameterError("TppParameterList.GetItemForName: No parameter named, " + aName + ", exists");
  spare_->SetName(aName);
  return spare_.get();
}

Variant TppParameterList::GetValue(const String& aName) { return GetItemForName(aName)->Value(); }

void TppParameterList::Remove(const String& aName) { delete ItemByName(aName); }

void TppParameterList::Clear() { FreeChildren(); }

void TppParameterList::Assign(TPersistent* Source) {
  if (!Source) return Clear();
  auto* source = dynamic_cast<TppParameterList*>(Source);
  if (!source) return inherited::Assign(Source);
  Clear();
  for (int i = 0; i < source->Count(); ++i) {
    auto parameter = std::make_unique<TppParameter>(Owner());
    parameter->Assign(source->ItemsByIndex(i));
    parameter->SetParent(this);
    parameter.release();
  }
}

void RegisterParameterClasses() {
  for (TClass cls : {TppParameter::StaticClass(), TppParameterList::StaticClass()})
    if (!GetClass(cls->ClassName())) RegisterClass(cls);
}
