/*
 * Gives scripts access by name to the properties, events and indexed lookups of pipelines and
 * their fields. A descriptor's GetPropRec states a name's type and whether it is read-only;
 * GetPropValue and SetPropValue then carry the value through an untyped pointer, while GetParams
 * and CallMethod serve the names that take an argument. Nothing checks that pointer's type, so a
 * name's record, getter and setter must agree on the storage and be changed together. Names a
 * descriptor does not handle go to its inherited one.
 */
#include "report/engine/DataPipelineRtti.h"

#include "platform/data/DataSource.h"
#include "platform/runtime/Strings.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/MasterFieldLink.h"
#include "report/foundation/EventIds.h"

namespace {

// Pairs the name a script uses for an event with the id the pipeline's notifications carry.
struct PipelineScriptEvent {
  const char* name;
  Integer id;
};
// GetPropRec searches this table ignoring case and answers with the spelling held here, so a new
// row is all it needs to describe another event.
const PipelineScriptEvent kPipelineScriptEvents[] = {
    {"OnRecordPositionChange", ppEvent::PipelineRecordPositionChange},
    {"OnMasterRecordPositionChange", ppEvent::PipelineMasterRecordPositionChange},
    {"OnTraversal", ppEvent::PipelineTraversal},
    {"OnGotoBookmark", ppEvent::PipelineGotoBookmark},
    {"OnDataChange", ppEvent::PipelineDataChange},
    {"OnFirst", ppEvent::PipelineFirst},
    {"OnNext", ppEvent::PipelineNext},
    {"OnPrior", ppEvent::PipelinePrior},
    {"OnLast", ppEvent::PipelineLast},
    {"OnOpen", ppEvent::PipelineOpen},
    {"OnClose", ppEvent::PipelineClose},
};

// Booleans cross the untyped pointer as one byte, written as 0 or 1; reading takes any non-zero
// byte as true. Both directions must keep to a single byte, or a setter would read something other
// than what a getter stores.
void WritePipelineBoolean(void* value, bool b) { *static_cast<Byte*>(value) = b ? 1 : 0; }
bool ReadPipelineBoolean(const void* value) { return *static_cast<const Byte*>(value) != 0; }

// The parameter at index as a string; empty when absent.
String PipelineStringParam(const TraParamList* params, int index) {
  // The list, the slot and its value pointer are each tested before reading, so a call with a
  // missing argument goes on with an empty name instead of following a null pointer.
  String text;
  if (params && params->ParamRec(index) && params->ParamRec(index)->Value) params->ReadParamValue(index, &text);
  return text;
}

// A missing argument reads as 0, which the callers cannot tell from an explicit index 0.
Integer PipelineIntegerParam(const TraParamList* params, int index) {
  Integer number = 0;
  if (params && params->ParamRec(index) && params->ParamRec(index)->Value) params->ReadParamValue(index, &number);
  return number;
}

// CallMethod asks this about the result slot before it writes there, and fails the call when there
// is nowhere to put the result.
bool PipelineParamWritable(const TraParamList* params, int index) {
  return params && params->ParamRec(index) && params->ParamRec(index)->Value;
}

}  // namespace

// ---- pipelines ----------------------------------------------------------------------------

TClass TraTppDataPipelineRTTI::RefClass() const { return TppDataPipeline::StaticClass(); }

// The inherited names go in first so that the IndexOf test can see them and no name is added
// twice. That call is made even for a null list; only the additions here need one.
void TraTppDataPipelineRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : {"FieldObjects", "FieldValues", "GetFieldValue", "FirstRecord", "LastRecord", "NoRecords"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppDataPipelineRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // These are computed from the pipeline's state and have no branch in SetPropValue. The read-only
  // mark set here is what its last branch consults when it refuses a write.
  for (const char* readOnlyBoolean : {"Active", "BOF", "EOF", "DataTraversed", "FirstRecord", "LastRecord", "NoRecords"})
    if (SameText(name, readOnlyBoolean)) {
      PropToRec(readOnlyBoolean, daBoolean, true, rec);
      return true;
    }
  for (const PipelineScriptEvent& event : kPipelineScriptEvents)
    if (SameText(name, event.name)) {
      EventToRec(event.name, event.id, false, rec);
      return true;
    }
  // Among the methods here only this one accepts an empty name. GetParams and CallMethod compare
  // with the spelled name, so after an empty lookup the caller has to continue with FieldValues.
  if (SameText(name, "DataView")) ClassPropToRec("DataView", TComponent::StaticClass(), true, rec);
  else if (SameText(name, "SkipWhenNoRecords")) PropToRec("SkipWhenNoRecords", daBoolean, false, rec);
  else if (SameText(name, "Visible")) PropToRec("Visible", daBoolean, false, rec);
  else if (SameText(name, "TraversalCount")) PropToRec("TraversalCount", daInteger, true, rec);
  else if (SameText(name, "FieldCount")) PropToRec("FieldCount", daInteger, true, rec);
  else if (SameText(name, "LinkCount")) PropToRec("LinkCount", daInteger, true, rec);
  else if (SameText(name, "CurrentField")) ClassPropToRec("CurrentField", TppField::StaticClass(), true, rec);
  else if (SameText(name, "MasterDataPipeline"))
    ClassPropToRec("MasterDataPipeline", TppDataPipeline::StaticClass(), false, rec);
  // The default indexed property: "Pipeline['Alias']" asks for it without a name.
  else if (SameText(name, "FieldValues") || name.empty()) FunctionToRec("FieldValues", rec);
  else if (SameText(name, "FieldObjects")) FunctionToRec("FieldObjects", rec);
  else if (SameText(name, "GetFieldValue")) FunctionToRec("GetFieldValue", rec);
  else if (SameText(name, "Fields")) FunctionToRec("Fields", rec);
  else if (SameText(name, "Links")) FunctionToRec("Links", rec);
  else return inherited::GetPropRec(aClass, name, rec);
  // Reached only when a branch above filled rec; the last branch has already returned the
  // inherited answer.
  return true;
}

// Each function described here has the same shape: its one argument at index 0 and its result at
// index 1. CallMethod reads and writes by those positions, so the order of the AddParam calls must
// not change.
std::unique_ptr<TraParamList> TraTppDataPipelineRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  if (SameText(name, "FieldValues") || SameText(name, "GetFieldValue")) {
    params->AddParam("FieldName", daString, nullptr, String(), false, false);
    params->AddParam("Result", daVariant, nullptr, String(), false, false);
  } else if (SameText(name, "FieldObjects")) {
    params->AddParam("FieldName", daString, nullptr, String(), false, false);
    params->AddParam("Result", daClass, TppField::StaticClass(), String(), false, false);
  } else if (SameText(name, "Fields")) {
    params->AddParam("Index", daInteger, nullptr, String(), false, false);
    params->AddParam("Result", daClass, TppField::StaticClass(), String(), false, false);
  } else if (SameText(name, "Links")) {
    params->AddParam("Index", daInteger, nullptr, String(), false, false);
    params->AddParam("Result", daClass, TppMasterFieldLink::StaticClass(), String(), false, false);
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppDataPipelineRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(object);
  if (!pipeline) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "FieldValues") || SameText(name, "GetFieldValue")) {
    // Tested before the field is read, so the data is not touched when the value could not be
    // handed back.
    if (!PipelineParamWritable(params, 1)) return false;
    const String field = PipelineStringParam(params, 0);
    // The two names differ in key and in nulls. FieldValues looks up by alias and replaces a null
    // with the type's neutral value; GetFieldValue looks up by field name and passes on what the
    // pipeline returns, with no such replacement here.
    const Variant value =
        SameText(name, "FieldValues") ? pipeline->GetFieldValueByAlias(field) : pipeline->GetFieldValue(field);
    params->WriteParamValue(1, &value);
    return true;
  }
  // Held as TObject* because the result slot receives a copy of this pointer: the conversion from
  // the field or link class has to happen here, before its address is passed on untyped. A null
  // from the lookup is written like any other result.
  TObject* result = nullptr;
  if (SameText(name, "FieldObjects")) result = pipeline->GetFieldForAlias(PipelineStringParam(params, 0));
  else if (SameText(name, "Fields")) result = pipeline->GetField(PipelineIntegerParam(params, 0));
  else if (SameText(name, "Links")) result = pipeline->GetLink(PipelineIntegerParam(params, 0));
  else return inherited::CallMethod(object, name, params, get);
  if (!PipelineParamWritable(params, 1)) return false;
  params->WriteParamValue(1, &result);
  return true;
}

bool TraTppDataPipelineRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(object);
  if (!pipeline || !value) return inherited::GetPropValue(object, name, value);
  // The parameter type makes the compiler convert to TObject* before the pointer is stored.
  // TppDataPipeline has a second base class, so storing its own pointer type through the untyped
  // address would not be equivalent in general; SetPropValue reads objects back as TObject* to
  // match.
  auto object_ = [value](TObject* o) { *static_cast<TObject**>(value) = o; };
  auto integer = [value](Integer i) { *static_cast<Integer*>(value) = i; };
  // FirstRecord, LastRecord and NoRecords are single bits of State, turned into a bool by the
  // call. With a state of 5 (1 + 4), 5 & 1 gives 1 and 5 & 4 gives 4, both stored as 1, while 5 &
  // 2 gives 0, so LastRecord reads false.
  if (SameText(name, "Active")) WritePipelineBoolean(value, pipeline->GetActive());
  else if (SameText(name, "BOF")) WritePipelineBoolean(value, pipeline->GetBOF());
  else if (SameText(name, "EOF")) WritePipelineBoolean(value, pipeline->GetEOF());
  else if (SameText(name, "DataTraversed")) WritePipelineBoolean(value, pipeline->DataTraversed());
  else if (SameText(name, "FirstRecord")) WritePipelineBoolean(value, pipeline->State() & ppdaFirstRecord);
  else if (SameText(name, "LastRecord")) WritePipelineBoolean(value, pipeline->State() & ppdaLastRecord);
  else if (SameText(name, "NoRecords")) WritePipelineBoolean(value, pipeline->State() & ppdaNoRecords);
  else if (SameText(name, "SkipWhenNoRecords")) WritePipelineBoolean(value, pipeline->SkipWhenNoRecords());
  else if (SameText(name, "Visible")) WritePipelineBoolean(value, pipeline->Visible());
  else if (SameText(name, "DataView")) object_(pipeline->GetDataView());
  else if (SameText(name, "TraversalCount")) integer(pipeline->TraversalCount());
  else if (SameText(name, "FieldCount")) integer(pipeline->GetFieldCount());
  else if (SameText(name, "LinkCount")) integer(pipeline->GetLinkCount());
  else if (SameText(name, "CurrentField")) object_(pipeline->GetCurrentField());
  else if (SameText(name, "MasterDataPipeline")) object_(pipeline->MasterDataPipeline());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppDataPipelineRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(object);
  if (!pipeline || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "SkipWhenNoRecords")) {
    pipeline->SetSkipWhenNoRecords(ReadPipelineBoolean(value));
  } else if (SameText(name, "Visible")) {
    pipeline->SetVisible(ReadPipelineBoolean(value));
  } else if (SameText(name, "MasterDataPipeline")) {
    TObject* target = *static_cast<TObject* const*>(value);
    auto* master = dynamic_cast<TppDataPipeline*>(target);
    // An object of the wrong class is refused, but a null target passes, so a script can set the
    // master to nil.
    if (target && !master) return false;
    // The true returned below means the value was accepted as a pipeline, not that it became the
    // master: SetMasterDataPipeline silently ignores the pipeline itself and one that would close
    // a cycle.
    pipeline->SetMasterDataPipeline(master);
  } else {
    TraPropRec rec;
    // Stops writes to the read-only names that GetPropRec describes itself. Published properties,
    // and names it does not know, are left for the inherited setter to decide.
    if (GetPropRec(object->ClassType(), name, rec) && rec.ReadOnly && !rec.IsPublished) return false;
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- fields -------------------------------------------------------------------------------

TClass TraTppFieldRTTI::RefClass() const { return TppField::StaticClass(); }

bool TraTppFieldRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Every name added for a field is read-only. The list in SetPropValue repeats these six names
  // and has to be kept the same.
  if (SameText(name, "AsDouble")) PropToRec("AsDouble", daDouble, true, rec);
  else if (SameText(name, "AsPicture")) ClassPropToRec("AsPicture", TObject::StaticClass(), true, rec);
  else if (SameText(name, "AsString")) PropToRec("AsString", daString, true, rec);
  else if (SameText(name, "IsNull")) PropToRec("IsNull", daBoolean, true, rec);
  else if (SameText(name, "DataPipeline")) ClassPropToRec("DataPipeline", TppDataPipeline::StaticClass(), true, rec);
  else if (SameText(name, "Value")) PropToRec("Value", daVariant, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTppFieldRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* field = dynamic_cast<TppField*>(object);
  if (!field || !value) return inherited::GetPropValue(object, name, value);
  // Values are fetched from the field's pipeline by field name at the time of the call, so they
  // follow its cursor. A field without a pipeline still answers: 0, an empty string, a null
  // picture, a null Value and IsNull true.
  TppDataPipeline* pipeline = field->GetDataPipeline();
  const String& fieldName = field->FieldName();
  // Results are assigned, not constructed, so for AsString and Value the caller must pass the
  // address of a live String or Variant, not raw memory.
  if (SameText(name, "AsDouble")) *static_cast<Double*>(value) = pipeline ? pipeline->GetFieldAsDouble(fieldName) : 0;
  else if (SameText(name, "AsPicture"))
    *static_cast<TObject**>(value) = pipeline ? pipeline->GetFieldAsPicture(fieldName) : nullptr;
  else if (SameText(name, "AsString"))
    *static_cast<String*>(value) = pipeline ? pipeline->GetFieldAsString(fieldName) : String();
  else if (SameText(name, "IsNull")) WritePipelineBoolean(value, pipeline ? pipeline->GetFieldIsNull(fieldName) : true);
  else if (SameText(name, "DataPipeline")) *static_cast<TObject**>(value) = pipeline;
  else if (SameText(name, "Value"))
    *static_cast<Variant*>(value) = pipeline ? pipeline->GetFieldValue(fieldName) : Null();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppFieldRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  // Refused outright, before the object is even looked at, so the inherited setter never sees
  // these names.
  for (const char* readOnly : {"AsDouble", "AsPicture", "AsString", "IsNull", "DataPipeline", "Value"})
    if (SameText(name, readOnly)) return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- dataset pipelines ----------------------------------------------------------------------

TClass TraTppDBPipelineRTTI::RefClass() const { return TppDBPipeline::StaticClass(); }

bool TraTppDBPipelineRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // MoveBy and the range properties belong to the base pipeline class, but the base descriptor
  // above has no branch for them; they are described here, for dataset pipelines.
  if (SameText(name, "AutoCreateFields")) PropToRec("AutoCreateFields", daBoolean, false, rec);
  else if (SameText(name, "MoveBy")) PropToRec("MoveBy", daInteger, false, rec);
  else if (SameText(name, "RangeBegin")) EnumPropToRec("RangeBegin", "TppRangeBeginType", false, rec);
  else if (SameText(name, "RangeEnd")) EnumPropToRec("RangeEnd", "TppRangeEndType", false, rec);
  else if (SameText(name, "RangeEndCount")) PropToRec("RangeEndCount", daInteger, false, rec);
  else if (SameText(name, "DataSource")) ClassPropToRec("DataSource", TDataSource::StaticClass(), false, rec);
  else if (SameText(name, "CloseDataSource")) PropToRec("CloseDataSource", daBoolean, false, rec);
  else if (SameText(name, "OpenDataSource")) PropToRec("OpenDataSource", daBoolean, false, rec);
  else if (SameText(name, "RefreshAfterPost")) PropToRec("RefreshAfterPost", daBoolean, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTppDBPipelineRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* pipeline = dynamic_cast<TppDBPipeline*>(object);
  if (!pipeline || !value) return inherited::GetPropValue(object, name, value);
  // The two range enumerations travel as a one-byte ordinal. Only the first byte of the caller's
  // storage is written, and SetPropValue reads only that byte back.
  if (SameText(name, "AutoCreateFields")) WritePipelineBoolean(value, pipeline->GetAutoCreateFields());
  else if (SameText(name, "MoveBy")) *static_cast<Integer*>(value) = pipeline->MoveBy();
  else if (SameText(name, "RangeBegin")) *static_cast<Byte*>(value) = static_cast<Byte>(pipeline->RangeBegin());
  else if (SameText(name, "RangeEnd")) *static_cast<Byte*>(value) = static_cast<Byte>(pipeline->RangeEnd());
  else if (SameText(name, "RangeEndCount")) *static_cast<Integer*>(value) = pipeline->RangeEndCount();
  else if (SameText(name, "DataSource")) *static_cast<TObject**>(value) = pipeline->DataSource();
  else if (SameText(name, "CloseDataSource")) WritePipelineBoolean(value, pipeline->CloseDataSource());
  else if (SameText(name, "OpenDataSource")) WritePipelineBoolean(value, pipeline->OpenDataSource());
  else if (SameText(name, "RefreshAfterPost")) WritePipelineBoolean(value, pipeline->RefreshAfterPost());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppDBPipelineRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* pipeline = dynamic_cast<TppDBPipeline*>(object);
  if (!pipeline || !value) return inherited::SetPropValue(object, name, value);
  // Read before the property is known, so it has a meaning only in the two range branches. The
  // others ignore it and read the storage again as their own type.
  const Byte ordinal = *static_cast<const Byte*>(value);
  if (SameText(name, "AutoCreateFields")) {
    pipeline->SetAutoCreateFields(ReadPipelineBoolean(value));
  } else if (SameText(name, "MoveBy")) {
    pipeline->SetMoveBy(*static_cast<const Integer*>(value));
  } else if (SameText(name, "RangeBegin")) {
    // Byte is unsigned, so only the upper bound needs a test. It takes rbCurrentRecord as the
    // highest value; an enumerator added after it would be refused until this line is changed.
    if (ordinal > rbCurrentRecord) return false;
    pipeline->SetRangeBegin(static_cast<TppRangeBeginType>(ordinal));
  } else if (SameText(name, "RangeEnd")) {
    // Same bound for the range end, with reCount as the highest ordinal accepted.
    if (ordinal > reCount) return false;
    pipeline->SetRangeEnd(static_cast<TppRangeEndType>(ordinal));
  } else if (SameText(name, "RangeEndCount")) {
    pipeline->SetRangeEndCount(*static_cast<const Integer*>(value));
  } else if (SameText(name, "DataSource")) {
    TObject* target = *static_cast<TObject* const*>(value);
    auto* source = dynamic_cast<TDataSource*>(target);
    // As with the master, null is let through and sets no data source, while an object of another
    // class fails the write and leaves the current one in place.
    if (target && !source) return false;
    pipeline->SetDataSource(source);
  } else if (SameText(name, "CloseDataSource")) {
    pipeline->SetCloseDataSource(ReadPipelineBoolean(value));
  } else if (SameText(name, "OpenDataSource")) {
    pipeline->SetOpenDataSource(ReadPipelineBoolean(value));
  } else if (SameText(name, "RefreshAfterPost")) {
    pipeline->SetRefreshAfterPost(ReadPipelineBoolean(value));
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// Has to run before a script first asks TraRTTI about these classes, since the descriptors become
// known to it through these calls.
void RegisterPipelineDescriptions() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDataPipelineRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppFieldRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDBPipelineRTTI>());
}
