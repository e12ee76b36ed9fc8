/*
 * Holds the enumeration types scripts may name and translates between value names and ordinals.
 * One registry for the whole process keeps an ordered list of types and two hash tables derived
 * from it. Registering and unregistering change the list and mark the tables stale; the next
 * lookup by value name or type name rebuilds them under the same lock. Finding the name of an
 * ordinal goes straight to the list and needs no tables.
 */
#include "report/foundation/EnumRegistry.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/runtime/Strings.h"
#include "report/foundation/ReportTypes.h"

namespace {

struct ValueRef {
  // An index into Registry::Types, good only until the list changes; that is why each change made
  // by registering or unregistering clears ValuesBuilt.
  std::size_t TypePosition;
  Integer Ordinal;
};

// Registering happens at start-up and in tests, lookups while scripts compile on any thread:
// one lock guards both, and the value names are gathered again after every change.
struct Registry {
  // Recursive because ppRegisterStandardEnumTypes holds it while calling ppRegisterEnumType, which
  // takes it again on the same thread.
  std::recursive_mutex Lock;
  TStringList Types;
  bool ValuesBuilt = false;
  std::unordered_map<String, ValueRef> Values;  // upper-case value names
  std::unordered_set<String> TypeNames;         // upper-case type names
};

Registry& State() {
  // Built on first use, so registrations made while other static objects are being set up find it
  // ready.
  static Registry registry;
  return registry;
}

// Class-library types that live in other libraries: their names only are needed here.
const TTypeInfo* LibraryEnum(const char* name, const char* values) {
  // The registry stores plain pointers, so each description has its own allocation that stays put
  // when the vector grows, and lives until the program ends. The vector is guarded by the registry
  // lock its caller holds.
  static std::vector<std::unique_ptr<TTypeInfo>> keep;
  keep.push_back(std::make_unique<TTypeInfo>(detail::MakeEnumType(name, values)));
  return keep.back().get();
}

void BuildValues(Registry& r) {
  r.Values.clear();
  r.TypeNames.clear();
  r.ValuesBuilt = true;
  for (int t = 0; t < r.Types.Count(); ++t) {
    r.TypeNames.insert(UpperCase(r.Types.Strings(t)));
    const auto* info = static_cast<const TTypeInfo*>(static_cast<const void*>(r.Types.Objects(t)));
    // A type listed without type information is still known by name but adds no values.
    if (!info) continue;
    // emplace keeps an entry that is already there, so a value name shared by two types stays with
    // the earlier one. The ordinal is the place in the name list plus MinValue: the third name of
    // a type starting at 1 gets 2 + 1 = 3.
    for (std::size_t v = 0; v < info->EnumNames.size(); ++v)
      r.Values.emplace(UpperCase(info->EnumNames[v]),
                       ValueRef{static_cast<std::size_t>(t), static_cast<Integer>(v + info->MinValue)});
  }
}

TObject* AsObject(const TTypeInfo* info) {
  // The list keeps type descriptions in its object slots; they are never freed through it.
  return static_cast<TObject*>(const_cast<void*>(static_cast<const void*>(info)));
}

}  // namespace

void ppRegisterStandardEnumTypes() {
  Registry& r = State();
  // Taken before the check below, so two start-ups at once cannot both find the list empty and
  // fill it.
  std::lock_guard guard(r.Lock);
  // A second start-up (another library's, or after a finalize) finds them listed.
  if (r.Types.IndexOf("Boolean") >= 0) return;
  // The order of these calls decides which type wins a shared value name. Boolean also serves as
  // the mark that the whole set is listed.
  ppRegisterEnumType("Boolean", TypeInfo<bool>());
  ppRegisterEnumType("TBrushStyle", LibraryEnum("TBrushStyle", "bsSolid, bsClear, bsHorizontal, bsVertical, "
                                                                "bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross"));
  ppRegisterEnumType("TPenStyle", LibraryEnum("TPenStyle", "psSolid, psDash, psDot, psDashDot, psDashDotDot, "
                                                            "psClear, psInsideFrame"));
  ppRegisterEnumType("TAlignment", LibraryEnum("TAlignment", "taLeftJustify, taRightJustify, taCenter"));
  ppRegisterEnumType("TppBarCodeType", TypeInfo<TppBarCodeType>());
  ppRegisterEnumType("TppBarCodeOrientation", TypeInfo<TppBarCodeOrientation>());
  ppRegisterEnumType("TppBreakType", TypeInfo<TppBreakType>());
  ppRegisterEnumType("TppCalcType", TypeInfo<TppCalcType>());
  ppRegisterEnumType("TppDataType", TypeInfo<TppDataType>());
  ppRegisterEnumType("TppDBCalcType", TypeInfo<TppDBCalcType>());
  ppRegisterEnumType("TppDuplexType", TypeInfo<TppDuplexType>());
  ppRegisterEnumType("TppFileType", TypeInfo<TppFileType>());
  ppRegisterEnumType("TppFormatType", TypeInfo<TppFormatType>());
  ppRegisterEnumType("TppLanguageType", TypeInfo<TppLanguageType>());
  ppRegisterEnumType("TppLinePositionType", TypeInfo<TppLinePositionType>());
  ppRegisterEnumType("TppLineStyleType", TypeInfo<TppLineStyleType>());
  ppRegisterEnumType("TppPassSettingType", TypeInfo<TppPassSettingType>());
  ppRegisterEnumType("TppPrintBehaviorType", TypeInfo<TppPrintBehaviorType>());
  ppRegisterEnumType("TppPrintHeightType", TypeInfo<TppPrintHeightType>());
  ppRegisterEnumType("TppRangeBeginType", TypeInfo<TppRangeBeginType>());
  ppRegisterEnumType("TppRangeEndType", TypeInfo<TppRangeEndType>());
  ppRegisterEnumType("TppSaveToType", TypeInfo<TppSaveToType>());
  ppRegisterEnumType("TppSearchOperatorType", TypeInfo<TppSearchOperatorType>());
  ppRegisterEnumType("TShapeType", LibraryEnum("TShapeType", "stRectangle, stSquare, stRoundRect, "
                                                              "stRoundSquare, stEllipse, stCircle"));
  ppRegisterEnumType("TppSortOrderType", TypeInfo<TppSortOrderType>());
  ppRegisterEnumType("TppTextAlignment", TypeInfo<TppTextAlignment>());
  ppRegisterEnumType("TppUnitType", TypeInfo<TppUnitType>());
  ppRegisterEnumType("TppVarEventType", TypeInfo<TppVarEventType>());
  ppRegisterEnumType("TppVarType", TypeInfo<TppVarType>());
  ppRegisterEnumType("TPrinterOrientation", LibraryEnum("TPrinterOrientation", "poPortrait, poLandscape"));
}

// Hands out the live list without holding the lock, so callers must not use it while another
// thread may register. Changes belong in ppRegisterEnumType and ppUnregisterEnumType, which mark
// the tables stale.
TStringList& ppEnumTypeList() {
  return State().Types;
}

void ppRegisterEnumType(const String& typeName, const TTypeInfo* typeInfo) {
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  r.ValuesBuilt = false;
  TStringList& types = r.Types;
  const int index = types.IndexOf(typeName);
  if (index >= 0) types.SetObjects(index, AsObject(typeInfo));
  else types.AddObject(typeName, AsObject(typeInfo));
}

void ppUnregisterEnumType(const String& typeName) {
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  r.ValuesBuilt = false;
  TStringList& types = r.Types;
  const int index = types.IndexOf(typeName);
  // Types after the deleted one move down a place, so positions gathered earlier no longer hold.
  // An unknown name changes nothing and costs only a rebuild.
  if (index >= 0) types.Delete(index);
}

void ppEnumValueNameOf(const String& typeName, Integer ordinal, String& name) {
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  TStringList& types = r.Types;
  const int index = types.IndexOf(typeName);
  if (index < 0) return;
  const auto* info = static_cast<const TTypeInfo*>(static_cast<const void*>(types.Objects(index)));
  if (info) name = GetEnumName(info, ordinal);
}

bool ppLookupEnumValue(const String& valueName, String& typeName, Integer& ordinal) {
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  // Cleared before the search, so a failed lookup leaves an empty type name and 0, not the
  // caller's old values.
  typeName.clear();
  ordinal = 0;
  if (!r.ValuesBuilt) BuildValues(r);
  auto it = r.Values.find(UpperCase(valueName));
  if (it == r.Values.end()) return false;
  // The position still fits the list, because the lock has been held since the tables were checked
  // or rebuilt.
  typeName = r.Types[static_cast<int>(it->second.TypePosition)];
  ordinal = it->second.Ordinal;
  return true;
}

bool ppIsEnumTypeName(const String& typeName) {
  Registry& r = State();
  std::lock_guard guard(r.Lock);
  if (!r.ValuesBuilt) BuildValues(r);
  return r.TypeNames.contains(UpperCase(typeName));
}
