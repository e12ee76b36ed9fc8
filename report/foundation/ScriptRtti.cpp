// The base descriptions (from published type information) and the description registry.
#include "report/foundation/ScriptRtti.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"
#include "report/foundation/ReportFoundationRegistrations.h"

namespace {

// Maps published type information to the script data types. Kinds without a script form give
// daUnknown, which GetPropValue and SetPropValue then refuse. Boolean arrives here as an
// enumeration and is told apart later, in GetPropRec.
TraDataType DataTypeOf(const TTypeInfo* type) {
  switch (type->Kind) {
    case tkInteger: return daInteger;
    case tkChar: return daChar;
    case tkEnumeration: return daEnum;
    case tkFloat:
      switch (type->FloatType) {
        case ftSingle: return daSingle;
        case ftDouble: return daDouble;
        case ftCurr: return daCurrency;
        // Float types not named above are treated as daExtended, so GetPropValue writes a full
        // Extended for them and the caller's buffer must be that wide.
        default: return daExtended;
      }
    case tkString:
    case tkLString:
    case tkWString: return daString;
    case tkClass: return daClass;
    case tkVariant: return daVariant;
    default: return daUnknown;
  }
}

// Lists the published properties whose kind passes the filter.
template <class Filter>
void ListPublished(TClass aClass, TraPropList* list, Filter filter) {
  if (!aClass || !list) return;
  for (const TPropInfo* prop : ::GetPropList(aClass))
    if (filter(prop->Kind())) list->AddProp(prop->Name);
}

// A parameter's object value, or null when the list, the index or its storage is missing.
TObject* ObjectParam(const TraParamList* params, int index) {
  // Starts as null so that a missing parameter, or one that is not daClass, gives null instead of
  // an unset pointer.
  TObject* object = nullptr;
  if (params && params->ParamRec(index) && params->ParamRec(index)->DataType == daClass)
    params->ReadParamValue(index, &object);
  return object;
}

// Tells whether a parameter has a variable behind it to write to. The constructors test this
// before creating anything, because a result that cannot be stored would be lost.
bool HasStorage(const TraParamList* params, int index) {
  return params && params->ParamRec(index) && params->ParamRec(index)->Value;
}

}  // namespace

// ---- TraRTTI ---------------------------------------------------------------------------

void TraRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  // Keeps methods out of the property list, since GetEventList reports them, along with the
  // structured kinds that DataTypeOf has no script type for.
  ListPublished(aClass, list, [](TTypeKind kind) {
    return kind != tkMethod && kind != tkSet && kind != tkArray && kind != tkRecord && kind != tkInterface &&
           kind != tkUnknown;
  });
}

void TraRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  ListPublished(aClass, list, [](TTypeKind kind) { return kind == tkMethod; });
}

// Builds the record from published type information alone. Descendants answer for their own extra
// members first and pass other names up the inherited chain, which ends here with False for an
// unknown name.
bool TraRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!aClass) return false;
  const TPropInfo* prop = GetPropInfo(aClass, name);
  if (!prop) return false;
  PropToRec(prop->Name, DataTypeOf(prop->PropType), prop->ReadOnly(), rec);
  // Must follow PropToRec, which resets every field of the record, including this one and
  // ClassType.
  rec.IsPublished = true;
  if (rec.DataType == daClass) rec.ClassType = prop->PropType->ClassType;
  if (rec.DataType == daEnum) {
    rec.EnumTypeName = prop->PropType->Name;
    // Type information lists Boolean as an enumeration. The record is changed to daBoolean so that
    // GetPropText gives True or False, while EnumTypeName keeps the type's name.
    if (SameText(rec.EnumTypeName, "Boolean")) rec.DataType = daBoolean;
  }
  return true;
}

// End of the inherited chain for calls: the base description knows no methods, so a name that no
// descendant handled gives False.
bool TraRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  (void)object;
  (void)name;
  (void)params;
  (void)get;
  return false;
}

// Null means that no parameter list is known for the name, which differs from an empty list, the
// answer for a member that takes no parameters.
std::unique_ptr<TraParamList> TraRTTI::GetParams(const String& name) const {
  (void)name;
  return nullptr;
}

// Reads a published property into the caller's untyped buffer. The record's data type decides how
// many bytes are written, so the buffer must have the form of that type; a mismatch cannot be
// detected here.
bool TraRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  if (!object || !value) return false;
  TraPropRec rec;
  // The qualified call bypasses overrides on purpose: a descendant may describe members that have
  // no published property, and for those the lookup below would give null.
  if (!TraRTTI::GetPropRec(object->ClassType(), name, rec)) return false;
  const TPropInfo* prop = GetPropInfo(object->ClassType(), name);
  switch (rec.DataType) {
    case daInteger: *static_cast<Integer*>(value) = static_cast<Integer>(GetOrdProp(object, prop)); return true;
    // One-byte forms write one byte: the caller's variable may be no wider.
    case daChar:
    case daBoolean:
    case daEnum: *static_cast<Byte*>(value) = static_cast<Byte>(GetOrdProp(object, prop)); return true;
    case daSingle: *static_cast<Single*>(value) = static_cast<Single>(GetFloatProp(object, prop)); return true;
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime: *static_cast<Double*>(value) = static_cast<Double>(GetFloatProp(object, prop)); return true;
    case daExtended: *static_cast<Extended*>(value) = GetFloatProp(object, prop); return true;
    case daCurrency:
      *static_cast<Int64*>(value) = static_cast<Int64>(std::nearbyint(GetFloatProp(object, prop) * 10000));
      return true;
    case daString: *static_cast<String*>(value) = GetStrProp(object, prop); return true;
    case daVariant: *static_cast<Variant*>(value) = GetVariantProp(object, prop); return true;
    case daClass: *static_cast<TObject**>(value) = GetObjectProp(object, prop); return true;
    default: return false;
  }
}

// Mirror of GetPropValue with the same buffer forms. It also refuses read-only properties, and the
// qualified GetPropRec again limits it to published ones.
bool TraRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  if (!object || !value) return false;
  TraPropRec rec;
  if (!TraRTTI::GetPropRec(object->ClassType(), name, rec) || rec.ReadOnly) return false;
  const TPropInfo* prop = GetPropInfo(object->ClassType(), name);
  switch (rec.DataType) {
    case daInteger: SetOrdProp(object, prop, *static_cast<const Integer*>(value)); return true;
    case daChar:
    case daBoolean:
    case daEnum: SetOrdProp(object, prop, *static_cast<const Byte*>(value)); return true;
    case daSingle: SetFloatProp(object, prop, *static_cast<const Single*>(value)); return true;
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime: SetFloatProp(object, prop, *static_cast<const Double*>(value)); return true;
    case daExtended: SetFloatProp(object, prop, *static_cast<const Extended*>(value)); return true;
    // Undoes the scaling of GetPropValue: 123400 becomes 12.34. The cast comes before the
    // division, as an integer division would drop the decimals.
    case daCurrency: SetFloatProp(object, prop, static_cast<Extended>(*static_cast<const Int64*>(value)) / 10000); return true;
    case daString: SetStrProp(object, prop, *static_cast<const String*>(value)); return true;
    case daVariant: SetVariantProp(object, prop, *static_cast<const Variant*>(value)); return true;
    case daClass: {
      TObject* target = *static_cast<TObject* const*>(value);
      // An object of another class is refused rather than stored where it does not belong.
      if (target && rec.ClassType && !target->InheritsFrom(rec.ClassType)) return false;
      SetObjectProp(object, prop, target);
      return true;
    }
    default: return false;
  }
}

// Gives a property's value as display text. It calls GetPropRec and GetPropValue virtually, unlike
// the two methods above, so members that only a descendant describes work too. The text is cleared
// first, so each failure leaves it empty.
void TraRTTI::GetPropText(TObject* object, const String& name, String& text) const {
  text.clear();
  if (!object) return;
  TraPropRec rec;
  if (!GetPropRec(object->ClassType(), name, rec)) return;
  TraValueBuffer buffer;
  // The buffer hands out the member that fits the data type, and the switch below must read that
  // same member back.
  void* value = buffer.For(rec.DataType);
  if (!value || !GetPropValue(object, name, value)) return;
  switch (rec.DataType) {
    case daInteger: text = IntToStr(buffer.Int); break;
    case daChar: text = IntToStr(static_cast<Integer>(buffer.Ordinal)); break;
    case daSingle: text = FloatToStrF(buffer.Sgl, ffGeneral, 8, 0); break;
    case daDouble: text = FloatToStrF(buffer.Dbl, ffGeneral, 15, 0); break;
    case daExtended: text = FloatToStrF(buffer.Ext, ffGeneral, 18, 0); break;
    // The buffer holds ten-thousandths, so 123400 is divided back to 12.34 before it is formatted
    // with two decimals.
    case daCurrency: text = FloatToStrF(static_cast<Extended>(buffer.Curr) / 10000, ffCurrency, 15, 2); break;
    case daString: text = buffer.Str; break;
    case daDateTime: text = DateTimeToStr(buffer.Dbl); break;
    case daDate: text = DateToStr(buffer.Dbl); break;
    case daTime: text = TimeToStr(buffer.Dbl); break;
    case daBoolean: text = buffer.Ordinal ? "True" : "False"; break;
    case daVariant: text = VarToStr(buffer.Var); break;
    case daEnum:
      // The value's name comes from the published type information. An enumeration property that
      // only a descendant describes has none, and its text stays empty.
      if (const TPropInfo* prop = GetPropInfo(object->ClassType(), name))
        text = GetEnumName(prop->PropType, buffer.Ordinal);
      break;
    default: break;
  }
}

// Resets every field, so a record can be reused without keeping an old parameter list, class or
// event id. The other builders therefore call it first and set their own fields afterwards. Names
// are cut to 255 characters.
void TraRTTI::PropToRec(const String& name, TraDataType dataType, bool readOnly, TraPropRec& rec) {
  rec.Name = name.substr(0, 255);
  rec.DataType = dataType;
  rec.ReadOnly = readOnly;
  rec.EnumTypeName.clear();
  rec.IsPublished = false;
  rec.IsConstructor = false;
  rec.IsArray = false;
  rec.EventID = -1;
  rec.Params.reset();
  rec.ClassType = nullptr;
}

void TraRTTI::ClassPropToRec(const String& name, TClass aClass, bool readOnly, TraPropRec& rec) {
  PropToRec(name, daClass, readOnly, rec);
  rec.ClassType = aClass;
}

void TraRTTI::EnumPropToRec(const String& name, const String& enumTypeName, bool readOnly, TraPropRec& rec) {
  PropToRec(name, daEnum, readOnly, rec);
  rec.EnumTypeName = enumTypeName.substr(0, 255);
}

// Describes a method as a read-only member. GetParams is virtual, so the list comes from the most
// derived description. Passing False for withParams saves building a list for a member that has
// none.
void TraRTTI::MethodToRec(const String& name, bool withParams, TraPropRec& rec) const {
  PropToRec(name, daMethod, true, rec);
  if (!withParams) return;
  rec.Params = GetParams(name);
  if (!rec.Params || rec.Params->Count() == 0) return;
  // By convention a function's result is the last parameter, named Result. Only a class-typed one
  // sets ClassType: ClassName returns a string, so its record keeps null there.
  const TraParamRec* last = rec.Params->ParamRec(rec.Params->Count() - 1);
  if (SameText(last->Name, "Result") && last->DataType == daClass) rec.ClassType = last->ClassType;
}

void TraRTTI::FunctionToRec(const String& name, TraPropRec& rec) const {
  MethodToRec(name, true, rec);
  rec.IsArray = true;
}

// Describes a constructor by appending two entries to its own parameters: the class to create,
// then the result. With no parameters these land at 0 and 1; with one, such as a component's
// owner, at 1 and 2. The CallMethod overrides rely on these positions.
void TraRTTI::ClassFunctionToRec(const String& name, TClass aClass, TraPropRec& rec) const {
  MethodToRec(name, true, rec);
  rec.ClassType = aClass;
  // A description without a list for this constructor still needs one to hold the two entries
  // added below.
  if (!rec.Params) rec.Params = std::make_unique<TraParamList>();
  rec.Params->AddParam("Class", daClass, aClass, String(), false, false);
  rec.Params->AddParam("Result", daClass, nullptr, String(), false, false);
  rec.IsConstructor = true;
}

void TraRTTI::EventToRec(const String& name, Integer eventId, bool withParams, TraPropRec& rec) const {
  MethodToRec(name, withParams, rec);
  // Set after MethodToRec, whose reset puts -1 here.
  rec.EventID = eventId;
}

void TraRTTI::RegisterRTTI(TraRTTIClass rtti) { TraRTTIClassRegistry::RegisterRTTI(rtti); }
void TraRTTI::UnRegisterRTTI(TraRTTIClass rtti) { TraRTTIClassRegistry::UnRegisterRTTI(rtti); }

// ---- TraTObjectRTTI --------------------------------------------------------------------

void TraTObjectRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  list->AddMethod("ClassName");
  list->AddMethod("Create");
  list->AddMethod("Free");
}

// Names are matched without regard to case, but the record gets the spelling given here. These
// names are tested before the published properties, so they win over a property of the same name.
bool TraTObjectRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "ClassName")) MethodToRec("ClassName", true, rec);
  else if (SameText(name, "Create")) ClassFunctionToRec("Create", RefClass(), rec);
  else if (SameText(name, "Free")) MethodToRec("Free", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTObjectRTTI::GetParams(const String& name) const {
  // An empty list, not null: the constructor is known and takes nothing. ClassFunctionToRec adds
  // the class and the result to it.
  if (SameText(name, "Create")) return std::make_unique<TraParamList>();
  if (SameText(name, "ClassName")) {
    auto params = std::make_unique<TraParamList>();
    params->AddParam("Result", daString, nullptr, String(), false, false);
    return params;
  }
  return inherited::GetParams(name);
}

// Runs the members described above. Create ignores the object, and False means that nothing was
// called.
bool TraTObjectRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  if (SameText(name, "Create")) {
    // The class to create is read from the parameter's ClassType, not from its stored value. Entry
    // 0 is the class and entry 1 the result, because this constructor has no parameters of its
    // own.
    const TraParamRec* classParam = params ? params->ParamRec(0) : nullptr;
    // Without a place for the result the new object would have no owner at all.
    if (!classParam || !classParam->ClassType || !classParam->ClassType->CanCreate() || !HasStorage(params, 1))
      return false;
    TObject* instance = classParam->ClassType->NewInstance(nullptr);
    params->WriteParamValue(1, &instance);
    return true;
  }
  if (SameText(name, "Free")) {
    // The caller's pointer is invalid after this. A null object is accepted, since deleting null
    // does nothing.
    delete object;
    return true;
  }
  if (SameText(name, "ClassName")) {
    if (!object || !params) return false;
    // WriteParamValue takes the address of a value, so the name needs a variable of its own.
    const String className = object->ClassName();
    params->WriteParamValue(0, &className);
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

// ---- TraTPersistentRTTI ----------------------------------------------------------------

void TraTPersistentRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (list) list->AddMethod("Assign");
}

bool TraTPersistentRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "Assign")) return inherited::GetPropRec(aClass, name, rec);
  MethodToRec("Assign", true, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTPersistentRTTI::GetParams(const String& name) const {
  if (!SameText(name, "Assign")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Source", daClass, TPersistent::StaticClass(), String(), false, false);
  return params;
}

bool TraTPersistentRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  if (!SameText(name, "Assign")) return inherited::CallMethod(object, name, params, get);
  auto* target = dynamic_cast<TPersistent*>(object);
  if (!target) return false;
  // A missing source, or one that is not a TPersistent, is passed on as null, and the target's own
  // Assign decides what that means.
  target->Assign(dynamic_cast<TPersistent*>(ObjectParam(params, 0)));
  return true;
}

// ---- TraTComponentRTTI -----------------------------------------------------------------

void TraTComponentRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (list) list->AddProp("Owner");
}

// Create is described again here because a component's constructor takes an owner. GetParams and
// CallMethod below must be changed together with it, as they share the parameter order.
bool TraTComponentRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Create")) ClassFunctionToRec("Create", RefClass(), rec);
  else if (SameText(name, "Owner")) ClassPropToRec("Owner", TComponent::StaticClass(), false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTComponentRTTI::GetParams(const String& name) const {
  if (!SameText(name, "Create")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Owner", daClass, TComponent::StaticClass(), String(), false, false);
  return params;
}

// The owner occupies entry 0, so the class moves to 1 and the result to 2, one further than for a
// plain TObject.
bool TraTComponentRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  if (!SameText(name, "Create")) return inherited::CallMethod(object, name, params, get);
  const TraParamRec* classParam = params ? params->ParamRec(1) : nullptr;
  if (!classParam || !classParam->ClassType || !classParam->ClassType->InheritsFrom(TComponent::StaticClass()) ||
      !classParam->ClassType->CanCreate() || !HasStorage(params, 2))
    return false;
  // Without a usable owner this is null, and the component is created with no owner to free it.
  auto* owner = dynamic_cast<TComponent*>(ObjectParam(params, 0));
  TObject* instance = classParam->ClassType->NewInstance(owner);
  params->WriteParamValue(2, &instance);
  return true;
}

// Owner and Tag are read straight from the component, ahead of the published path. Anything else,
// including a null buffer or an object that is not a component, goes to the inherited method.
bool TraTComponentRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* component = dynamic_cast<TComponent*>(object);
  if (component && value) {
    if (SameText(name, "Owner")) {
      *static_cast<TObject**>(value) = component->Owner();
      return true;
    }
    if (SameText(name, "Tag")) {
      *static_cast<Integer*>(value) = component->Tag();
      return true;
    }
  }
  return inherited::GetPropValue(object, name, value);
}

bool TraTComponentRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* component = dynamic_cast<TComponent*>(object);
  if (component && value && SameText(name, "Tag")) {
    component->SetTag(*static_cast<const Integer*>(value));
    return true;
  }
  // Tested outside the component check, so the name is refused for every object and never reaches
  // the published path.
  if (SameText(name, "Owner")) return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- registry --------------------------------------------------------------------------

namespace {

// The descriptions every registry starts with; their classes are registered by the library's start-up.
std::array<TraRTTIClass, 2> BaseRtti() {
  return {raRTTIClassOf<TraTObjectRTTI>(), raRTTIClassOf<TraTComponentRTTI>()};
}

// One listed description. The pointer is not owned: instances from raRTTIClassOf are static, and
// any other must outlive its entry.
struct RegistryEntry {
  String Key;  // the described class's name
  TraRTTIClass Rtti;
};

// Holds the entries behind one lock. The mutex is not recursive, so these methods must not call
// one another while holding it.
class RegistryData {
 public:
  static RegistryData& Instance() {
    // Created on first use and never deleted, so it can still be used while other static objects
    // are being destroyed.
    static RegistryData* data = [] {
      auto* created = new RegistryData;
      // No lock is needed here, because other threads wait until this initialisation has finished.
      for (TraRTTIClass rtti : BaseRtti()) created->entries_.push_back({rtti->RefClass()->ClassName(), rtti});
      return created;
    }();
    return *data;
  }

  // The first description listed for a class stays. False for a duplicate tells RegisterRTTI not
  // to register the description class again.
  bool Add(TraRTTIClass rtti) {
    std::lock_guard guard(lock_);
    const String key = rtti->RefClass()->ClassName();
    for (const RegistryEntry& e : entries_)
      if (SameText(e.Key, key)) return false;
    entries_.push_back({key, rtti});
    return true;
  }

  bool Remove(TraRTTIClass rtti) {
    std::lock_guard guard(lock_);
    const String key = rtti->RefClass()->ClassName();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (SameText(it->Key, key) && it->Rtti == rtti) {
        entries_.erase(it);
        return true;
      }
    return false;
  }

  TClass Described(const String& className) {
    std::lock_guard guard(lock_);
    for (const RegistryEntry& e : entries_)
      if (SameText(e.Key, className)) return e.Rtti->RefClass();
    return nullptr;
  }

  // An exact name match wins; otherwise the closest description of an ancestor is chosen. The
  // class must not be null.
  TraRTTIClass Find(TClass aClass) {
    std::lock_guard guard(lock_);
    const String name = aClass->ClassName();
    for (const RegistryEntry& e : entries_)
      if (SameText(e.Key, name)) return e.Rtti;
    TraRTTIClass candidate = nullptr;
    for (const RegistryEntry& e : entries_) {
      if (!aClass->InheritsFrom(e.Rtti->RefClass())) continue;
      // Closeness is judged by inheritance between the descriptions, not the described classes, so
      // both must descend in the same order. For a TComponent descendant with only the base
      // entries, TraTObjectRTTI is taken first and then replaced by TraTComponentRTTI, which
      // inherits from it.
      if (!candidate || e.Rtti->DescriptionClass()->InheritsFrom(candidate->DescriptionClass())) candidate = e.Rtti;
    }
    return candidate;
  }

 private:
  std::mutex lock_;
  std::vector<RegistryEntry> entries_;
};

}  // namespace

// Registers only the class names of the base descriptions. Their registry entries are made
// separately, when RegistryData is first used, and stay listed after UnregisterBaseScriptRtti.
void RegisterBaseScriptRtti() {
  for (TraRTTIClass rtti : BaseRtti()) RegisterClass(rtti->DescriptionClass());
}

void UnregisterBaseScriptRtti() {
  for (TraRTTIClass rtti : BaseRtti()) UnRegisterClass(rtti->DescriptionClass());
}

void TraRTTIClassRegistry::RegisterRTTI(TraRTTIClass rtti) {
  if (!rtti) return;
  // The class registry takes the global name-space lock: never while holding our own.
  if (RegistryData::Instance().Add(rtti)) RegisterClass(rtti->DescriptionClass());
}

void TraRTTIClassRegistry::UnRegisterRTTI(TraRTTIClass rtti) {
  if (!rtti) return;
  // Only a description that was really listed is unregistered. The registry's own lock is already
  // released when Remove returns.
  if (RegistryData::Instance().Remove(rtti)) UnRegisterClass(rtti->DescriptionClass());
}

TClass TraRTTIClassRegistry::GetClass(const String& className) {
  // The platform registry is asked first, before our own lock is taken, so the two locks are not
  // held together.
  if (TClass registered = ::GetClass(className)) return registered;
  return RegistryData::Instance().Described(className);
}

TraRTTIClass TraRTTIClassRegistry::GetRTTIClass(TClass aClass) {
  if (!aClass) return nullptr;
  return RegistryData::Instance().Find(aClass);
}
