/*
 * Carries reads, writes and calls of object members between script values and the registered
 * descriptions. The member's TraPropRec steers each exchange: its DataType picks a slot in a
 * TraValueBuffer, the description fills or reads that slot through an untyped pointer, and
 * StoreBuffer and ConvertForWrite translate between slot and script value. Event parameters use
 * the same two converters, so they follow the same rules as members. Methods and indexed
 * properties go through CallMethod, which lends buffers to the record's parameter list for the
 * length of one call. It pairs arguments with entries by position, so it depends on the order in
 * which CreateMethodCall added them.
 */
#include "report/script/ClassManager.h"

#include <cmath>
#include <vector>

#include "platform/gui/Control.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Threads.h"
#include "report/script/CallValues.h"
#include "report/script/ScriptMadeObjects.h"
#include "report/script/TypedValues.h"

namespace {

// Dates count as floats because they travel as a Double day number, which lets WriteNumber serve
// both.
bool IsFloatOrDate(TraDataType t) {
  switch (t) {
    case daSingle: case daDouble: case daExtended: case daDateTime: case daDate: case daTime: return true;
    default: return false;
  }
}

// Meant for the source side of a conversion. A float headed for an integer member is not caught by
// the number rules in ConvertForWrite and falls through to Assign.
bool IsNumber(TraDataType t) { return t == daInteger || t == daCurrency || IsFloatOrDate(t); }

// The number a numeric script value stands for (a currency by its amount, a date by its
// day number).
Extended NumberOf(TraValue* v) {
  if (auto* x = dynamic_cast<TraIntegerValue*>(v)) return x->Value();
  if (auto* x = dynamic_cast<TraSingleValue*>(v)) return x->Value();
  if (auto* x = dynamic_cast<TraDoubleValue*>(v)) return x->Value();
  if (auto* x = dynamic_cast<TraExtendedValue*>(v)) return x->Value();
  if (auto* x = dynamic_cast<TraCurrencyValue*>(v)) return x->Value().ToExtended();
  if (auto* x = dynamic_cast<TraDateTimeValue*>(v)) return x->Value();
  if (auto* x = dynamic_cast<TraDateValue*>(v)) return x->Value();
  if (auto* x = dynamic_cast<TraTimeValue*>(v)) return x->Value();
  // Callers establish a numeric or date type first, so this 0 does not stand in for a value that
  // is no number.
  return 0;
}

// Any value that can resolve to an object qualifies, whatever its class; a null value or one
// without that ability gives null.
TObject* ObjectOfValue(TraValue* v) {
  auto* resolver = dynamic_cast<TraObjectResolver*>(v);
  return resolver ? resolver->GetObject() : nullptr;
}

// A value's own contents into the buffer slot of its type.
void ReadOwn(TraValue* v, TraDataType type, TraValueBuffer& b) {
  // The static casts rely on type being what raDataTypeOfValue reports for v, or the type v was
  // just created with. Any other type would read the object as a class it is not.
  switch (type) {
    case daInteger: b.Int = static_cast<TraIntegerValue*>(v)->Value(); break;
    case daSingle: b.Sgl = static_cast<TraSingleValue*>(v)->Value(); break;
    case daDouble: b.Dbl = static_cast<TraDoubleValue*>(v)->Value(); break;
    case daExtended: b.Ext = static_cast<TraExtendedValue*>(v)->Value(); break;
    // Currency travels as whole ten-thousandths: 12.34 is held as 123400.
    case daCurrency: b.Curr = static_cast<TraCurrencyValue*>(v)->Value().Units(); break;
    // Going through Byte keeps characters above 127 positive: the character with code 233 stays
    // 233 instead of becoming -23.
    case daChar: b.Ordinal = static_cast<Byte>(static_cast<TraCharValue*>(v)->Value()); break;
    case daString: b.Str = static_cast<TraStringValue*>(v)->Value(); break;
    case daDateTime:
    case daDate:
    case daTime: b.Dbl = NumberOf(v); break;
    case daBoolean: b.Ordinal = static_cast<TraBooleanValue*>(v)->Value() ? 1 : 0; break;
    case daVariant: b.Var = static_cast<TraVariantValue*>(v)->Value(); break;
    case daClass: b.Obj = ObjectOfValue(v); break;
    case daEnum: b.Ordinal = static_cast<TraEnumValue*>(v)->Ord(); break;
    default: break;
  }
}

// A float written into a member: a single keeps the number in its range, currency is scaled.
bool WriteNumber(Extended x, TraDataType to, TraValueBuffer& b) {
  switch (to) {
    case daSingle: b.Sgl = static_cast<Single>(x); return true;
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime: b.Dbl = static_cast<Double>(x); return true;
    case daExtended: b.Ext = x; return true;
    case daCurrency: {
      const Extended scaled = x * 10000;
      // The scaled amount must fit a 64-bit integer, whose limit is about 9.22e18. 12.5 becomes
      // 125000, while 1e15 scales to 1e19 and is refused. The finite test is needed for NaN, which
      // would pass the comparison.
      if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18L) return false;
      b.Curr = Round(scaled);
      return true;
    }
    default: return false;
  }
}

// A value of the member's type holding the buffer (owned by the caller).
TraValue* ValueFromBuffer(TraDataType type, TClass aClass, const String& enumTypeName, const TraValueBuffer& b) {
  // The inverse of ReadOwn. Given a fresh buffer it also makes an empty value of a type, which
  // ConvertForWrite uses as a target to assign to. Null means the type has no value form, and both
  // callers treat that as a failed conversion.
  switch (type) {
    case daInteger: return new TraIntegerValue(b.Int);
    case daSingle: return new TraSingleValue(b.Sgl);
    case daDouble: return new TraDoubleValue(b.Dbl);
    case daExtended: return new TraExtendedValue(b.Ext);
    case daCurrency: return new TraCurrencyValue(Currency::FromUnits(b.Curr));
    case daChar: return new TraCharValue(static_cast<char>(b.Ordinal));
    case daString: return new TraStringValue(b.Str);
    case daDateTime: return new TraDateTimeValue(b.Dbl);
    case daDate: return new TraDateValue(b.Dbl);
    case daTime: return new TraTimeValue(b.Dbl);
    case daBoolean: return new TraBooleanValue(b.Ordinal != 0);
    case daVariant: return new TraVariantValue(b.Var);
    case daEnum: return new TraEnumValue(enumTypeName, b.Ordinal);
    case daClass: {
      auto* value = new TraClassValue(aClass);
      value->SetObject(b.Obj);
      return value;
    }
    default: return nullptr;
  }
}

// Stores a buffer of the member's type into the script value: directly when the types agree,
// else converted as an assignment converts.
bool StoreBuffer(TraValue* target, TraDataType type, TClass aClass, const String& enumTypeName,
                 const TraValueBuffer& b) {
  // A null target also ends here, since raDataTypeOfValue answers daUnknown for it.
  const TraDataType own = raDataTypeOfValue(target);
  if (own == daUnknown) return false;
  if (own == type) {
    // Only these three are set in place, changing just the object, ordinal or truth value, so the
    // target keeps its own class or enum type name. Other matching types still take the Assign
    // route below.
    switch (type) {
      case daClass: static_cast<TraClassValue*>(target)->SetObject(b.Obj); return true;
      case daEnum: static_cast<TraEnumValue*>(target)->SetOrd(b.Ordinal); return true;
      case daBoolean: static_cast<TraBooleanValue*>(target)->SetValue(b.Ordinal != 0); return true;
      default: break;
    }
  }
  // The buffer is wrapped in a temporary value so that Assign applies the script's own conversion
  // rules; the temporary is freed on return, whether or not Assign accepts it.
  std::unique_ptr<TraValue> source{ValueFromBuffer(type, aClass, enumTypeName, b)};
  return source && target->Assign(source.get());
}

// Converts a script value for a member of the given type into the buffer; false (nothing to
// write) when the member does not take it. The listed pairs write as the exchange defines
// them; every other pair converts as an assignment to a variable of the member's type does.
bool ConvertForWrite(TraValue* source, TraDataType to, TClass aClass, const String& enumTypeName,
                     TraValueBuffer& b) {
  const TraDataType from = raDataTypeOfValue(source);
  // Refuses a null source, a value outside the exchange types, and a target type for which the
  // buffer has no slot.
  if (from == daUnknown || !b.For(to)) return false;
  if (from == to) {
    ReadOwn(source, from, b);
    return true;
  }
  // These pairs go by the plain number: integer 3 becomes 3.0 in a double member and day number 3
  // in a date member. For a currency target below, integer 5 becomes 50000 units, and an amount
  // out of range is refused.
  if (IsNumber(from) && IsFloatOrDate(to)) return WriteNumber(NumberOf(source), to, b);
  if (IsNumber(from) && to == daCurrency) return WriteNumber(NumberOf(source), to, b);
  if (IsNumber(from) && to == daVariant) {
    // The variant keeps the kind of number it was given, so an integer does not arrive as a float
    // nor a date as a bare number. Single, double and extended all become Double.
    if (from == daInteger) b.Var = Variant(static_cast<TraIntegerValue*>(source)->Value());
    else if (from == daCurrency) b.Var = Variant(static_cast<TraCurrencyValue*>(source)->Value());
    else if (from == daDateTime || from == daDate || from == daTime) b.Var = Variant::FromDate(NumberOf(source));
    else b.Var = Variant(static_cast<Double>(NumberOf(source)));
    return true;
  }
  if (from == daBoolean && to == daInteger) {
    b.Int = static_cast<TraBooleanValue*>(source)->Value() ? 1 : 0;
    return true;
  }
  if (from == daVariant) {
    const Variant& v = static_cast<TraVariantValue*>(source)->Value();
    switch (to) {
      case daInteger: b.Int = v.AsInteger(); return true;
      case daEnum: b.Ordinal = static_cast<Byte>(v.AsInteger()); return true;
      case daCurrency: b.Curr = v.AsCurrency().Units(); return true;
      case daString: b.Str = VarToStr(v); return true;
      case daChar: {
        const String text = v.AsString();
        // Only the first character counts, so "Yes" gives 'Y'; an empty text gives character 0
        // because there is no first character to take.
        b.Ordinal = text.empty() ? 0 : static_cast<Byte>(text[0]);
        return true;
      }
      case daBoolean: b.Ordinal = v.AsBoolean() ? 1 : 0; return true;
      // A number is no object reference.
      case daClass: return false;
      // Floats and dates share the number path; a target type not named above and not among them
      // is refused.
      default:
        if (IsFloatOrDate(to)) return WriteNumber(v.AsExtended(), to, b);
        return false;
    }
  }
  // The fallback plays out a real assignment: an empty value carrying the member's class or enum
  // name receives the source, then its contents are read into the buffer. If Assign refuses, the
  // buffer is left as it was.
  std::unique_ptr<TraValue> converted{ValueFromBuffer(to, aClass, enumTypeName, TraValueBuffer())};
  if (!converted || !converted->Assign(source)) return false;
  ReadOwn(converted.get(), to, b);
  return true;
}

// Takes off one variable wrapper, because raDataTypeOfValue has no case for a variable and would
// call it daUnknown. Null passes through unchanged.
TraValue* Unwrapped(TraValue* aValue) {
  if (auto* variable = dynamic_cast<TraVariableValue*>(aValue)) return variable->Value();
  return aValue;
}

// Unwrapping comes after evaluation because the result may itself be a variable. A null value
// stays null, and ConvertForWrite then refuses it.
TraValue* Evaluated(TraValue* aValue) { return Unwrapped(aValue ? aValue->Evaluate() : nullptr); }

// "(" and ")" of a parameter text become square brackets (indexed properties).
String Bracketed(String text) {
  // Only the first of each is replaced: "(Index: Integer): String" becomes "[Index: Integer]:
  // String". A text without parentheses is returned as it is.
  if (const auto open = text.find('('); open != String::npos) text[open] = '[';
  if (const auto close = text.find(')'); close != String::npos) text[close] = ']';
  return text;
}

// Constructed objects without an owner belong to the script that made them.
bool HasOwner(TObject* aObject) {
  // An object that is no component counts as having no owner, so CallMethod registers it for the
  // script that constructed it.
  auto* component = dynamic_cast<TComponent*>(aObject);
  return component && component->Owner();
}

// Detaches the parameter list from the buffers on every path.
class StorageScope {
 public:
  explicit StorageScope(TraParamList* params) : params_(params) {}
  // The list belongs to the member record and can outlive the call, while the buffers are locals
  // of CallMethod. Without this, entries would keep pointing at destroyed storage after a return.
  ~StorageScope() {
    if (params_)
      for (int i = 0; i < params_->Count(); ++i) params_->SetParamValue(i, nullptr);
  }
  // A copy going out of scope would clear the entries while the first scope still needs them.
  StorageScope(const StorageScope&) = delete;
  StorageScope& operator=(const StorageScope&) = delete;

 private:
  TraParamList* params_;
};

}  // namespace

TraDataType raDataTypeOfValue(TraValue* aValue) {
  // The first match wins, so a value class derived from another listed one must be tested ahead of
  // its base. ReadOwn and StoreBuffer cast without a check on the strength of this answer.
  if (dynamic_cast<TraStringValue*>(aValue)) return daString;
  if (dynamic_cast<TraIntegerValue*>(aValue)) return daInteger;
  if (dynamic_cast<TraBooleanValue*>(aValue)) return daBoolean;
  if (dynamic_cast<TraCharValue*>(aValue)) return daChar;
  if (dynamic_cast<TraCurrencyValue*>(aValue)) return daCurrency;
  if (dynamic_cast<TraSingleValue*>(aValue)) return daSingle;
  if (dynamic_cast<TraDoubleValue*>(aValue)) return daDouble;
  if (dynamic_cast<TraExtendedValue*>(aValue)) return daExtended;
  if (dynamic_cast<TraDateTimeValue*>(aValue)) return daDateTime;
  if (dynamic_cast<TraDateValue*>(aValue)) return daDate;
  if (dynamic_cast<TraTimeValue*>(aValue)) return daTime;
  if (dynamic_cast<TraClassValue*>(aValue)) return daClass;
  if (dynamic_cast<TraEnumValue*>(aValue)) return daEnum;
  if (dynamic_cast<TraVariantValue*>(aValue)) return daVariant;
  return daUnknown;
}

void TraClassManager::GetPropList(TClass aClass, TraPropList* aList) {
  // Without a registered description the list is left untouched, so callers see whatever they
  // passed in.
  if (TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aClass)) rtti->GetPropList(aClass, aList);
}

void TraClassManager::GetEventList(TClass aClass, TraPropList* aList) {
  if (TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aClass)) rtti->GetEventList(aClass, aList);
}

bool TraClassManager::HasEvent(TClass aClass, const String& aName) {
  TraPropList list;
  // Builds the full event list on each call and scans it; a class without a description leaves the
  // list empty and the answer false.
  GetEventList(aClass, &list);
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(list[i], aName)) return true;
  return false;
}

bool TraClassManager::GetPropRec(TClass aClass, const String& aName, TraPropRec& aRec) {
  if (!aClass) return false;
  static const TraRTTI published;
  if (published.GetPropRec(aClass, aName, aRec) && aRec.DataType != daUnknown) return true;
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aClass);
  if (!rtti) return false;
  // The published lookup may have left a partly filled record behind, so it is blanked before the
  // description fills it.
  TraRTTI::PropToRec(String(), daUnknown, false, aRec);
  return rtti->GetPropRec(aClass, aName, aRec);
}

TraValue* TraClassManager::CreateTypedValue(const TraPropRec& aRec) {
  TraValue* value = CreateValueForDataType(aRec.DataType);
  if (!value) return nullptr;
  if (auto* classValue = dynamic_cast<TraClassValue*>(value)) classValue->SetClass(aRec.ClassType);
  // A value of the enum class created for a type other than daEnum keeps the name it came with.
  if (auto* enumValue = dynamic_cast<TraEnumValue*>(value); enumValue && aRec.DataType == daEnum)
    enumValue->SetTypeName(aRec.EnumTypeName);
  value->SetIsReadOnly(aRec.ReadOnly);
  return value;
}

TraVariableValue* TraClassManager::CreateParamVariable(const TraParamRec& aParam) {
  TraPropRec rec;
  // Building a record lets CreateTypedValue do the work. A parameter that is not var becomes
  // read-only twice: its inner value through this record, and the variable itself below.
  TraRTTI::PropToRec(aParam.Name, aParam.DataType, !aParam.IsVar, rec);
  rec.ClassType = aParam.ClassType;
  rec.EnumTypeName = aParam.TypeName;
  TraValue* value = CreateTypedValue(rec);
  if (!value) return nullptr;
  auto* variable = new TraVariableValue(aParam.Name, value);
  variable->SetIsReadOnly(!aParam.IsVar);
  return variable;
}

TraValue* TraClassManager::CreateMethodCall(const TraPropRec& aRec) {
  if (aRec.DataType != daMethod) return nullptr;
  const TraParamList* params = aRec.Params.get();
  const int count = params ? params->Count() : 0;
  const int resultIndex = params ? params->IndexOf("Result") : -1;
  std::unique_ptr<TraProgramCallValue> call;
  // Constructors and indexed properties can list a Result as well, so they must be tested before
  // the result decides between function and procedure.
  if (aRec.IsConstructor) call = std::make_unique<TraConstructor>(aRec.ClassType);
  else if (aRec.IsArray) call = std::make_unique<TraAccessSpecifier>();
  else if (resultIndex >= 0) call = std::make_unique<TraMethodFunctionCall>();
  else call = std::make_unique<TraMethodCall>();
  call->SetProgramName(aRec.Name);
  int arguments = count;
  if (resultIndex >= 0) {
    TraVariableValue* result = CreateParamVariable(*params->ParamRec(resultIndex));
    if (!result) return nullptr;
    // The call writes its result itself (also an indexed property being assigned).
    result->SetIsReadOnly(false);
    call->SetResultValue(result);
    // Result is the last entry, and a constructor has its class entry just before it; neither is
    // an argument. Three entries therefore mean two arguments for a function but one for a
    // constructor.
    arguments = aRec.IsConstructor ? count - 2 : count - 1;
  }
  for (int i = 0; i < arguments; ++i) {
    // Parameters are added in entry order, which lets CallMethod match argument i with entry i. On
    // failure the unfinished call is freed by its unique_ptr.
    TraVariableValue* param = CreateParamVariable(*params->ParamRec(i));
    if (!param) return nullptr;
    call->AddParameter(param);
  }
  return call.release();
}

bool TraClassManager::CreateMemberValue(TClass aClass, const String& aName, TraValue*& aValue) {
  // Cleared first, so a caller that ignores a false answer finds null and not an old pointer.
  aValue = nullptr;
  TraPropRec rec;
  if (!aClass || !GetPropRec(aClass, aName, rec)) return false;
  if (rec.DataType == daMethod) {
    aValue = CreateMethodCall(rec);
    // The object made is of the class the script named, not of its described ancestor.
    if (auto* constructor = dynamic_cast<TraConstructor*>(aValue)) constructor->SetConstructClass(aClass);
  } else {
    aValue = CreateTypedValue(rec);
  }
  if (!aValue) return false;
  // CreateTypedValue has already set this for plain values; a call value gets it here.
  aValue->SetIsReadOnly(rec.ReadOnly);
  aValue->SetIsPublished(rec.IsPublished);
  return true;
}

bool TraClassManager::GetPropValue(TObject* aObject, const String& aName, TraValue* aValue) {
  auto* constructor = dynamic_cast<TraConstructor*>(aValue);
  // A constructor has no object yet, so its class comes from the call; otherwise the object's
  // actual class decides. With neither, the class is null and GetPropRec answers false.
  const TClass aClass = constructor ? constructor->ConstructClass() : aObject ? aObject->ClassType() : nullptr;
  TraPropRec rec;
  if (!GetPropRec(aClass, aName, rec)) return false;
  if (rec.DataType == daMethod) {
    auto* call = dynamic_cast<TraProgramCallValue*>(aValue);
    return call && CallMethod(rec, aObject, true, call);
  }
  // Checked before the description is asked, so a property is not read when the result has nowhere
  // to go.
  if (!aObject || raDataTypeOfValue(aValue) == daUnknown) return false;
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aObject->ClassType());
  TraValueBuffer buffer;
  // The description writes through an untyped pointer, so the slot has to come from the same
  // record that StoreBuffer uses to interpret it.
  void* slot = buffer.For(rec.DataType);
  if (!rtti || !slot || !rtti->GetPropValue(aObject, aName, slot)) return false;
  return StoreBuffer(aValue, rec.DataType, rec.ClassType, rec.EnumTypeName, buffer);
}

bool TraClassManager::SetPropValue(TObject* aObject, const String& aName, TraValue* aValue) {
  TraPropRec rec;
  if (!aObject || !aValue || !GetPropRec(aObject->ClassType(), aName, rec)) return false;
  if (rec.DataType == daMethod) {
    auto* call = dynamic_cast<TraProgramCallValue*>(aValue);
    // Passing false marks an assignment: CallMethod takes the new value from the call's result
    // variable, not from an argument.
    return call && CallMethod(rec, aObject, false, call);
  }
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aObject->ClassType());
  TraValueBuffer buffer;
  // The expression is evaluated and converted in the local buffer before the description is
  // called, so a refused value leaves the member unchanged.
  if (!rtti || !ConvertForWrite(Evaluated(aValue), rec.DataType, rec.ClassType, rec.EnumTypeName, buffer))
    return false;
  return rtti->SetPropValue(aObject, aName, buffer.For(rec.DataType));
}

bool TraClassManager::CallMethod(const TraPropRec& aRec, TObject* aObject, bool aRead, TraProgramCallValue* aCall) {
  if (!aCall) return false;
  auto* constructor = dynamic_cast<TraConstructor*>(aCall);
  const TClass aClass = constructor ? constructor->ConstructClass() : aObject ? aObject->ClassType() : nullptr;
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aClass);
  // Only a constructor may run without an object.
  if (!rtti || (!constructor && !aObject)) return false;
  // A script frees only what scripts made and did not free yet.
  if (!constructor && SameText(aRec.Name, "Free")) return raFreeScriptObject(aObject);
  // Controls make windows: only on the thread that shows them.
  if (constructor && aClass->InheritsFrom(TControl::StaticClass()) && !IsMainThread()) return false;

  TraParamList* params = aRec.Params.get();
  const int entries = params ? params->Count() : 0;
  // One buffer per entry, sized once: the parameter list holds pointers into this vector, so
  // growing it later would leave them dangling.
  std::vector<TraValueBuffer> buffers(static_cast<std::size_t>(entries));
  // Declared after the buffers and so destroyed before them, which detaches the list while its
  // pointers are still valid.
  StorageScope detach(params);
  auto entry = [&](int i) { return params->ParamRec(i); };
  auto buffer = [&](int i) -> TraValueBuffer& { return buffers[static_cast<std::size_t>(i)]; };

  // The call has no arguments for the class and result entries, so the smaller count keeps the
  // loop to real arguments.
  const int count = std::min(aCall->ParamCount(), entries);
  for (int i = 0; i < count; ++i) {
    // Has to come before GetParam(i) is read, so that the conversion sees the argument of this
    // call.
    aCall->PassArgument(i);
    const TraParamRec* p = entry(i);
    ConvertForWrite(Unwrapped(aCall->GetParam(i)), p->DataType, p->ClassType, p->TypeName, buffer(i));
    params->SetParamValue(i, buffer(i).For(p->DataType));
  }
  // Relies on the result being the last entry, the same layout CreateMethodCall counts on.
  const int resultIndex = aCall->ResultValue() && entries > 0 ? entries - 1 : -1;
  if (resultIndex >= 0) {
    const TraParamRec* p = entry(resultIndex);
    // An indexed property being assigned reads the value from the result entry.
    if (!aRead) ConvertForWrite(Unwrapped(aCall->ResultValue()), p->DataType, p->ClassType, p->TypeName, buffer(resultIndex));
    params->SetParamValue(resultIndex, buffer(resultIndex).For(p->DataType));
  }
  // With entries for owner, class and result, this sets index 1. The description needs it because
  // the class to construct can be a descendant of the one it describes.
  if (constructor && entries >= 2) params->SetParamClass(entries - 2, aClass);

  // A refused call returns before any variable is written back; the scope object still detaches
  // the buffers.
  if (!rtti->CallMethod(aObject, aRec.Name, params, aRead)) return false;

  for (int i = 0; i < count; ++i) {
    const TraParamRec* p = entry(i);
    if (!p->IsVar) continue;
    TraValue* target = Unwrapped(aCall->GetParam(i));
    StoreBuffer(target, p->DataType, p->ClassType, p->TypeName, buffer(i));
    // The variable linked to the parameter follows.
    target->SendNotify(raopValueChange);
  }
  // In an assignment the result entry was input, so nothing is copied back from it.
  if (resultIndex >= 0 && aRead) {
    const TraParamRec* p = entry(resultIndex);
    // An owned component is left out because its owner frees it. Registration comes before the
    // result is stored, so the object is on record even if the variable does not take it.
    if (constructor && buffer(resultIndex).Obj && !HasOwner(buffer(resultIndex).Obj))
      raRegisterScriptObject(buffer(resultIndex).Obj, aCall->GetProgram());
    StoreBuffer(Unwrapped(aCall->ResultValue()), p->DataType, p->ClassType, p->TypeName, buffer(resultIndex));
  }
  return true;
}

bool raLoadParamEntry(const TraParamRec& aEntry, TraValue* aTarget) {
  TraValueBuffer buffer;
  void* slot = buffer.For(aEntry.DataType);
  if (!aEntry.Value || !slot || !aTarget) return false;
  // The copy goes by the entry's own type into a local buffer; converting to the script's type
  // happens only afterwards, in StoreBuffer.
  raCopyValue(aEntry.DataType, aEntry.Value, slot);
  return StoreBuffer(aTarget, aEntry.DataType, aEntry.ClassType, aEntry.TypeName, buffer);
}

bool raStoreParamEntry(TraValue* aSource, const TraParamRec& aEntry) {
  TraValueBuffer buffer;
  // Conversion finishes in the local buffer before the storage is touched, so a refusal leaves the
  // sender's variable as it was.
  if (!aSource || !aEntry.Value || !ConvertForWrite(Evaluated(aSource), aEntry.DataType, aEntry.ClassType, aEntry.TypeName, buffer))
    return false;
  raCopyValue(aEntry.DataType, buffer.For(aEntry.DataType), aEntry.Value);
  return true;
}

String TraClassManager::GetPropDeclaration(TClass aClass, const String& aName) {
  TraPropRec rec;
  if (!GetPropRec(aClass, aName, rec)) return String();
  String text = rec.Name;
  if (!rec.Params) return text;
  // Drops the class entry, which a script does not write: of owner, class and result, index 1
  // goes.
  if (rec.IsConstructor && rec.Params->Count() > 1) rec.Params->Delete(rec.Params->Count() - 2);
  const String names = rec.Params->GetParamNamesText();
  return text + (rec.IsArray ? Bracketed(names) : names);
}

String TraClassManager::GetMethodDeclaration(TClass aClass, const String& aName) {
  TraPropRec rec;
  if (!GetPropRec(aClass, aName, rec)) return String();
  if (rec.IsArray) return rec.Name + (rec.Params ? Bracketed(rec.Params->GetSignatureText()) : String());
  if (rec.IsConstructor) {
    String text = "constructor " + rec.Name;
    if (!rec.Params) return text;
    if (rec.Params->Count() > 1) rec.Params->Delete(rec.Params->Count() - 2);
    // Result goes second because the class entry is found by counting from the end with Result
    // still in place.
    rec.Params->RemoveParam("Result");
    return text + rec.Params->GetSignatureText();
  }
  if (!rec.Params) return "procedure " + rec.Name;
  const int count = rec.Params->Count();
  // A method counts as a function only when its last entry is named exactly "Result", in this
  // letter case; an empty list makes it a procedure.
  const bool function = count > 0 && rec.Params->ParamRec(count - 1)->Name == "Result";
  return (function ? "function " : "procedure ") + rec.Name + rec.Params->GetSignatureText();
}
