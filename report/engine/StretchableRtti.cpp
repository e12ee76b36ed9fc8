/*
 * Lets scripts list, describe, read and write the properties of stretchables, memos, data memos
 * and regions by name. For each class one method gives the names, another the type and read-only
 * flag of a name, and two more move the value through an untyped pointer, whose target must have
 * the type that was described. Names are compared without regard to case. A name that a class does
 * not handle goes to its inherited describer, so each level deals only with what it adds.
 * RegisterStretchableRtti makes the describers known.
 */
#include "report/engine/StretchableRtti.h"

#include "platform/runtime/Streams.h"
#include "platform/runtime/Strings.h"
#include "report/engine/Memo.h"
#include "report/engine/Region.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/engine/ScriptValues.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ScriptParams.h"

namespace {

// One property of a simple type. Properties holding objects are not in these tables; the methods
// name them one by one.
struct ScriptProp {
  const char* Name;
  TraDataType DataType;
  bool ReadOnly;
};

// The table feeds the name list and the records, not the access to values. A new entry also needs
// a branch in GetPropValue and, unless it is read-only, one in SetPropValue.
const ScriptProp kStretchableProps[] = {
    {"CurrentPosition", daInteger, true},   {"mmBottomOffset", daInteger, true},  {"mmOverFlowOffset", daInteger, true},
    {"mmStopPosition", daInteger, true},    {"PageBottom", daInteger, true},      {"PartialAdjustment", daInteger, true},
    {"ShifterCount", daInteger, true},      {"KeepTogether", daBoolean, false},   {"Stretch", daBoolean, false},
    {"KeptTogether", daBoolean, true},      {"PartialGeneration", daBoolean, true},
};

// TColor is an integer type to scripts, as for texts.
const ScriptProp kMemoProps[] = {
    {"CharWrap", daBoolean, false}, {"Color", daInteger, false},  {"Leading", daSingle, false},
    {"mmLeading", daInteger, true}, {"spLeading", daInteger, true},
};

// Answers the table entry rather than a yes or no, so the record gets the table's spelling: a
// script asking for "pagebottom" is told about "PageBottom". Null means the name is not in this
// table.
template <std::size_t N>
const ScriptProp* FindProp(const ScriptProp (&props)[N], const String& name) {
  for (const ScriptProp& prop : props)
    if (SameText(name, prop.Name)) return &prop;
  return nullptr;
}

}  // namespace

// ---- stretchables ----

TClass TraTppStretchableRTTI::RefClass() const { return TppStretchable::StaticClass(); }

void TraTppStretchableRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  // A name the inherited list already holds is not added a second time.
  for (const ScriptProp& prop : kStretchableProps)
    if (list->IndexOf(prop.Name) < 0) list->AddProp(prop.Name);
  ppAddScriptNames(list, {"ShiftRelativeTo"});
}

bool TraTppStretchableRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Tested apart from the table because its record needs the class of the object as well as a
  // type.
  if (SameText(name, "ShiftRelativeTo")) {
    ClassPropToRec("ShiftRelativeTo", TppStretchable::StaticClass(), false, rec);
    return true;
  }
  const ScriptProp* prop = FindProp(kStretchableProps, name);
  // Not a property of this level, so the inherited describer decides whether the name exists.
  if (!prop) return inherited::GetPropRec(aClass, name, rec);
  PropToRec(prop->Name, prop->DataType, prop->ReadOnly, rec);
  return true;
}

// Another kind of object, a null object or a null buffer is left to the inherited describer.
// Reading ShiftRelativeTo goes through the getter, which drops a target that has moved to another
// band, so even a read can alter the report.
bool TraTppStretchableRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* s = dynamic_cast<TppStretchable*>(object);
  if (!s || !value) return inherited::GetPropValue(object, name, value);
  // The buffer has no type of its own: the caller must supply an Integer for the names that
  // GetPropRec describes as daInteger.
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  if (SameText(name, "CurrentPosition")) integer(s->CurrentPosition());
  else if (SameText(name, "mmBottomOffset")) integer(s->mmBottomOffset());
  else if (SameText(name, "mmOverFlowOffset")) integer(s->mmOverFlowOffset());
  else if (SameText(name, "mmStopPosition")) integer(s->mmStopPosition());
  else if (SameText(name, "PageBottom")) integer(s->PageBottom());
  else if (SameText(name, "PartialAdjustment")) integer(s->PartialAdjustment());
  else if (SameText(name, "ShifterCount")) integer(s->ShifterCount());
  else if (SameText(name, "KeepTogether")) ppWriteScriptBoolean(value, s->KeepTogether());
  else if (SameText(name, "Stretch")) ppWriteScriptBoolean(value, s->Stretch());
  else if (SameText(name, "KeptTogether")) ppWriteScriptBoolean(value, s->KeptTogether());
  else if (SameText(name, "PartialGeneration")) ppWriteScriptBoolean(value, s->PartialGeneration());
  else if (SameText(name, "ShiftRelativeTo")) *static_cast<TObject**>(value) = s->ShiftRelativeTo();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Handles only the writable names. Read-only ones such as PageBottom have no branch and fall
// through to the inherited describer.
bool TraTppStretchableRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* s = dynamic_cast<TppStretchable*>(object);
  if (!s || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "KeepTogether")) {
    s->SetKeepTogether(ppReadScriptBoolean(value));
  } else if (SameText(name, "Stretch")) {
    // The true returned below means that the name was handled. SetStretch may still decline to
    // switch off while components shift after this one.
    s->SetStretch(ppReadScriptBoolean(value));
  } else if (SameText(name, "ShiftRelativeTo")) {
    TObject* target = *static_cast<TObject* const*>(value);
    auto* stretchable = dynamic_cast<TppStretchable*>(target);
    // A null object is accepted and clears the target, while an object that is not a stretchable
    // is refused without touching the current one.
    if (target && !stretchable) return false;
    // A target that would close a cycle, or that shares the component's region, raises
    // EInvalidPropertyError here instead of answering false.
    s->SetShiftRelativeTo(stretchable);
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- memos ----

TClass TraTppCustomMemoRTTI::RefClass() const { return TppCustomMemo::StaticClass(); }

void TraTppCustomMemoRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const ScriptProp& prop : kMemoProps)
    if (list->IndexOf(prop.Name) < 0) list->AddProp(prop.Name);
  // The object properties and Text are added by name, since the table holds only the simple types
  // of this level.
  ppAddScriptNames(list, {"Lines", "MemoStream", "PrintLines", "TabStopPositions", "Text"});
}

// Lines and TabStopPositions are described as writable, PrintLines and MemoStream as read-only, in
// step with the branches of SetPropValue. Text has no branch here or in the value methods and is
// left to the inherited describer.
bool TraTppCustomMemoRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Lines")) ClassPropToRec("Lines", TStrings::StaticClass(), false, rec);
  else if (SameText(name, "PrintLines")) ClassPropToRec("PrintLines", TStrings::StaticClass(), true, rec);
  else if (SameText(name, "TabStopPositions")) ClassPropToRec("TabStopPositions", TStrings::StaticClass(), false, rec);
  else if (SameText(name, "MemoStream")) ClassPropToRec("MemoStream", TMemoryStream::StaticClass(), true, rec);
  else if (const ScriptProp* prop = FindProp(kMemoProps, name)) PropToRec(prop->Name, prop->DataType, prop->ReadOnly, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Each branch writes the type its record names: Leading a Single, Color and both converted
// leadings an Integer. spLeading is not stored; it is worked out from mmLeading on every read.
bool TraTppCustomMemoRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* memo = dynamic_cast<TppCustomMemo*>(object);
  if (!memo || !value) return inherited::GetPropValue(object, name, value);
  // Converts to TObject* before storing, because the reading side takes the buffer as a TObject*
  // and casts down from there.
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  if (SameText(name, "CharWrap")) ppWriteScriptBoolean(value, memo->CharWrap());
  else if (SameText(name, "Color")) *static_cast<Integer*>(value) = static_cast<Integer>(memo->Color());
  else if (SameText(name, "Leading")) *static_cast<Single*>(value) = memo->Leading();
  else if (SameText(name, "mmLeading")) *static_cast<Integer*>(value) = memo->mmLeading();
  else if (SameText(name, "spLeading"))
    *static_cast<Integer*>(value) = ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, memo->mmLeading());
  else if (SameText(name, "Lines")) object_(memo->GetLines());
  else if (SameText(name, "PrintLines")) object_(memo->PrintLines());
  else if (SameText(name, "TabStopPositions")) object_(memo->GetTabStopPositions());
  else if (SameText(name, "MemoStream")) object_(memo->GetMemoStream());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCustomMemoRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* memo = dynamic_cast<TppCustomMemo*>(object);
  if (!memo || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "CharWrap")) {
    memo->SetCharWrap(ppReadScriptBoolean(value));
  } else if (SameText(name, "Color")) {
    // The colour comes in as the same Integer that GetPropValue hands out.
    memo->SetColor(static_cast<TColor>(*static_cast<const Integer*>(value)));
  } else if (SameText(name, "Leading")) {
    // The one way for a script to change the leading, as mmLeading and spLeading are read-only.
    memo->SetLeading(*static_cast<const Single*>(value));
  } else if (SameText(name, "Lines") || SameText(name, "TabStopPositions")) {
    // The cast turns both null and an object of another class into null, and either is refused.
    // Unlike a shift target, these lists cannot be cleared by assigning nothing.
    auto* strings = dynamic_cast<TStrings*>(*static_cast<TObject* const*>(value));
    if (!strings) return false;
    if (SameText(name, "Lines")) memo->SetLines(strings);
    else memo->SetTabStopPositions(strings);
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- data memos ----

TClass TraTppDBMemoRTTI::RefClass() const { return TppDBMemo::StaticClass(); }

void TraTppDBMemoRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"AutoDisplay"});
}

// Events are listed apart from properties, but GetPropRec below describes both.
void TraTppDBMemoRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  ppAddScriptNames(list, {"OnGetMemo"});
}

// OnGetMemo gets an event record carrying its event id; GetParams supplies the matching handler
// parameters.
bool TraTppDBMemoRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "AutoDisplay")) PropToRec("AutoDisplay", daBoolean, false, rec);
  else if (SameText(name, "OnGetMemo")) EventToRec("OnGetMemo", ppEvent::MemoGetMemo, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppDBMemoRTTI::GetParams(const String& name) const {
  if (!SameText(name, "OnGetMemo")) return inherited::GetParams(name);
  // A new list is built for each call and belongs to the caller. The handler takes one parameter,
  // the TStrings named Lines.
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Lines", daClass, TStrings::StaticClass(), String(), false, false);
  return params;
}

bool TraTppDBMemoRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* memo = dynamic_cast<TppDBMemo*>(object);
  // One test sends every other case upward: a wrong object, a missing buffer or any name but
  // AutoDisplay. OnGetMemo therefore has no value to read at this level.
  if (!memo || !value || !SameText(name, "AutoDisplay")) return inherited::GetPropValue(object, name, value);
  ppWriteScriptBoolean(value, memo->AutoDisplay());
  return true;
}

bool TraTppDBMemoRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* memo = dynamic_cast<TppDBMemo*>(object);
  // The same guard as for reading, so the two methods accept exactly the same name.
  if (!memo || !value || !SameText(name, "AutoDisplay")) return inherited::SetPropValue(object, name, value);
  memo->SetAutoDisplay(ppReadScriptBoolean(value));
  return true;
}

// ---- regions ----

TClass TraTppCustomRegionRTTI::RefClass() const { return TppCustomRegion::StaticClass(); }

void TraTppCustomRegionRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"Brush", "Pen", "ObjectCount", "Objects", "MaxStretchable", "ParentWidth"});
}

// Objects is described as a function, not a property: it needs an index, so scripts reach it
// through GetParams and CallMethod. Brush, Pen and ParentWidth are writable; ObjectCount and
// MaxStretchable are not.
bool TraTppCustomRegionRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Brush")) ClassPropToRec("Brush", TBrush::StaticClass(), false, rec);
  else if (SameText(name, "Pen")) ClassPropToRec("Pen", TPen::StaticClass(), false, rec);
  else if (SameText(name, "ObjectCount")) PropToRec("ObjectCount", daInteger, true, rec);
  else if (SameText(name, "Objects")) ClassFunctionToRec("Objects", TppComponent::StaticClass(), rec);
  else if (SameText(name, "MaxStretchable")) ClassPropToRec("MaxStretchable", TppStretchable::StaticClass(), true, rec);
  else if (SameText(name, "ParentWidth")) PropToRec("ParentWidth", daBoolean, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppCustomRegionRTTI::GetParams(const String& name) const {
  if (!SameText(name, "Objects")) return inherited::GetParams(name);
  // CallMethod relies on the order of this list: the index in slot 0 and the resulting component
  // in slot 1.
  return ppIndexedFunctionParams(TppComponent::StaticClass());
}

bool TraTppCustomRegionRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* region = dynamic_cast<TppCustomRegion*>(object);
  if (!region || !SameText(name, "Objects")) return inherited::CallMethod(object, name, params, get);
  // Without parameters there is neither an index to read nor a place for the result.
  if (!params) return false;
  Integer index = 0;
  // The index counts from 0. In a region with three children 0 to 2 answer a child, while -1 and 3
  // answer null.
  params->ReadParamValue(0, &index);
  // An index outside the children answers none.
  TObject* child = index >= 0 && index < region->GetObjectCount() ? region->GetObject(index) : nullptr;
  // The result is written even when it is null, and the call still succeeds, so a script has to
  // test the object it receives.
  params->WriteParamValue(1, &child);
  return true;
}

bool TraTppCustomRegionRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* region = dynamic_cast<TppCustomRegion*>(object);
  if (!region || !value) return inherited::GetPropValue(object, name, value);
  // Stores the pointer as TObject*, the form in which SetPropValue reads Brush and Pen back.
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  if (SameText(name, "Brush")) object_(region->Brush());
  else if (SameText(name, "Pen")) object_(region->Pen());
  else if (SameText(name, "ObjectCount")) *static_cast<Integer*>(value) = region->GetObjectCount();
  else if (SameText(name, "MaxStretchable")) object_(region->MaxStretchable());
  else if (SameText(name, "ParentWidth")) ppWriteScriptBoolean(value, region->ParentWidth());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCustomRegionRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* region = dynamic_cast<TppCustomRegion*>(object);
  if (!region || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Brush") || SameText(name, "Pen")) {
    // Both names carry an object, so the pointer is read once and then cast to the class its name
    // requires. Null or the wrong class, such as a pen given for Brush, answers false and leaves
    // the region unchanged.
    TObject* given = *static_cast<TObject* const*>(value);
    if (SameText(name, "Brush")) {
      auto* brush = dynamic_cast<TBrush*>(given);
      if (!brush) return false;
      region->SetBrush(brush);
    } else {
      auto* pen = dynamic_cast<TPen*>(given);
      if (!pen) return false;
      region->SetPen(pen);
    }
  } else if (SameText(name, "ParentWidth")) {
    region->SetParentWidth(ppReadScriptBoolean(value));
  } else {
    // ObjectCount and MaxStretchable end here too, having no branch for writing.
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// Each describer is registered by its class reference, so one added to this file needs its own
// line here.
void RegisterStretchableRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppStretchableRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomMemoRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDBMemoRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomRegionRTTI>());
}
