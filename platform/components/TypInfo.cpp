// Type descriptions, the per-class property tables (built on first use) and property access.
#include "platform/components/TypInfo.h"

#include <cfenv>
#include <cmath>
#include <mutex>

#include "platform/components/WideText.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace detail {

// Builds the type descriptions that properties point to, collects a class's published properties,
// methods and fields in one table, and reads and writes values through it. A table starts as a
// copy of the parent's, the class's Publish hook adds to it, and names are then looked up in upper
// case. Access by path first finds the object that holds the last property, then runs the same
// function as access by TPropInfo. The typed functions check the kind, and the setters end in
// SetPropValue, which refuses read-only properties and converts the value. Text access builds on
// the typed functions.
TTypeInfo MakeOrdinalType(TTypeKind kind, const char* name, TOrdType ordType, Int64 minValue,
                          Int64 maxValue) {
  TTypeInfo info;
  info.Kind = kind;
  info.Name = name;
  info.OrdType = ordType;
  info.MinValue = minValue;
  info.MaxValue = maxValue;
  return info;
}

TTypeInfo MakeFloatType(const char* name, TFloatType floatType) {
  TTypeInfo info;
  info.Kind = tkFloat;
  info.Name = name;
  info.FloatType = floatType;
  return info;
}

// Splits the list at commas and trims each name, so an element's ordinal is its position:
// "False,True" gives False 0, True 1 and a MaxValue of 1. The terminating zero closes the last
// name as a comma would, so an empty list still yields one empty name.
TTypeInfo MakeEnumType(const char* name, const char* names) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = name;
  String current;
  for (const char* p = names;; ++p) {
    if (*p == ',' || *p == 0) {
      info.EnumNames.push_back(Trim(current));
      current.clear();
      if (*p == 0) break;
    } else {
      current.push_back(*p);
    }
  }
  info.MinValue = 0;
  info.MaxValue = static_cast<Int64>(info.EnumNames.size()) - 1;
  // The largest ordinal is one less than the count, so 256 names still fit an unsigned byte, while
  // 257 need a word.
  info.OrdType = info.EnumNames.size() <= 256 ? otUByte : otUWord;
  return info;
}

// Reads the element's name at once and keeps the pointer, so elementType must not be null and must
// outlive the result. SetToString and StringToSet reach the element names through CompType.
TTypeInfo MakeSetType(const TTypeInfo* elementType) {
  TTypeInfo info;
  info.Kind = tkSet;
  info.Name = "set of " + elementType->Name;
  info.CompType = elementType;
  return info;
}

TTypeInfo MakeClassType(TClass cls) {
  TTypeInfo info;
  info.Kind = tkClass;
  info.Name = cls->Name;
  info.ClassType = cls;
  return info;
}

// Keeps only the address of the signature, which is enough because type_info objects last until
// the program ends. SetMethodProp compares handlers with it.
TTypeInfo MakeMethodType(const std::type_info& signature) {
  TTypeInfo info;
  info.Kind = tkMethod;
  info.Name = "TMethod";
  info.MethodSignature = &signature;
  return info;
}

void RaiseInvalidPropertyValue() { throw EPropertyError("Invalid property value"); }

// Adds a property, or lets it replace one of the same name, ignoring case. A redeclared property
// takes over the inherited slot, so the list keeps its order and holds the name once; the parent's
// own table is not changed. Moving the unique_ptr into OwnProps does not move the TPropInfo
// itself, so ref and the pointers already stored stay valid.
TPropInfo& TClassTable::AddProp(std::unique_ptr<TPropInfo> prop) {
  TPropInfo& ref = *prop;
  const String key = UpperCase(prop->Name);
  auto found = PropsByName.find(key);
  if (found != PropsByName.end()) {
    for (auto& slot : Props)
      if (slot == found->second) slot = &ref;
  } else {
    Props.push_back(&ref);
  }
  PropsByName[key] = &ref;
  OwnProps.push_back(std::move(prop));
  return ref;
}

// Only collects the method. It cannot be found by name until ClassTableOf indexes the list after
// Publish has returned.
void TClassTable::AddMethod(TPublishedMethod method) {
  OwnMethods.push_back(std::move(method));
}

void TClassTable::AddField(TPublishedField field) {
  OwnFields.push_back(std::move(field));
}

namespace {

// Recursive because ClassTableOf calls itself for the parent class while it holds the lock, and
// because a Publish hook may ask for another table on the same thread.
std::recursive_mutex& TableMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Tables live as long as the program, like the class descriptors they extend.
std::vector<std::unique_ptr<TClassTable>>& TableStore() {
  static std::vector<std::unique_ptr<TClassTable>> store;
  return store;
}

}  // namespace

// Returns the table of a class, which must not be null, and builds it on the first request. The
// first check takes no lock, so later lookups cost one atomic load. If Publish throws, the
// unfinished table is freed and Extension is not set, so the next request starts again.
const TClassTable& ClassTableOf(TClass cls) {
  if (const TClassExtension* ext = cls->Extension.load(std::memory_order_acquire))
    return static_cast<const TClassTable&>(*ext);
  std::lock_guard lock(TableMutex());
  // Another thread may have built the table while this one waited for the lock. Without the second
  // check the class could get two tables, with different pointers for the same property.
  if (const TClassExtension* ext = cls->Extension.load(std::memory_order_acquire))
    return static_cast<const TClassTable&>(*ext);
  auto table = std::make_unique<TClassTable>();
  table->Class = cls;
  if (cls->Parent) {
    // The recursion completes the ancestors first. Copying their lists lets one lookup cover
    // inherited members too, but the copied pointers still lead into the ancestors' tables.
    const TClassTable& parent = ClassTableOf(cls->Parent);
    table->Parent = &parent;
    table->Props = parent.Props;
    table->PropsByName = parent.PropsByName;
    table->MethodsByName = parent.MethodsByName;
    table->Fields = parent.Fields;
    table->FieldsByName = parent.FieldsByName;
  }
  if (cls->Publish) cls->Publish(table.get());
  // Pointers into the own lists are taken once Publish has stopped growing them.
  table->OwnMethods.shrink_to_fit();
  // A method with the name of an inherited one takes its place in the map, so a lookup by name
  // finds the most derived one.
  for (const TPublishedMethod& m : table->OwnMethods) table->MethodsByName[UpperCase(m.Name)] = &m;
  table->OwnFields.shrink_to_fit();
  for (const TPublishedField& f : table->OwnFields) {
    const String key = UpperCase(f.Name);
    auto found = table->FieldsByName.find(key);
    // A redeclared field leaves the list at its old place and is appended at the end, unlike a
    // property, which keeps the inherited position.
    if (found != table->FieldsByName.end()) std::erase(table->Fields, found->second);
    table->Fields.push_back(&f);
    table->FieldsByName[key] = &f;
  }
  const TClassTable* result = table.get();
  // The store takes ownership before the pointer becomes visible to others. If push_back throws,
  // no thread has seen a table that is about to be freed.
  TableStore().push_back(std::move(table));
  // The release store pairs with the acquire loads above: a thread that sees the pointer also sees
  // the finished table.
  cls->Extension.store(result, std::memory_order_release);
  return *result;
}

}  // namespace detail

namespace {

// The copy is never deleted, so descriptions that refer to it stay valid even while static objects
// are destroyed at exit.
const TTypeInfo* MakeStatic(TTypeInfo info) {
  // Only ever called from function-local statics' initialisers.
  return new TTypeInfo(std::move(info));  // NOLINT: lives for the program
}

[[noreturn]] void RaiseUnknownProperty(const String& name) {
  throw EPropertyError("Property " + name + " does not exist");
}

[[noreturn]] void RaiseInvalidPropertyType(const TPropInfo* prop) {
  throw EPropertyError("Invalid property type: " + prop->PropType->Name);
}

// Rounds to the nearest integer; under the default rounding mode halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4. NaN, infinities and values beyond the limits raise first,
// because casting a value that does not fit is undefined.
Int64 RoundToEven(Extended v) {
  if (!std::isfinite(v) || v > 9.2233720368547758e18L || v < -9.2233720368547758e18L)
    throw EConvertError("Invalid floating point value for an integer");
  return static_cast<Int64>(std::nearbyintl(v));
}

// Converts a value to the alternative at the given index: 0 Int64, 1 Extended, 2 String, 3
// WideString, 4 TObject*, 5 TMethod, 6 Variant. The two number forms convert into each other, as
// do the two text forms, and all four can become a Variant. Other pairs raise EPropertyError; in
// particular text is not parsed as a number here, which is the work of SetPropText.
TPropValue Coerce(const TPropValue& value, std::size_t index) {
  if (value.index() == index) return value;
  switch (index) {
    case 0:
      if (auto* f = std::get_if<Extended>(&value)) return RoundToEven(*f);
      break;
    case 1:
      if (auto* i = std::get_if<Int64>(&value)) return static_cast<Extended>(*i);
      break;
    case 2:
      if (auto* w = std::get_if<WideString>(&value)) return detail::WideToAnsi(*w);
      break;
    case 3:
      if (auto* s = std::get_if<String>(&value)) return detail::AnsiToWide(*s);
      break;
    case 6:
      if (auto* i = std::get_if<Int64>(&value)) return Variant(*i);
      if (auto* f = std::get_if<Extended>(&value)) return Variant(*f);
      if (auto* s = std::get_if<String>(&value)) return Variant(*s);
      if (auto* w = std::get_if<WideString>(&value)) return Variant(*w);
      break;
    default:
      break;
  }
  detail::RaiseInvalidPropertyValue();
}

// Resolves a path or raises, also for a nil instance. On return instance refers to the object that
// holds the last property of the path, so the caller must use it, and not the object it started
// from, with the returned property.
const TPropInfo* RequireProp(TObject*& instance, const String& path) {
  if (!instance) throw EPropertyError("Property " + path + " of a nil object");
  const TPropInfo* prop = FindPropPath(instance, path);
  if (!prop) RaiseUnknownProperty(path);
  return prop;
}

bool IsOrdinalKind(TTypeKind kind) {
  return kind == tkInteger || kind == tkChar || kind == tkWChar || kind == tkEnumeration ||
         kind == tkSet || kind == tkInt64;
}

String FloatText(Extended v) { return FloatToCText(v, 15); }

}  // namespace

// A boolean is described as an enumeration, so its text is False or True. The order of the names
// matters: it gives them the ordinals 0 and 1.
const TTypeInfo* TPropTraits<bool>::Info() {
  static const TTypeInfo* info = [] {
    TTypeInfo t = detail::MakeEnumType("Boolean", "False,True");
    return MakeStatic(std::move(t));
  }();
  return info;
}

const TTypeInfo* TPropTraits<Currency>::Info() {
  static const TTypeInfo* info = MakeStatic(detail::MakeFloatType("Currency", ftCurr));
  return info;
}

const TTypeInfo* TPropTraits<String>::Info() {
  static const TTypeInfo* info = MakeStatic(detail::MakeOrdinalType(tkLString, "String", otSLong, 0, 0));
  return info;
}

const TTypeInfo* TPropTraits<WideString>::Info() {
  static const TTypeInfo* info = MakeStatic(detail::MakeOrdinalType(tkWString, "WideString", otSLong, 0, 0));
  return info;
}

const TTypeInfo* TPropTraits<Variant>::Info() {
  static const TTypeInfo* info = MakeStatic(detail::MakeOrdinalType(tkVariant, "Variant", otSLong, 0, 0));
  return info;
}

const TTypeInfo* TypeInfoDateTime() {
  static const TTypeInfo* info = MakeStatic(detail::MakeFloatType("TDateTime", ftDouble));
  return info;
}

const TTypeInfo* TypeInfoComp() {
  static const TTypeInfo* info = MakeStatic(detail::MakeFloatType("Comp", ftComp));
  return info;
}

// The two callbacks let an integer be written and read as an identifier. Either may be null;
// GetPropText and SetPropText then use digits.
TTypeInfo MakeIntegerType(const char* name, TIdentToInt identToInt, TIntToIdent intToIdent) {
  TTypeInfo info = detail::MakeOrdinalType(tkInteger, name, otSLong, INT32_MIN, INT32_MAX);
  info.IdentToInt = identToInt;
  info.IntToIdent = intToIdent;
  return info;
}

// --- Class-level queries -----------------------------------------------------------------

const std::vector<const TPropInfo*>& GetPropList(TClass cls) { return detail::ClassTableOf(cls).Props; }

const TPropInfo* GetPropInfo(TClass cls, const String& name) {
  const auto& table = detail::ClassTableOf(cls);
  auto found = table.PropsByName.find(UpperCase(name));
  return found == table.PropsByName.end() ? nullptr : found->second;
}

const TPropInfo* GetPropInfo(const TObject* instance, const String& name) {
  return instance ? GetPropInfo(instance->ClassType(), name) : nullptr;
}

// Walks a dotted path. For Font.Size, Font is looked up on the start object's class, its getter
// gives the next object, and Size is looked up on that object's actual class. Only on success is
// instance moved to the object holding the last property, whose getter is not called. An unknown
// name, a step through a property that is not an object, or a nil object on the way gives null and
// leaves instance unchanged.
const TPropInfo* FindPropPath(TObject*& instance, const String& path) {
  std::size_t start = 0;
  TObject* current = instance;
  while (current) {
    const std::size_t dot = path.find('.', start);
    const String part = path.substr(start, dot == String::npos ? String::npos : dot - start);
    const TPropInfo* prop = GetPropInfo(current->ClassType(), part);
    if (!prop) return nullptr;
    if (dot == String::npos) {
      instance = current;
      return prop;
    }
    if (prop->Kind() != tkClass) return nullptr;
    current = std::get<TObject*>(prop->Get(current));
    start = dot + 1;
  }
  return nullptr;
}

// FindPropPath may move the pointer it is given, so it gets a local copy. The answer depends on
// the live objects: a nil object in the middle of the path gives false.
bool IsPublishedProp(const TObject* instance, const String& path) {
  TObject* target = const_cast<TObject*>(instance);
  return target && FindPropPath(target, path) != nullptr;
}

// Without an object there is nothing to walk through, so the whole text is looked up as one
// property name.
bool IsPublishedProp(TClass cls, const String& name) { return GetPropInfo(cls, name) != nullptr; }

TTypeKind PropType(const TObject* instance, const String& path) {
  TObject* target = const_cast<TObject*>(instance);
  return RequireProp(target, path)->Kind();
}

const TPublishedMethod* FindPublishedMethod(TClass cls, const String& name) {
  const auto& table = detail::ClassTableOf(cls);
  auto found = table.MethodsByName.find(UpperCase(name));
  return found == table.MethodsByName.end() ? nullptr : found->second;
}

// Gives an unassigned method for a nil instance or an unknown name. Name is taken from the table,
// so it has the declared spelling whatever case the caller used.
TMethod MethodByName(TObject* instance, const String& name) {
  TMethod method;
  if (!instance) return method;
  if (const TPublishedMethod* m = FindPublishedMethod(instance->ClassType(), name)) {
    method.Data = instance;
    method.Code = m->Code;
    method.Name = m->Name;
  }
  return method;
}

// Looks a name up by code, from the class up through its ancestors. It searches the own lists and
// not the name map, so an inherited method whose name was redeclared is still found. The result is
// empty when no published method has this code.
String PublishedMethodName(TClass cls, const TMethodCode& code) {
  for (const detail::TClassTable* t = &detail::ClassTableOf(cls); t; t = t->Parent)
    for (const TPublishedMethod& m : t->OwnMethods)
      if (m.Code == code) return m.Name;
  return String();
}

const TPublishedField* FindPublishedField(TClass cls, const String& name) {
  const auto& table = detail::ClassTableOf(cls);
  auto found = table.FieldsByName.find(UpperCase(name));
  return found == table.FieldsByName.end() ? nullptr : found->second;
}

const std::vector<const TPublishedField*>& GetFieldList(TClass cls) { return detail::ClassTableOf(cls).Fields; }

// --- Values by property ------------------------------------------------------------------

TPropValue GetPropValue(TObject* instance, const TPropInfo* prop) { return prop->Get(instance); }

// The value is converted before the property's setter runs, so one of an unsuitable form raises
// without touching the object.
void SetPropValue(TObject* instance, const TPropInfo* prop, const TPropValue& value) {
  if (prop->ReadOnly()) throw EPropertyError("Property is read-only");
  prop->Set(instance, Coerce(value, prop->ValueIndex));
}

// An enumeration gives its ordinal, and a set gives a mask with element n at bit n, the form that
// SetToString reads.
Int64 GetOrdProp(TObject* instance, const TPropInfo* prop) {
  if (!IsOrdinalKind(prop->Kind())) RaiseInvalidPropertyType(prop);
  return std::get<Int64>(Coerce(prop->Get(instance), 0));
}

void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value) {
  if (!IsOrdinalKind(prop->Kind())) RaiseInvalidPropertyType(prop);
  SetPropValue(instance, prop, value);
}

Extended GetFloatProp(TObject* instance, const TPropInfo* prop) {
  if (prop->Kind() != tkFloat) RaiseInvalidPropertyType(prop);
  return std::get<Extended>(Coerce(prop->Get(instance), 1));
}

// A property of this kind may be held as Int64, as Comp can be. Coerce then rounds, so 2.5 is
// stored as 2, and GetFloatProp turns the integer back into an Extended.
void SetFloatProp(TObject* instance, const TPropInfo* prop, Extended value) {
  if (prop->Kind() != tkFloat) RaiseInvalidPropertyType(prop);
  SetPropValue(instance, prop, value);
}

// Accepts both narrow and wide string properties; Coerce converts wide text to String here, and
// GetWideStrProp converts the other way.
String GetStrProp(TObject* instance, const TPropInfo* prop) {
  if (prop->Kind() != tkLString && prop->Kind() != tkString && prop->Kind() != tkWString)
    RaiseInvalidPropertyType(prop);
  return std::get<String>(Coerce(prop->Get(instance), 2));
}

void SetStrProp(TObject* instance, const TPropInfo* prop, const String& value) {
  if (prop->Kind() != tkLString && prop->Kind() != tkString && prop->Kind() != tkWString)
    RaiseInvalidPropertyType(prop);
  SetPropValue(instance, prop, value);
}

WideString GetWideStrProp(TObject* instance, const TPropInfo* prop) {
  if (prop->Kind() != tkLString && prop->Kind() != tkString && prop->Kind() != tkWString)
    RaiseInvalidPropertyType(prop);
  return std::get<WideString>(Coerce(prop->Get(instance), 3));
}

void SetWideStrProp(TObject* instance, const TPropInfo* prop, const WideString& value) {
  if (prop->Kind() != tkLString && prop->Kind() != tkString && prop->Kind() != tkWString)
    RaiseInvalidPropertyType(prop);
  SetPropValue(instance, prop, value);
}

TObject* GetObjectProp(TObject* instance, const TPropInfo* prop) {
  if (prop->Kind() != tkClass) RaiseInvalidPropertyType(prop);
  return std::get<TObject*>(prop->Get(instance));
}

void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value) {
  if (prop->Kind() != tkClass) RaiseInvalidPropertyType(prop);
  // Coerce sees only that the value is an object pointer, so the class has to be checked here. Nil
  // passes this check, which lets a reference be cleared.
  if (value && prop->PropType->ClassType && !value->InheritsFrom(prop->PropType->ClassType))
    detail::RaiseInvalidPropertyValue();
  SetPropValue(instance, prop, value);
}

TMethod GetMethodProp(TObject* instance, const TPropInfo* prop) {
  if (prop->Kind() != tkMethod) RaiseInvalidPropertyType(prop);
  return std::get<TMethod>(prop->Get(instance));
}

void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value) {
  if (prop->Kind() != tkMethod) RaiseInvalidPropertyType(prop);
  // The handler must have exactly the signature of the event, since code called through another
  // signature would be undefined behaviour. An unassigned method skips the test, so an event can
  // be cleared.
  if (value.Assigned() && (!value.Code.Signature || *value.Code.Signature != *prop->PropType->MethodSignature))
    detail::RaiseInvalidPropertyValue();
  SetPropValue(instance, prop, value);
}

Variant GetVariantProp(TObject* instance, const TPropInfo* prop) {
  if (prop->Kind() != tkVariant) RaiseInvalidPropertyType(prop);
  return std::get<Variant>(prop->Get(instance));
}

void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value) {
  if (prop->Kind() != tkVariant) RaiseInvalidPropertyType(prop);
  SetPropValue(instance, prop, value);
}

// Compares two values without converting between forms: Int64 1 and Extended 1 differ. Variants
// must have the same type and are then compared by their text; Empty and Null have none, so equal
// types are enough for them.
bool SamePropValue(const TPropValue& a, const TPropValue& b) {
  if (a.index() != b.index()) return false;
  if (a.index() != 6) return a == b;
  const Variant& x = std::get<Variant>(a);
  const Variant& y = std::get<Variant>(b);
  if (x.VarType() != y.VarType()) return false;
  if (x.IsEmpty() || x.IsNull()) return true;
  try {
    return x.AsString() == y.AsString();
  } catch (const Exception&) {
    // A variant that cannot be turned into text counts as different, so the comparison does not
    // raise for it.
    return false;
  }
}

// Gives the value as text, mostly in a form that SetPropText reads back. Objects are the
// exception: they give their class name or nil, and SetPropText raises for them.
String GetPropText(TObject* instance, const TPropInfo* prop) {
  const TTypeInfo* type = prop->PropType;
  switch (type->Kind) {
    case tkEnumeration: return GetEnumName(type, GetOrdProp(instance, prop));
    case tkSet: return SetToString(type, GetOrdProp(instance, prop), true);
    case tkChar: return String(1, static_cast<char>(GetOrdProp(instance, prop)));
    case tkInteger:
    case tkWChar:
    case tkInt64: {
      const Int64 v = GetOrdProp(instance, prop);
      String ident;
      // An identifier comes before digits, but only when the type has one for this very value.
      if (type->IntToIdent && type->IntToIdent(v, ident)) return ident;
      return IntToStr(v);
    }
    case tkFloat: return FloatText(GetFloatProp(instance, prop));
    case tkString:
    case tkLString:
    case tkWString: return GetStrProp(instance, prop);
    case tkClass: {
      TObject* o = GetObjectProp(instance, prop);
      return o ? o->ClassName() : String("nil");
    }
    case tkMethod: {
      const TMethod m = GetMethodProp(instance, prop);
      if (!m.Assigned()) return String();
      if (!m.Name.empty()) return m.Name;
      // A handler that carries no name is searched by its code in the class of its object. Without
      // an object there is no class to search, so the text is empty.
      return m.Data ? PublishedMethodName(m.Data->ClassType(), m.Code) : String();
    }
    case tkVariant: {
      const Variant v = GetVariantProp(instance, prop);
      return v.IsEmpty() || v.IsNull() ? String() : v.AsString();
    }
    default: RaiseInvalidPropertyType(prop);
  }
}

// Parses the text by the property's kind and stores it through the typed setters, so their checks
// apply here too. Text that cannot be parsed raises before anything is stored.
void SetPropText(TObject* instance, const TPropInfo* prop, const String& text) {
  const TTypeInfo* type = prop->PropType;
  switch (type->Kind) {
    case tkEnumeration: {
      const Int64 v = GetEnumValue(type, Trim(text));
      if (v < 0) throw EPropertyError("Invalid property element: " + text);
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkSet: SetOrdProp(instance, prop, StringToSet(type, text)); return;
    case tkChar:
      if (text.size() != 1) detail::RaiseInvalidPropertyValue();
      // The cast keeps characters above 127 positive where char is signed: byte 0xE9 becomes 233
      // and not -23.
      SetOrdProp(instance, prop, static_cast<unsigned char>(text[0]));
      return;
    case tkInteger:
    case tkWChar:
    case tkInt64: {
      Int64 v = 0;
      // Identifiers are tried first; text the callback does not know may still be a plain number.
      if (type->IdentToInt && type->IdentToInt(Trim(text), v)) {
        SetOrdProp(instance, prop, v);
        return;
      }
      if (!TryStrToInt64(Trim(text), v)) throw EConvertError("'" + text + "' is not a valid integer value");
      SetOrdProp(instance, prop, v);
      return;
    }
    case tkFloat: {
      Extended v = 0;
      if (!CTextToFloat(Trim(text), v)) throw EConvertError("'" + text + "' is not a valid floating point value");
      SetFloatProp(instance, prop, v);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString: SetStrProp(instance, prop, text); return;
    case tkVariant: SetVariantProp(instance, prop, Variant(text)); return;
    case tkMethod: {
      TObject* owner = instance;
      if (text.empty()) {
        SetMethodProp(instance, prop, TMethod());
        return;
      }
      // The name is looked up among the published methods of the object that holds the property,
      // so that object also becomes the handler's Data.
      TMethod m = MethodByName(owner, text);
      if (!m.Assigned()) throw EMethodNotFound("Method " + text + " not found");
      SetMethodProp(instance, prop, m);
      return;
    }
    default: RaiseInvalidPropertyType(prop);
  }
}

// Tells whether a property holds its default value. A declared default decides alone, and is first
// converted to the form the getter returned, so a default of Int64 5 matches a held Extended 5.
// Without one, zero floats, empty text, nil, unassigned events and Empty variants count as
// default.
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop) {
  const TPropValue v = prop->Get(instance);
  if (prop->Default) return SamePropValue(Coerce(*prop->Default, v.index()), v);
  switch (v.index()) {
    // An ordinal without a declared default is not taken as default even when it is 0, so a False
    // without one gives false here.
    case 0: return !IsOrdinalKind(prop->Kind()) && std::get<Int64>(v) == 0;  // Comp held as Int64
    case 1: return std::get<Extended>(v) == 0;
    // WrittenWhenEmpty marks strings for which empty text is a value of its own and not the
    // default.
    case 2: return std::get<String>(v).empty() && !prop->WrittenWhenEmpty;
    case 3: return std::get<WideString>(v).empty();
    case 4: return std::get<TObject*>(v) == nullptr;
    case 5: return !std::get<TMethod>(v).Assigned();
    case 6: return std::get<Variant>(v).IsEmpty();
  }
  return false;
}

// --- Values by name or path --------------------------------------------------------------

#define KOVAR_BY_PATH_GET(Result, Name)                          \
  Result Name(TObject* instance, const String& path) {           \
    const TPropInfo* prop = RequireProp(instance, path);         \
    return Name(instance, prop);                                 \
  }
// In both macros RequireProp moves the by-value parameter instance to the object that holds the
// last property, and the inner call picks the TPropInfo overload. Setting Font.Size on a form thus
// sets Size on its Font object, while the caller's pointer stays as it was.
#define KOVAR_BY_PATH_SET(Arg, Name)                                  \
  void Name(TObject* instance, const String& path, Arg value) {       \
    const TPropInfo* prop = RequireProp(instance, path);              \
    Name(instance, prop, value);                                      \
  }

KOVAR_BY_PATH_GET(TPropValue, GetPropValue)
KOVAR_BY_PATH_SET(const TPropValue&, SetPropValue)
KOVAR_BY_PATH_GET(Int64, GetOrdProp)
KOVAR_BY_PATH_SET(Int64, SetOrdProp)
KOVAR_BY_PATH_GET(Extended, GetFloatProp)
KOVAR_BY_PATH_SET(Extended, SetFloatProp)
KOVAR_BY_PATH_GET(String, GetStrProp)
KOVAR_BY_PATH_SET(const String&, SetStrProp)
KOVAR_BY_PATH_GET(WideString, GetWideStrProp)
KOVAR_BY_PATH_SET(const WideString&, SetWideStrProp)
KOVAR_BY_PATH_GET(TObject*, GetObjectProp)
KOVAR_BY_PATH_SET(TObject*, SetObjectProp)
KOVAR_BY_PATH_GET(TMethod, GetMethodProp)
KOVAR_BY_PATH_SET(const TMethod&, SetMethodProp)
KOVAR_BY_PATH_GET(Variant, GetVariantProp)
KOVAR_BY_PATH_SET(const Variant&, SetVariantProp)
KOVAR_BY_PATH_GET(String, GetPropText)
KOVAR_BY_PATH_SET(const String&, SetPropText)

#undef KOVAR_BY_PATH_GET
#undef KOVAR_BY_PATH_SET

Int64 GetInt64Prop(TObject* instance, const String& path) { return GetOrdProp(instance, path); }
void SetInt64Prop(TObject* instance, const String& path, Int64 value) { SetOrdProp(instance, path, value); }

// An ordinal property that is not an enumeration gives its digits; other kinds raise in
// GetOrdProp.
String GetEnumProp(TObject* instance, const String& path) {
  const TPropInfo* prop = RequireProp(instance, path);
  return GetEnumName(prop->PropType, GetOrdProp(instance, prop));
}

void SetEnumProp(TObject* instance, const String& path, const String& value) {
  const TPropInfo* prop = RequireProp(instance, path);
  // SetPropText would parse text for other kinds as well, so the kind has to be checked first.
  if (prop->Kind() != tkEnumeration) RaiseInvalidPropertyType(prop);
  SetPropText(instance, prop, value);
}

String GetSetProp(TObject* instance, const String& path, bool brackets) {
  const TPropInfo* prop = RequireProp(instance, path);
  if (prop->Kind() != tkSet) RaiseInvalidPropertyType(prop);
  return SetToString(prop->PropType, GetOrdProp(instance, prop), brackets);
}

void SetSetProp(TObject* instance, const String& path, const String& value) {
  const TPropInfo* prop = RequireProp(instance, path);
  if (prop->Kind() != tkSet) RaiseInvalidPropertyType(prop);
  SetOrdProp(instance, prop, StringToSet(prop->PropType, value));
}

// --- Enumerations and sets ---------------------------------------------------------------

String GetEnumName(const TTypeInfo* type, Int64 value) {
  if (type->Kind == tkEnumeration) {
    // A value outside the names gives an empty string, which SetToString takes as the sign to
    // write the number instead.
    if (value >= 0 && value < static_cast<Int64>(type->EnumNames.size()))
      return type->EnumNames[static_cast<std::size_t>(value)];
    return String();
  }
  return IntToStr(value);
}

// Finds the ordinal of a name, ignoring case. For a type that is not an enumeration the name is
// read as a number. Callers take a negative result as failure.
Int64 GetEnumValue(const TTypeInfo* type, const String& name) {
  if (type->Kind == tkEnumeration) {
    for (std::size_t i = 0; i < type->EnumNames.size(); ++i)
      if (SameText(type->EnumNames[i], name)) return static_cast<Int64>(i);
    return -1;
  }
  Int64 v = 0;
  return TryStrToInt64(name, v) ? v : -1;
}

// Lists the elements in order of their ordinals, with commas and no spaces. With the names A, B
// and C, mask 5 has bits 0 and 2 and gives [A,C]; mask 9 gives [A,3], as ordinal 3 has no name.
// The type may be the set or its element type.
String SetToString(const TTypeInfo* type, Int64 value, bool brackets) {
  const TTypeInfo* element = type->Kind == tkSet ? type->CompType : type;
  String result;
  for (int i = 0; i < 64; ++i) {
    if (!(static_cast<std::uint64_t>(value) & (std::uint64_t{1} << i))) continue;
    if (!result.empty()) result += ',';
    const String name = GetEnumName(element, i);
    result += name.empty() ? IntToStr(i) : name;
  }
  return brackets ? "[" + result + "]" : result;
}

// Reads what SetToString writes. Either bracket may be missing, spaces around names are dropped,
// and a repeated name sets the same bit again. With the names A, B and C, "[A, C]" gives 1 + 4 =
// 5; empty text and [] give 0.
Int64 StringToSet(const TTypeInfo* type, const String& text) {
  const TTypeInfo* element = type->Kind == tkSet ? type->CompType : type;
  String body = Trim(text);
  if (!body.empty() && body.front() == '[') body.erase(0, 1);
  if (!body.empty() && body.back() == ']') body.pop_back();
  std::uint64_t bits = 0;
  std::size_t start = 0;
  while (start <= body.size()) {
    const std::size_t comma = body.find(',', start);
    const String name = Trim(body.substr(start, comma == String::npos ? String::npos : comma - start));
    if (!name.empty()) {
      const Int64 v = GetEnumValue(element, name);
      // Besides unknown names this stops ordinals from 64 up, for which the mask has no bit and
      // the shift below would be undefined.
      if (v < 0 || v >= 64) throw EPropertyError("Invalid property element: " + name);
      bits |= std::uint64_t{1} << v;
    } else if (comma != String::npos) {
      // An empty name is refused only before a comma: "A,,C" raises, while empty text and a
      // trailing comma as in "A," pass.
      throw EPropertyError("Invalid property element: ");
    }
    if (comma == String::npos) break;
    start = comma + 1;
  }
  return static_cast<Int64>(bits);
}
