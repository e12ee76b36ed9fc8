/*
 * Lets scripts reach reports by name: it lists the names, describes their type and access, builds
 * parameter lists, and carries out calls, reads and writes. The three descriptions, for custom
 * reports, banded reports and reports, each answer the names they know and pass the others to the
 * inherited description. Values travel through untyped pointers, so the type given by GetPropRec,
 * the one written by GetPropValue and the one read by SetPropValue must agree for a name. Names
 * are compared without regard to case, and the tables supply the spelling that is reported back.
 */
#include "report/engine/ReportRtti.h"

#include "platform/runtime/Strings.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/engine/Parameters.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/ScriptValues.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Page.h"
#include "report/foundation/Units.h"

namespace {

// A property described fully by its name, type and access. ReadOnly goes into the record and also
// makes SetPropValue refuse the write. Listed set to false keeps the name out of GetPropList,
// while GetPropRec still answers it.
struct ReportProp {
  const char* Name;
  TraDataType DataType;
  bool ReadOnly;
  bool Listed;
};

// Page and AbsolutePage are second names for PageNo and AbsolutePageNo, answered but not listed.
// The table holds no accessors: a new row also needs a branch in GetPropValue and, if writable,
// one in SetPropValue, or the access ends up with the inherited description.
const ReportProp kCustomReportProps[] = {
    {"AbsolutePageNo", daInteger, true, true},     {"AbsolutePage", daInteger, true, false},
    {"AbsolutePageCount", daInteger, true, true},  {"BandCount", daInteger, true, true},
    {"CurrentColumn", daInteger, true, true},      {"FirstPass", daBoolean, true, true},
    {"GroupCount", daInteger, true, true},         {"PageNo", daInteger, true, true},
    {"Page", daInteger, true, false},              {"PageBandCount", daInteger, true, true},
    {"PageCount", daInteger, true, true},          {"PrintDateTime", daDateTime, true, true},
    {"ReportBandCount", daInteger, true, true},    {"SecondPass", daBoolean, true, true},
    {"DonePrinting", daBoolean, true, false},      {"mmColumnWidth", daInteger, true, false},
    {"Modified", daBoolean, false, false},         {"PrintingAsSubReport", daBoolean, true, false},
    {"spColumnWidth", daInteger, true, false},     {"AutoStop", daBoolean, false, false},
    {"SaveAsTemplate", daBoolean, false, false},   {"Columns", daInteger, false, false},
    {"PageLimit", daInteger, false, false},        {"ColumnWidth", daSingle, false, false},
};

struct ReportEvent {
  const char* Name;
  Integer Id;
};

// Rows here are both listed by GetEventList and recorded by GetPropRec with their event number, so
// one row is enough for an event without parameters. One with parameters also needs a branch in
// GetParams.
const ReportEvent kCustomReportEvents[] = {
    {"OnEndColumn", ppEvent::ReportEndColumn},     {"OnEndFirstPass", ppEvent::ReportEndFirstPass},
    {"OnEndPage", ppEvent::ReportEndPage},         {"OnEndSecondPass", ppEvent::ReportEndSecondPass},
    {"OnNoData", ppEvent::ReportNoData},           {"OnStartColumn", ppEvent::ReportStartColumn},
    {"OnStartFirstPass", ppEvent::ReportStartFirstPass}, {"OnStartPage", ppEvent::ReportStartPage},
    {"OnStartSecondPass", ppEvent::ReportStartSecondPass},
};

// Events that TraTppReportRTTI adds to those above. They stand apart so that the description of
// custom reports does not offer them.
const ReportEvent kReportEvents[] = {
    {"BeforeAutoSearchDialogCreate", ppEvent::ReportBeforeAutoSearchDialogCreate},
    {"AfterAutoSearchDialogCreate", ppEvent::ReportAfterAutoSearchDialogCreate},
    {"OnAutoSearchDialogClose", ppEvent::ReportAutoSearchDialogClose},
    {"OnGetAutoSearchValues", ppEvent::ReportGetAutoSearchValues},
    {"OnOutlineNodeCreate", ppEvent::ReportOutlineNodeCreate},
};

// A banded report's bands by name; the names ending in Band answer too but are not listed.
struct BandedReportBand {
  // The spelling reported back, also when the script used LongName.
  const char* Name;
  const char* LongName;
  // A function rather than a class reference, so StaticClass runs when a band is looked up and not
  // while the table is being initialised.
  TClass (*BandClass)();
  Integer Kind;
};

const BandedReportBand kBandedReportBands[] = {
    {"ColumnHeader", "ColumnHeaderBand", [] { return TppColumnHeaderBand::StaticClass(); }, ppBandKindNo::ColumnHeader},
    {"ColumnFooter", "ColumnFooterBand", [] { return TppColumnFooterBand::StaticClass(); }, ppBandKindNo::ColumnFooter},
    {"Title", "TitleBand", [] { return TppTitleBand::StaticClass(); }, ppBandKindNo::Title},
    {"Header", "HeaderBand", [] { return TppHeaderBand::StaticClass(); }, ppBandKindNo::Header},
    {"Detail", "DetailBand", [] { return TppDetailBand::StaticClass(); }, ppBandKindNo::Detail},
    {"Footer", "FooterBand", [] { return TppFooterBand::StaticClass(); }, ppBandKindNo::Footer},
    {"Summary", "SummaryBand", [] { return TppSummaryBand::StaticClass(); }, ppBandKindNo::Summary},
    {"GroupHeader", "GroupHeaderBand", [] { return TppGroupHeaderBand::StaticClass(); }, ppBandKindNo::GroupHeader},
    {"GroupFooter", "GroupFooterBand", [] { return TppGroupFooterBand::StaticClass(); }, ppBandKindNo::GroupFooter},
};

// Works for each table whose entries have a Name, with the length deduced from the array. The
// entry found gives callers the table's spelling, so "pageno" is recorded as PageNo; nil means the
// name is not in the table.
template <class Entry, std::size_t N>
const Entry* FindReportEntry(const Entry (&entries)[N], const String& name) {
  for (const Entry& entry : entries)
    if (SameText(name, entry.Name)) return &entry;
  return nullptr;
}

// "Header" and "headerband" both lead to the Header row, so callers go on with the row and not
// with the name they were given.
const BandedReportBand* FindBandName(const String& name) {
  for (const BandedReportBand& band : kBandedReportBands)
    if (SameText(name, band.Name) || SameText(name, band.LongName)) return &band;
  return nullptr;
}

// Group bands are found by kind and group index, so scripts reach them as indexed functions; the
// other bands are properties. The record, the parameter list, the call and the read below must all
// split on this same test, or a name would be described one way and answered another.
bool IsGroupBandName(const BandedReportBand& band) {
  return band.Kind == ppBandKindNo::GroupHeader || band.Kind == ppBandKindNo::GroupFooter;
}

// Skips a name that is already there, since the inherited lists may have added it, and does
// nothing without a list.
void AddReportName(TraPropList* list, const String& name) {
  if (list && list->IndexOf(name) < 0) list->AddProp(name);
}


// Reads parameter 0, where Bands, Groups, GroupHeader and GroupFooter take their index; their
// result goes to parameter 1.
Integer ReportIndexParam(TraParamList* params) {
  Integer index = 0;
  params->ReadParamValue(0, &index);
  return index;
}

}  // namespace

// ---- custom reports ----

TClass TraTppCustomReportRTTI::RefClass() const { return TppCustomReport::StaticClass(); }

void TraTppCustomReportRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const ReportProp& prop : kCustomReportProps)
    if (prop.Listed) AddReportName(list, prop.Name);
  // These have their own branches in GetPropRec instead of table rows, so they are added by hand.
  // GetBand, ParentReport and Engine are answered there too but are not added here.
  for (const char* name : {"Bands", "Groups", "MainReport", "Stop", "PageLimitReached"}) AddReportName(list, name);
}

void TraTppCustomReportRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  // The published events, without the producer's own additions.
  TraRTTI::GetEventList(aClass, list);
  for (const ReportEvent& event : kCustomReportEvents) AddReportName(list, event.Name);
  // Has no row in kCustomReportEvents, so its record is asked of the inherited description.
  AddReportName(list, "OnPrintingComplete");
}

// Tries the two tables first, then the names that need a class, an enumeration or a call. A name
// that matches none leaves rec to the inherited description, whose answer is returned as it is.
bool TraTppCustomReportRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const ReportProp* prop = FindReportEntry(kCustomReportProps, name)) {
    PropToRec(prop->Name, prop->DataType, prop->ReadOnly, rec);
  } else if (const ReportEvent* event = FindReportEntry(kCustomReportEvents, name)) {
    // The flag is true for OnNoData, the one event in this table for which GetParams builds a
    // parameter list.
    EventToRec(event->Name, event->Id, event->Id == ppEvent::ReportNoData, rec);
  } else if (SameText(name, "Bands")) {
    ClassFunctionToRec("Bands", TppBand::StaticClass(), rec);
  } else if (SameText(name, "Groups")) {
    ClassFunctionToRec("Groups", TppGroup::StaticClass(), rec);
  } else if (SameText(name, "GetBand")) {
    ClassFunctionToRec("GetBand", TppBand::StaticClass(), rec);
  } else if (SameText(name, "Stop") || SameText(name, "PageLimitReached")) {
    // The name is chosen again so that the record carries the proper spelling, whatever case the
    // script used.
    MethodToRec(SameText(name, "Stop") ? "Stop" : "PageLimitReached", false, rec);
  } else if (SameText(name, "MainReport") || SameText(name, "ParentReport")) {
    ClassPropToRec(SameText(name, "MainReport") ? "MainReport" : "ParentReport", TppCustomReport::StaticClass(), true,
                   rec);
  } else if (SameText(name, "Engine")) {
    ClassPropToRec("Engine", TppCustomEngine::StaticClass(), true, rec);
  } else if (SameText(name, "ReportDesigner")) {
    ClassPropToRec("ReportDesigner", TWinControl::StaticClass(), true, rec);
  } else if (SameText(name, "ColumnPositions")) {
    ClassPropToRec("ColumnPositions", TStrings::StaticClass(), false, rec);
  } else if (SameText(name, "DataPipeline")) {
    ClassPropToRec("DataPipeline", TppDataPipeline::StaticClass(), false, rec);
  } else if (SameText(name, "Template")) {
    ClassPropToRec("Template", TppReportTemplate::StaticClass(), false, rec);
  } else if (SameText(name, "PassSetting")) {
    // The enumeration is described by its type name, but the value itself travels as a single Byte
    // in GetPropValue and SetPropValue.
    EnumPropToRec("PassSetting", "TppPassSettingType", false, rec);
  } else if (SameText(name, "Units")) {
    EnumPropToRec("Units", "TppUnitType", false, rec);
  } else {
    return inherited::GetPropRec(aClass, name, rec);
  }
  return true;
}

std::unique_ptr<TraParamList> TraTppCustomReportRTTI::GetParams(const String& name) const {
  if (SameText(name, "Bands")) return ppIndexedFunctionParams(TppBand::StaticClass());
  if (SameText(name, "Groups")) return ppIndexedFunctionParams(TppGroup::StaticClass());
  if (SameText(name, "GetBand")) {
    // The order fixes the positions CallMethod uses: 0 for the band type, 1 for the group index, 2
    // for the result. A parameter put in between would have to move them there too.
    auto params = std::make_unique<TraParamList>();
    params->AddParam("BandType", daEnum, nullptr, "TppBandType", false, false);
    params->AddParam("GroupIndex", daInteger, nullptr, String(), false, false);
    params->AddParam("Result", daClass, TppBand::StaticClass(), String(), false, false);
    return params;
  }
  if (SameText(name, "OnNoData")) {
    // The dialog and the draw command are described as plain TObject, so the list names no
    // particular class for either.
    auto params = std::make_unique<TraParamList>();
    params->AddParam("aDialog", daClass, TObject::StaticClass(), String(), false, false);
    params->AddParam("aShowDialog", daBoolean, nullptr, String(), false, true);
    params->AddParam("aDrawCommand", daClass, TObject::StaticClass(), String(), false, false);
    params->AddParam("aAddDrawCommand", daBoolean, nullptr, String(), false, true);
    return params;
  }
  return inherited::GetParams(name);
}

bool TraTppCustomReportRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* report = dynamic_cast<TppCustomReport*>(object);
  // An object of another class, or nil, is left to the inherited description.
  if (!report) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "Stop") || SameText(name, "PageLimitReached")) {
    // Without an engine there is nothing to stop, yet the call still counts as handled and returns
    // true.
    if (TppCustomEngine* engine = report->GetEngine()) {
      if (SameText(name, "Stop")) engine->Stop();
      else engine->PageLimitReached();
    }
    return true;
  }
  if (SameText(name, "Bands") || SameText(name, "Groups") || SameText(name, "GetBand")) {
    // Without parameters there is neither an index to read nor a place for the result.
    if (!params) return false;
    TObject* result = nullptr;
    // Bands and Groups have one argument, so their result follows at 1; GetBand has two and moves
    // it to 2.
    int resultIndex = 1;
    if (SameText(name, "GetBand")) {
      // Read as a Byte because the band type is an enumeration, while the group index is a full
      // Integer. Both start at 0 so that neither is used unset.
      Byte kind = 0;
      Integer groupIndex = 0;
      params->ReadParamValue(0, &kind);
      params->ReadParamValue(1, &groupIndex);
      result = report->FindBand(kind, groupIndex);
      resultIndex = 2;
    } else {
      const Integer index = ReportIndexParam(params);
      const bool bands = SameText(name, "Bands");
      // An index outside the list answers none.
      const Integer count = bands ? report->BandCount() : report->GetGroupCount();
      // With three bands, 0 to 2 reach GetBand, while -1 and 3 leave the result nil. The cast
      // gives both arms of the conditional the type TObject*.
      if (index >= 0 && index < count)
        result = bands ? static_cast<TObject*>(report->GetBand(index)) : report->GetGroup(index);
    }
    // Written even when nothing was found, so the script gets nil and not whatever the parameter
    // held before.
    params->WriteParamValue(resultIndex, &result);
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

// The caller's buffer must fit the type in the record: Integer for counts and page numbers, Double
// for PrintDateTime, Single for ColumnWidth, Byte for the enumerations and a TObject pointer for
// objects. Booleans go through ppWriteScriptBoolean, which keeps their script form in one place.
// Writing another width would overrun the buffer or leave part of it unset.
bool TraTppCustomReportRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* report = dynamic_cast<TppCustomReport*>(object);
  if (!report || !value) return inherited::GetPropValue(object, name, value);
  TppCustomEngine* engine = report->GetEngine();
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  // The underscore keeps the name apart from the parameter object, which cannot be declared again
  // in this block.
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  // Before a run there is no engine: its numbers read 0 and its flags False.
  auto engineState = [engine](Integer bit) { return engine && (engine->State() & bit) != 0; };
  // Page numbers, page counts and pass flags come from the engine, but BandCount, GroupCount and
  // the settings come from the report and are right without one. spColumnWidth is the same width
  // as mmColumnWidth, converted from thousandths of a millimetre to screen pixels.
  if (SameText(name, "AbsolutePageNo") || SameText(name, "AbsolutePage")) integer(engine ? engine->AbsolutePageNo() : 0);
  else if (SameText(name, "AbsolutePageCount")) integer(engine ? engine->AbsolutePageCount() : 0);
  else if (SameText(name, "PageNo") || SameText(name, "Page")) integer(engine ? engine->GetPageNo() : 0);
  else if (SameText(name, "PageCount")) integer(engine ? engine->GetPageCount() : 0);
  else if (SameText(name, "CurrentColumn")) integer(engine ? engine->CurrentColumn() : 0);
  else if (SameText(name, "PageBandCount")) integer(engine ? engine->PageBandCount() : 0);
  else if (SameText(name, "ReportBandCount")) integer(engine ? engine->ReportBandCount() : 0);
  else if (SameText(name, "FirstPass")) ppWriteScriptBoolean(value, engineState(ppEngineState::FirstPass));
  else if (SameText(name, "SecondPass")) ppWriteScriptBoolean(value, engineState(ppEngineState::SecondPass));
  else if (SameText(name, "DonePrinting")) ppWriteScriptBoolean(value, engine && engine->DonePrinting());
  else if (SameText(name, "PrintDateTime")) *static_cast<Double*>(value) = engine ? engine->Page()->PrintDateTime() : 0;
  else if (SameText(name, "BandCount")) integer(report->BandCount());
  else if (SameText(name, "GroupCount")) integer(report->GetGroupCount());
  else if (SameText(name, "mmColumnWidth")) integer(report->mmColumnWidth());
  else if (SameText(name, "spColumnWidth"))
    integer(ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, static_cast<Single>(report->mmColumnWidth())));
  else if (SameText(name, "Modified")) ppWriteScriptBoolean(value, report->Modified());
  else if (SameText(name, "PrintingAsSubReport")) ppWriteScriptBoolean(value, report->PrintingAsSubReport());
  else if (SameText(name, "AutoStop")) ppWriteScriptBoolean(value, report->AutoStop());
  else if (SameText(name, "SaveAsTemplate")) ppWriteScriptBoolean(value, report->SaveAsTemplate());
  else if (SameText(name, "Columns")) integer(report->Columns());
  else if (SameText(name, "PageLimit")) integer(report->PageLimit());
  else if (SameText(name, "ColumnWidth")) *static_cast<Single*>(value) = report->GetColumnWidth();
  else if (SameText(name, "PassSetting")) *static_cast<Byte*>(value) = static_cast<Byte>(report->PassSetting());
  else if (SameText(name, "Units")) *static_cast<Byte*>(value) = static_cast<Byte>(report->Units());
  else if (SameText(name, "MainReport")) object_(report->GetMainReport());
  else if (SameText(name, "ParentReport")) object_(report->ParentReport());
  else if (SameText(name, "Engine")) object_(engine);
  else if (SameText(name, "ReportDesigner")) object_(report->ReportDesigner());
  else if (SameText(name, "ColumnPositions")) object_(report->ColumnPositions());
  else if (SameText(name, "DataPipeline")) object_(report->DataPipeline());
  else if (SameText(name, "Template")) object_(report->Template());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Returns false for a write it refuses and true once a setter was called. The setters do their own
// checks; here only the type of objects is tested, while numbers and enumeration bytes are passed
// on as they come.
bool TraTppCustomReportRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* report = dynamic_cast<TppCustomReport*>(object);
  if (!report || !value) return inherited::SetPropValue(object, name, value);
  auto integer = [value] { return *static_cast<const Integer*>(value); };
  auto given = [value] { return *static_cast<TObject* const*>(value); };
  // Tested first so that a read-only name ends here: PageNo is refused at once, while PageLimit
  // goes on to its setter. A name outside the table also goes on.
  if (const ReportProp* prop = FindReportEntry(kCustomReportProps, name); prop && prop->ReadOnly) return false;
  if (SameText(name, "Modified")) report->SetModified(ppReadScriptBoolean(value));
  else if (SameText(name, "AutoStop")) report->SetAutoStop(ppReadScriptBoolean(value));
  else if (SameText(name, "SaveAsTemplate")) report->SetSaveAsTemplate(ppReadScriptBoolean(value));
  else if (SameText(name, "Columns")) report->SetColumns(integer());
  else if (SameText(name, "PageLimit")) report->SetPageLimit(integer());
  else if (SameText(name, "ColumnWidth")) report->SetColumnWidth(*static_cast<const Single*>(value));
  else if (SameText(name, "PassSetting"))
    report->SetPassSetting(static_cast<TppPassSettingType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "Units")) report->SetUnits(static_cast<TppUnitType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "ColumnPositions")) {
    auto* strings = dynamic_cast<TStrings*>(given());
    // A nil value fails the cast too, so ColumnPositions cannot be set to nil.
    if (!strings) return false;
    report->SetColumnPositions(strings);
  } else if (SameText(name, "DataPipeline")) {
    auto* pipeline = dynamic_cast<TppDataPipeline*>(given());
    // Unlike ColumnPositions, nil is accepted and passed on to the setter; only an object of
    // another class is refused.
    if (given() && !pipeline) return false;
    report->SetDataPipeline(pipeline);
  } else if (SameText(name, "Template") || SameText(name, "MainReport") || SameText(name, "ParentReport") ||
             SameText(name, "Engine") || SameText(name, "ReportDesigner")) {
    return false;
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- banded reports ----

TClass TraTppBandedReportRTTI::RefClass() const { return TppBandedReport::StaticClass(); }

void TraTppBandedReportRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  // Adds just the short names, so each band appears once although two names reach it.
  for (const BandedReportBand& band : kBandedReportBands) AddReportName(list, band.Name);
}

bool TraTppBandedReportRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  const BandedReportBand* band = FindBandName(name);
  if (!band) return inherited::GetPropRec(aClass, name, rec);
  // The record carries the short name, so HeaderBand is described as Header. Group bands become
  // functions and the others read-only properties of their own band class.
  if (IsGroupBandName(*band)) ClassFunctionToRec(band->Name, band->BandClass(), rec);
  else ClassPropToRec(band->Name, band->BandClass(), true, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppBandedReportRTTI::GetParams(const String& name) const {
  const BandedReportBand* band = FindBandName(name);
  // The other bands are properties and have no parameters here, so their names go on to the
  // inherited description like unknown ones.
  if (!band || !IsGroupBandName(*band)) return inherited::GetParams(name);
  return ppIndexedFunctionParams(band->BandClass());
}

bool TraTppBandedReportRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* report = dynamic_cast<TppBandedReport*>(object);
  const BandedReportBand* band = FindBandName(name);
  if (!report || !band || !IsGroupBandName(*band)) return inherited::CallMethod(object, name, params, get);
  if (!params) return false;
  // The index is a group index, not a position among the report's bands as in Bands:
  // GroupHeader(1) asks for the header with group index 1. It is not checked against a count here;
  // what FindBand returns is written as the result.
  TObject* result = report->FindBand(band->Kind, ReportIndexParam(params));
  params->WriteParamValue(1, &result);
  return true;
}

bool TraTppBandedReportRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* report = dynamic_cast<TppBandedReport*>(object);
  const BandedReportBand* band = FindBandName(name);
  // A group band cannot be read as a property, since there would be no index to say which one is
  // meant.
  if (!report || !value || !band || IsGroupBandName(*band)) return inherited::GetPropValue(object, name, value);
  // Reading the detail band creates it, as the report's own getter does.
  *static_cast<TObject**>(value) =
      band->Kind == ppBandKindNo::Detail ? report->GetDetailBand() : report->FindBand(band->Kind);
  return true;
}

// ---- reports ----

TClass TraTppReportRTTI::RefClass() const { return TppReport::StaticClass(); }

void TraTppReportRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  // PreviewForm is just listed here, and its record and value are asked of the inherited
  // description. Parameters has its own branches in GetPropRec, GetPropValue and SetPropValue.
  AddReportName(list, "PreviewForm");
  AddReportName(list, "Parameters");
}

void TraTppReportRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  inherited::GetEventList(aClass, list);
  // These follow the inherited events, and a name already in the list is not added twice.
  for (const ReportEvent& event : kReportEvents) AddReportName(list, event.Name);
}

bool TraTppReportRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // ActiveReport and CachePages are answered here but not added by GetPropList. Among the events,
  // OnOutlineNodeCreate alone gets the flag set, to match the parameter list that GetParams builds
  // for it.
  if (SameText(name, "Parameters")) ClassPropToRec("Parameters", TppParameterList::StaticClass(), false, rec);
  else if (SameText(name, "ActiveReport")) ClassPropToRec("ActiveReport", TppCustomReport::StaticClass(), true, rec);
  else if (SameText(name, "CachePages")) PropToRec("CachePages", daBoolean, false, rec);
  else if (const ReportEvent* event = FindReportEntry(kReportEvents, name))
    EventToRec(event->Name, event->Id, event->Id == ppEvent::ReportOutlineNodeCreate, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppReportRTTI::GetParams(const String& name) const {
  if (!SameText(name, "OnOutlineNodeCreate")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  // The node comes first and the answer second, and the flag that GetPropRec sets for this event
  // relies on this list being here.
  params->AddParam("Node", daClass, TppOutlineNode::StaticClass(), String(), false, false);
  params->AddParam("Accept", daBoolean, nullptr, String(), false, true);
  return params;
}

bool TraTppReportRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* report = dynamic_cast<TppReport*>(object);
  // A custom or banded report that is no TppReport fails the cast and is still served by the
  // inherited description.
  if (!report || !value) return inherited::GetPropValue(object, name, value);
  // The report a script runs in is the report itself; a subreport's script reaches its own
  // report through the component.
  if (SameText(name, "ActiveReport")) *static_cast<TObject**>(value) = report;
  else if (SameText(name, "Parameters")) *static_cast<TObject**>(value) = report->GetParameters();
  else if (SameText(name, "CachePages")) ppWriteScriptBoolean(value, report->CachePages());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppReportRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* report = dynamic_cast<TppReport*>(object);
  if (!report || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Parameters")) {
    auto* parameters = dynamic_cast<TppParameterList*>(*static_cast<TObject* const*>(value));
    // Refuses nil as well as an object of another class, so SetParameters is given a real list
    // each time.
    if (!parameters) return false;
    report->SetParameters(parameters);
  } else if (SameText(name, "CachePages")) {
    report->SetCachePages(ppReadScriptBoolean(value));
  } else if (SameText(name, "ActiveReport")) {
    // Refused here, in line with its read-only record, instead of being offered to the inherited
    // description.
    return false;
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// Enters the descriptions from the most general report class to the most specific.
void RegisterReportDescriptions() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomReportRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppBandedReportRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppReportRTTI>());
}

// Takes the descriptions out in the reverse order, so the more general ones stay until the
// specific ones are gone.
void UnregisterReportDescriptions() {
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppReportRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppBandedReportRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppCustomReportRTTI>());
}
