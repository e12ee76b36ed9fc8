// Published-property reflection: type descriptions (kinds, enumeration names, set element
// types, float kinds, classes, event signatures), each class's published properties in
// declaration order (ancestors first) and its published methods, and access to all of them
// by name or dotted path ("Font.Style"). Streams, scripts and the designer read classes
// only through this.
//
// A root (form, data module) also publishes the fields that hold its components: the reader
// stores each component it reads into its owner's field of the component's name, and the owner
// clears the field when the component leaves it.
//
// A class publishes with one static member beside its KOVAR_CLASS line:
//   static void Publish(TPublisher<TLabel>& p) {
//     p.Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
//     p.Property("AutoSize", &TLabel::FAutoSize).Default(true);
//     p.Property("OnClick", &TLabel::FOnClick);
//     p.Method("LabelClick", &TLabel::LabelClick);
//   }
//   static void Publish(TPublisher<TFormSH>& p) { p.Field("Button4", &TFormSH::Button4); }
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/components/Events.h"
#include "platform/components/Sets.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Variant.h"

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};
enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

// Converts between an integer type's values and identifiers (clBlack, DEFAULT_CHARSET).
using TIdentToInt = bool (*)(const String& ident, Int64& value);
using TIntToIdent = bool (*)(Int64 value, String& ident);

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  TOrdType OrdType = otSLong;
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
  std::vector<String> EnumNames;       // enumerations, lowest value first
  const TTypeInfo* CompType = nullptr;  // sets: the element type
  TFloatType FloatType = ftExtended;
  TClass ClassType = nullptr;            // classes
  const std::type_info* MethodSignature = nullptr;  // events
  TIdentToInt IdentToInt = nullptr;      // integers written as identifiers
  TIntToIdent IntToIdent = nullptr;
};

// The value of a property in its kind's common form: ordinal kinds (integer, char,
// enumeration, set, Int64) as Int64, floats as Extended, 8-bit and wide strings, objects,
// methods, variants.
using TPropValue = std::variant<Int64, Extended, String, WideString, TObject*, TMethod, Variant>;

// Describes a C++ type as a property type. Specialise it for new property types.
template <class T, class Enable = void>
struct TPropTraits;

template <class T>
const TTypeInfo* TypeInfo() {
  return TPropTraits<std::remove_cvref_t<T>>::Info();
}

namespace detail {
TTypeInfo MakeOrdinalType(TTypeKind kind, const char* name, TOrdType ordType, Int64 minValue,
                          Int64 maxValue);
TTypeInfo MakeFloatType(const char* name, TFloatType floatType);
TTypeInfo MakeEnumType(const char* name, const char* commaSeparatedNames);
TTypeInfo MakeSetType(const TTypeInfo* elementType);
TTypeInfo MakeClassType(TClass cls);
TTypeInfo MakeMethodType(const std::type_info& signature);
[[noreturn]] void RaiseInvalidPropertyValue();
}  // namespace detail

// Declares an enumeration's names for reflection, at namespace scope beside the enum:
//   enum TAlignment { taLeftJustify, taRightJustify, taCenter };
//   KOVAR_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);
// Values run from 0 in the order given, as in the class library's enumerated types.
#define KOVAR_ENUM(Type, ...)                                                         \
  [[maybe_unused]] inline const TTypeInfo* KovarEnumTypeInfo(Type*) {                 \
    static const TTypeInfo info = ::detail::MakeEnumType(#Type, #__VA_ARGS__);        \
    return &info;                                                                     \
  }
// Declares the enumeration and its names in one line.
#define KOVAR_ENUM_TYPE(Type, ...) \
  enum Type { __VA_ARGS__ };       \
  KOVAR_ENUM(Type, __VA_ARGS__)

template <>
struct TPropTraits<bool> {
  static const TTypeInfo* Info();
  static TPropValue ToValue(bool v) { return Int64(v ? 1 : 0); }
  static bool FromValue(const TPropValue& v) { return std::get<Int64>(v) != 0; }
};

template <class T>
struct TPropTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static const TTypeInfo* Info() {
    static const TTypeInfo info = Make();
    return &info;
  }
  static TPropValue ToValue(T v) { return Int64(v); }
  static T FromValue(const TPropValue& v) { return static_cast<T>(std::get<Int64>(v)); }

 private:
  static TTypeInfo Make() {
    if constexpr (std::is_same_v<T, char>) return detail::MakeOrdinalType(tkChar, "Char", otUByte, 0, 255);
    else if constexpr (std::is_same_v<T, char16_t>) return detail::MakeOrdinalType(tkWChar, "WideChar", otUWord, 0, 65535);
    else if constexpr (sizeof(T) == 8) return detail::MakeOrdinalType(tkInt64, std::is_signed_v<T> ? "Int64" : "UInt64", otSLong, INT64_MIN, INT64_MAX);
    else if constexpr (std::is_same_v<T, Byte>) return detail::MakeOrdinalType(tkInteger, "Byte", otUByte, 0, 255);
    else if constexpr (std::is_same_v<T, ShortInt>) return detail::MakeOrdinalType(tkInteger, "ShortInt", otSByte, -128, 127);
    else if constexpr (std::is_same_v<T, Word>) return detail::MakeOrdinalType(tkInteger, "Word", otUWord, 0, 65535);
    else if constexpr (std::is_same_v<T, SmallInt>) return detail::MakeOrdinalType(tkInteger, "SmallInt", otSWord, -32768, 32767);
    else if constexpr (std::is_unsigned_v<T>) return detail::MakeOrdinalType(tkInteger, "Cardinal", otULong, 0, 4294967295LL);
    else return detail::MakeOrdinalType(tkInteger, "Integer", otSLong, INT32_MIN, INT32_MAX);
  }
};

template <class T>
struct TPropTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static const TTypeInfo* Info() {
    static const TTypeInfo info = std::is_same_v<T, float>    ? detail::MakeFloatType("Single", ftSingle)
                                  : std::is_same_v<T, double> ? detail::MakeFloatType("Double", ftDouble)
                                                              : detail::MakeFloatType("Extended", ftExtended);
    return &info;
  }
  static TPropValue ToValue(T v) { return Extended(v); }
  static T FromValue(const TPropValue& v) { return static_cast<T>(std::get<Extended>(v)); }
};

template <>
struct TPropTraits<Currency> {
  static const TTypeInfo* Info();
  static TPropValue ToValue(Currency v) { return v.ToExtended(); }
  static Currency FromValue(const TPropValue& v) { return Currency(std::get<Extended>(v)); }
};

template <class E>
struct TPropTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const TTypeInfo* Info() { return KovarEnumTypeInfo(static_cast<E*>(nullptr)); }
  static TPropValue ToValue(E v) { return Int64(v); }
  static E FromValue(const TPropValue& v) { return static_cast<E>(std::get<Int64>(v)); }
};

template <class E>
struct TPropTraits<TSet<E>> {
  static const TTypeInfo* Info() {
    static const TTypeInfo info = detail::MakeSetType(TypeInfo<E>());
    return &info;
  }
  static TPropValue ToValue(TSet<E> v) { return static_cast<Int64>(v.Bits()); }
  static TSet<E> FromValue(const TPropValue& v) {
    return TSet<E>::FromBits(static_cast<std::uint64_t>(std::get<Int64>(v)));
  }
};

template <>
struct TPropTraits<String> {
  static const TTypeInfo* Info();
  static TPropValue ToValue(const String& v) { return v; }
  static String FromValue(const TPropValue& v) { return std::get<String>(v); }
};

template <>
struct TPropTraits<WideString> {
  static const TTypeInfo* Info();
  static TPropValue ToValue(const WideString& v) { return v; }
  static WideString FromValue(const TPropValue& v) { return std::get<WideString>(v); }
};

template <>
struct TPropTraits<Variant> {
  static const TTypeInfo* Info();
  static TPropValue ToValue(const Variant& v) { return v; }
  static Variant FromValue(const TPropValue& v) { return std::get<Variant>(v); }
};

template <class T>
struct TPropTraits<T*, std::enable_if_t<std::is_base_of_v<TObject, T>>> {
  static const TTypeInfo* Info() {
    static const TTypeInfo info = detail::MakeClassType(T::StaticClass());
    return &info;
  }
  static TPropValue ToValue(T* v) { return static_cast<TObject*>(v); }
  static T* FromValue(const TPropValue& v) {
    TObject* object = std::get<TObject*>(v);
    if (!object) return nullptr;
    T* result = dynamic_cast<T*>(object);
    if (!result) detail::RaiseInvalidPropertyValue();
    return result;
  }
};

template <class Sig>
struct TPropTraits<TMethodRef<Sig>> {
  static const TTypeInfo* Info() {
    static const TTypeInfo info = detail::MakeMethodType(typeid(Sig));
    return &info;
  }
  static TPropValue ToValue(const TMethodRef<Sig>& v) { return v.AsMethod(); }
  static TMethodRef<Sig> FromValue(const TPropValue& v) {
    const TMethod& m = std::get<TMethod>(v);
    if (m.Assigned() && !TMethodRef<Sig>::Accepts(m.Code)) detail::RaiseInvalidPropertyValue();
    return TMethodRef<Sig>::FromMethod(m);
  }
};

// The predefined type descriptions the traits above do not reach.
const TTypeInfo* TypeInfoDateTime();  // a Double named TDateTime; streams write it as a date
const TTypeInfo* TypeInfoComp();      // the 64-bit integer float kind, held in an Int64
// An integer type whose values may be written as identifiers (TColor, TFontCharset).
TTypeInfo MakeIntegerType(const char* name, TIdentToInt identToInt, TIntToIdent intToIdent);

struct TPropInfo {
  String Name;
  const TTypeInfo* PropType = nullptr;
  std::function<TPropValue(TObject*)> Get;
  std::function<void(TObject*, const TPropValue&)> Set;  // empty: read-only
  // Ordinal properties are written only when they differ from the declared default;
  // without one they are always written. Other kinds are left out when empty or zero.
  std::optional<TPropValue> Default;
  // A text without a declared default is written even when empty (its initial value is
  // not, so leaving it out would read back as that initial value).
  bool WrittenWhenEmpty = false;
  bool StoredConst = true;
  std::function<bool(TObject*)> StoredFn;
  TClass Owner = nullptr;  // the class that published it
  std::size_t ValueIndex = 0;  // the TPropValue alternative Get returns and Set takes

  TTypeKind Kind() const { return PropType->Kind; }
  bool ReadOnly() const { return !Set; }
  bool IsStored(TObject* instance) const { return StoredFn ? StoredFn(instance) : StoredConst; }
};

struct TPublishedMethod {
  String Name;
  TMethodCode Code;
  TClass Owner = nullptr;
};

// A published field: a pointer member that holds the component of its name.
struct TPublishedField {
  String Name;
  TClass FieldClass = nullptr;  // what the field can hold: this class or a descendant
  std::function<TObject*(TObject* instance)> Get;
  // Value null or of FieldClass (see Accepts); anything else stores null.
  std::function<void(TObject* instance, TObject* value)> Set;
  TClass Owner = nullptr;

  bool Accepts(const TObject* value) const { return !value || value->InheritsFrom(FieldClass); }
};

namespace detail {

// The object model's extension of a class descriptor.
struct TClassTable : TClassExtension {
  TClass Class = nullptr;
  const TClassTable* Parent = nullptr;
  std::vector<std::unique_ptr<TPropInfo>> OwnProps;
  std::vector<TPublishedMethod> OwnMethods;
  std::vector<TPublishedField> OwnFields;
  std::vector<const TPropInfo*> Props;  // ancestors first; a redeclaration keeps its place
  std::unordered_map<String, const TPropInfo*> PropsByName;       // upper-case names
  std::unordered_map<String, const TPublishedMethod*> MethodsByName;  // own and inherited
  std::vector<const TPublishedField*> Fields;                          // own and inherited
  std::unordered_map<String, const TPublishedField*> FieldsByName;     // upper-case names

  TPropInfo& AddProp(std::unique_ptr<TPropInfo> prop);
  void AddMethod(TPublishedMethod method);
  void AddField(TPublishedField field);
};

const TClassTable& ClassTableOf(TClass cls);

template <class T, class M>
constexpr bool IsDataMember = std::is_member_object_pointer_v<M>;

}  // namespace detail

// Fluent modifiers of a property being published.
template <class V>
class TPropBuilder {
 public:
  explicit TPropBuilder(TPropInfo& info) : info_(info) {}
  TPropBuilder& Default(const V& value) {
    info_.Default = TPropTraits<V>::ToValue(value);
    return *this;
  }
  TPropBuilder& NoDefault() {
    info_.Default.reset();
    return *this;
  }
  TPropBuilder& WrittenWhenEmpty() {
    info_.WrittenWhenEmpty = true;
    return *this;
  }
  TPropBuilder& Stored(bool stored) {
    info_.StoredConst = stored;
    info_.StoredFn = nullptr;
    return *this;
  }
  template <class T>
  TPropBuilder& Stored(bool (T::*predicate)() const) {
    info_.StoredFn = [predicate](TObject* o) { return (static_cast<T*>(o)->*predicate)(); };
    return *this;
  }
  // Overrides the deduced type (TColor over Integer, TDateTime over Double).
  TPropBuilder& Type(const TTypeInfo* type) {
    info_.PropType = type;
    return *this;
  }
  TPropBuilder& AsDate() { return Type(TypeInfoDateTime()); }

 private:
  TPropInfo& info_;
};

template <class T>
class TPublisher {
 public:
  explicit TPublisher(void* classTable) : table_(*static_cast<detail::TClassTable*>(classTable)) {}

  // A field published read-write, or a getter alone (read-only).
  template <class G>
  auto Property(const char* name, G getter) {
    using V = ValueOf<G>;
    auto info = MakeInfo<V>(name, getter);
    if constexpr (std::is_member_object_pointer_v<G>) {
      info->Set = [getter](TObject* o, const TPropValue& v) {
        static_cast<T*>(o)->*getter = TPropTraits<V>::FromValue(v);
      };
    }
    return TPropBuilder<V>(table_.AddProp(std::move(info)));
  }

  // A getter (member function, field or callable taking T&) and a setter (member function
  // or callable taking T& and the value).
  template <class G, class S>
  auto Property(const char* name, G getter, S setter) {
    using V = ValueOf<G>;
    auto info = MakeInfo<V>(name, getter);
    info->Set = [setter](TObject* o, const TPropValue& v) {
      T& self = *static_cast<T*>(o);
      if constexpr (std::is_member_object_pointer_v<S>) self.*setter = TPropTraits<V>::FromValue(v);
      else std::invoke(setter, self, TPropTraits<V>::FromValue(v));
    };
    return TPropBuilder<V>(table_.AddProp(std::move(info)));
  }

  // A published method, found by name when a stream binds event handlers.
  template <class R, class... A>
  void Method(const char* name, R (T::*member)(A...)) {
    table_.AddMethod(TPublishedMethod{name, detail::MakeMethodCode(member), T::StaticClass()});
  }

  // A published field, filled by the reader with the owned component of the same name.
  template <class F>
  void Field(const char* name, F* T::*member) {
    static_assert(std::is_base_of_v<TObject, F>, "a published field holds an object");
    TPublishedField field;
    field.Name = name;
    field.FieldClass = F::StaticClass();
    field.Owner = T::StaticClass();
    field.Get = [member](TObject* o) -> TObject* { return static_cast<T*>(o)->*member; };
    field.Set = [member](TObject* o, TObject* value) { static_cast<T*>(o)->*member = dynamic_cast<F*>(value); };
    table_.AddField(std::move(field));
  }

 private:
  template <class G>
  using ValueOf = std::remove_cvref_t<std::invoke_result_t<G, T&>>;

  template <class V, class G>
  std::unique_ptr<TPropInfo> MakeInfo(const char* name, G getter) {
    auto info = std::make_unique<TPropInfo>();
    info->Name = name;
    info->PropType = TPropTraits<V>::Info();
    info->Owner = T::StaticClass();
    info->ValueIndex = TPropTraits<V>::ToValue(V{}).index();
    info->Get = [getter](TObject* o) {
      return TPropTraits<V>::ToValue(std::invoke(getter, *static_cast<T*>(o)));
    };
    return info;
  }

  detail::TClassTable& table_;
};

// --- Class-level queries -----------------------------------------------------------------

// Published properties of a class, ancestors' first, in declaration order.
const std::vector<const TPropInfo*>& GetPropList(TClass cls);
const TPropInfo* GetPropInfo(TClass cls, const String& name);
const TPropInfo* GetPropInfo(const TObject* instance, const String& name);
// Resolves a dotted path ("Font.Style") to the object that holds the last property and
// that property; null when any step is missing.
const TPropInfo* FindPropPath(TObject*& instance, const String& path);
bool IsPublishedProp(const TObject* instance, const String& path);
bool IsPublishedProp(TClass cls, const String& name);
TTypeKind PropType(const TObject* instance, const String& path);

const TPublishedMethod* FindPublishedMethod(TClass cls, const String& name);
// The published method of the object's class by name, bound to the object; unassigned if none.
TMethod MethodByName(TObject* instance, const String& name);
// The name under which the class publishes the method code, or an empty string.
String PublishedMethodName(TClass cls, const TMethodCode& code);

// The class's published field of that name (case-insensitive), own or inherited; null if none.
const TPublishedField* FindPublishedField(TClass cls, const String& name);
// Every published field of the class, ancestors' first.
const std::vector<const TPublishedField*>& GetFieldList(TClass cls);

// --- Values by property ------------------------------------------------------------------

TPropValue GetPropValue(TObject* instance, const TPropInfo* prop);
void SetPropValue(TObject* instance, const TPropInfo* prop, const TPropValue& value);
Int64 GetOrdProp(TObject* instance, const TPropInfo* prop);
void SetOrdProp(TObject* instance, const TPropInfo* prop, Int64 value);
Extended GetFloatProp(TObject* instance, const TPropInfo* prop);
void SetFloatProp(TObject* instance, const TPropInfo* prop, Extended value);
String GetStrProp(TObject* instance, const TPropInfo* prop);
void SetStrProp(TObject* instance, const TPropInfo* prop, const String& value);
WideString GetWideStrProp(TObject* instance, const TPropInfo* prop);
void SetWideStrProp(TObject* instance, const TPropInfo* prop, const WideString& value);
TObject* GetObjectProp(TObject* instance, const TPropInfo* prop);
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value);
TMethod GetMethodProp(TObject* instance, const TPropInfo* prop);
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value);
Variant GetVariantProp(TObject* instance, const TPropInfo* prop);
void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value);
// Whether two property values are the same (variants by type and text, never raising).
bool SamePropValue(const TPropValue& a, const TPropValue& b);
// Any property as text: numbers, enumeration names, "[a,b]" sets, strings as they are,
// object properties as the class name, events as the method name.
String GetPropText(TObject* instance, const TPropInfo* prop);
void SetPropText(TObject* instance, const TPropInfo* prop, const String& text);
bool IsDefaultPropValue(TObject* instance, const TPropInfo* prop);

// --- Values by name or dotted path (EPropertyError when the path names nothing) ----------

TPropValue GetPropValue(TObject* instance, const String& path);
void SetPropValue(TObject* instance, const String& path, const TPropValue& value);
Int64 GetOrdProp(TObject* instance, const String& path);
void SetOrdProp(TObject* instance, const String& path, Int64 value);
String GetEnumProp(TObject* instance, const String& path);
void SetEnumProp(TObject* instance, const String& path, const String& value);
String GetSetProp(TObject* instance, const String& path, bool brackets = false);
void SetSetProp(TObject* instance, const String& path, const String& value);
Extended GetFloatProp(TObject* instance, const String& path);
void SetFloatProp(TObject* instance, const String& path, Extended value);
Int64 GetInt64Prop(TObject* instance, const String& path);
void SetInt64Prop(TObject* instance, const String& path, Int64 value);
String GetStrProp(TObject* instance, const String& path);
void SetStrProp(TObject* instance, const String& path, const String& value);
WideString GetWideStrProp(TObject* instance, const String& path);
void SetWideStrProp(TObject* instance, const String& path, const WideString& value);
TObject* GetObjectProp(TObject* instance, const String& path);
void SetObjectProp(TObject* instance, const String& path, TObject* value);
TMethod GetMethodProp(TObject* instance, const String& path);
void SetMethodProp(TObject* instance, const String& path, const TMethod& value);
Variant GetVariantProp(TObject* instance, const String& path);
void SetVariantProp(TObject* instance, const String& path, const Variant& value);
String GetPropText(TObject* instance, const String& path);
void SetPropText(TObject* instance, const String& path, const String& text);

// --- Enumerations and sets ---------------------------------------------------------------

// The name of an enumeration value; for an integer type, the value as a number.
String GetEnumName(const TTypeInfo* type, Int64 value);
// The value of a name (case-insensitive); -1 when the type has no such name.
Int64 GetEnumValue(const TTypeInfo* type, const String& name);
// "fsBold,fsItalic" (brackets: "[fsBold,fsItalic]"); accepts either a set or its element type.
String SetToString(const TTypeInfo* type, Int64 value, bool brackets = false);
// Parses names separated by commas, with or without brackets and blanks; EPropertyError
// "Invalid property element: %s" for an unknown name.
Int64 StringToSet(const TTypeInfo* type, const String& text);
