// Names are found without case; anything the crosstab does not know goes to the stretchable's
// description.
#include "report/crosstab/CrossTabRtti.h"

#include "platform/runtime/Strings.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/ScriptValues.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ScriptParams.h"

namespace {

struct CrossTabEvent {
  const char* name;
  Integer id;
};

constexpr CrossTabEvent kEvents[] = {
    {"BeforeCalc", ppEvent::CrossTabBeforeCalc},
    {"AfterCalc", ppEvent::CrossTabAfterCalc},
    {"OnCalcDimensionValue", ppEvent::CrossTabCalcDimensionValue},
    {"OnFormatCell", ppEvent::CrossTabFormatCell},
    {"OnGetCaptionText", ppEvent::CrossTabGetCaptionText},
    {"OnGetDimensionName", ppEvent::CrossTabGetDimensionName},
    {"OnGetDimensionCaption", ppEvent::CrossTabGetDimensionCaption},
    {"OnGetDimensionValue", ppEvent::CrossTabGetDimensionValue},
    {"OnGetTotalCaptionText", ppEvent::CrossTabGetTotalCaptionText},
    {"OnGetTotalValueText", ppEvent::CrossTabGetTotalValueText},
    {"OnGetValueText", ppEvent::CrossTabGetValueText},
    {"OnTraverseRecord", ppEvent::CrossTabTraverseRecord},
};

const char* const kCounts[] = {"ColumnDefCount", "RowDefCount", "ValueDefCount", "ColumnGrandTotalCount",
                               "RowGrandTotalCount"};

struct ListFunction {
  const char* name;
  TClass (*resultClass)();
};

const ListFunction kLists[] = {
    {"ColumnDefs", [] { return TppColumnDef::StaticClass(); }},
    {"RowDefs", [] { return TppRowDef::StaticClass(); }},
    {"ValueDefs", [] { return TppValueDef::StaticClass(); }},
    {"ColumnGrandTotals", [] { return TppGrandTotal::StaticClass(); }},
    {"RowGrandTotals", [] { return TppGrandTotal::StaticClass(); }},
};

const ListFunction* FindList(const String& name) {
  for (const ListFunction& list : kLists)
    if (SameText(name, list.name)) return &list;
  return nullptr;
}

void AddTextEventParams(TraParamList& params) {
  params.AddParam("aElement", daClass, TppElement::StaticClass(), String(), false, false);
  params.AddParam("aColumn", daInteger, nullptr, String(), false, false);
  params.AddParam("aRow", daInteger, nullptr, String(), false, false);
  params.AddParam("aDisplayFormat", daString, nullptr, String(), true, false);
  params.AddParam("aValue", daVariant, nullptr, String(), false, false);
  params.AddParam("aText", daString, nullptr, String(), false, true);
}

}  // namespace

TClass TraTppCrossTabRTTI::RefClass() const { return TppCrossTab::StaticClass(); }

bool TraTppCrossTabRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  for (const CrossTabEvent& event : kEvents)
    if (SameText(name, event.name)) {
      EventToRec(event.name, event.id, event.id != ppEvent::CrossTabBeforeCalc && event.id != ppEvent::CrossTabAfterCalc,
                 rec);
      return true;
    }
  for (const char* count : kCounts)
    if (SameText(name, count)) {
      PropToRec(count, daInteger, true, rec);
      return true;
    }
  if (const ListFunction* list = FindList(name)) ClassFunctionToRec(list->name, list->resultClass(), rec);
  else if (SameText(name, "Calculating")) PropToRec("Calculating", daBoolean, true, rec);
  else if (SameText(name, "Modified")) PropToRec("Modified", daBoolean, true, rec);
  else if (SameText(name, "Matrix")) ClassPropToRec("Matrix", TppMatrix::StaticClass(), true, rec);
  else if (SameText(name, "Draw")) PropToRec("Draw", daBoolean, false, rec);
  else if (SameText(name, "GridLines")) PropToRec("GridLines", daBoolean, false, rec);
  else if (SameText(name, "Pagination")) EnumPropToRec("Pagination", "TppCrossTabPaginationType", false, rec);
  else if (SameText(name, "Style")) PropToRec("Style", daString, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppCrossTabRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  auto add = [&params](const char* param, TraDataType type, TClass cls, bool isVar) {
    params->AddParam(param, type, cls, String(), false, isVar);
  };
  if (const ListFunction* list = FindList(name)) {
    add("Index", daInteger, nullptr, false);
    add("Result", daClass, list->resultClass(), false);
  } else if (SameText(name, "OnCalcDimensionValue")) {
    add("aDimension", daClass, TppDimension::StaticClass(), false);
    add("aValue", daVariant, nullptr, true);
  } else if (SameText(name, "OnFormatCell")) {
    add("aElement", daClass, TppElement::StaticClass(), false);
    add("aColumn", daInteger, nullptr, false);
    add("aRow", daInteger, nullptr, false);
  } else if (SameText(name, "OnGetCaptionText") || SameText(name, "OnGetTotalValueText") ||
             SameText(name, "OnGetValueText")) {
    AddTextEventParams(*params);
  } else if (SameText(name, "OnGetDimensionName") || SameText(name, "OnGetDimensionCaption")) {
    add("aDimension", daClass, TppDimension::StaticClass(), false);
    add(SameText(name, "OnGetDimensionName") ? "aName" : "aCaption", daString, nullptr, true);
  } else if (SameText(name, "OnGetDimensionValue")) {
    add("aDimension", daClass, TppDimension::StaticClass(), false);
    add("aValue", daVariant, nullptr, true);
    add("aSkip", daBoolean, nullptr, true);
  } else if (SameText(name, "OnGetTotalCaptionText")) {
    add("aElement", daClass, TppElement::StaticClass(), false);
    add("aColumn", daInteger, nullptr, false);
    add("aRow", daInteger, nullptr, false);
    add("aText", daString, nullptr, true);
  } else if (SameText(name, "OnTraverseRecord")) {
    add("aDataPipeline", daClass, TppDataPipeline::StaticClass(), false);
    add("aSkipRecord", daBoolean, nullptr, true);
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppCrossTabRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* crossTab = dynamic_cast<TppCrossTab*>(object);
  const ListFunction* list = FindList(name);
  if (!crossTab || !list) return inherited::CallMethod(object, name, params, get);
  if (!params || params->Count() < 2) return false;
  Integer index = 0;
  params->ReadParamValue(0, &index);
  TObject* result = nullptr;
  if (SameText(list->name, "ColumnDefs")) result = crossTab->ColumnDefs(index);
  else if (SameText(list->name, "RowDefs")) result = crossTab->RowDefs(index);
  else if (SameText(list->name, "ValueDefs")) result = crossTab->ValueDefs(index);
  else if (SameText(list->name, "ColumnGrandTotals")) result = crossTab->ColumnGrandTotals(index);
  else result = crossTab->RowGrandTotals(index);
  params->WriteParamValue(1, &result);
  return true;
}

bool TraTppCrossTabRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* crossTab = dynamic_cast<TppCrossTab*>(object);
  if (!crossTab || !value) return inherited::GetPropValue(object, name, value);
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  if (SameText(name, "ColumnDefCount")) integer(crossTab->ColumnDefCount());
  else if (SameText(name, "RowDefCount")) integer(crossTab->RowDefCount());
  else if (SameText(name, "ValueDefCount")) integer(crossTab->ValueDefCount());
  else if (SameText(name, "ColumnGrandTotalCount")) integer(crossTab->ColumnGrandTotalCount());
  else if (SameText(name, "RowGrandTotalCount")) integer(crossTab->RowGrandTotalCount());
  else if (SameText(name, "Calculating")) ppWriteScriptBoolean(value, crossTab->Calculating());
  else if (SameText(name, "Modified")) ppWriteScriptBoolean(value, crossTab->Modified());
  else if (SameText(name, "Draw")) ppWriteScriptBoolean(value, crossTab->Draw());
  else if (SameText(name, "GridLines")) ppWriteScriptBoolean(value, crossTab->GridLines());
  else if (SameText(name, "Matrix")) *static_cast<TObject**>(value) = crossTab->Matrix();
  else if (SameText(name, "Pagination")) *static_cast<Byte*>(value) = static_cast<Byte>(crossTab->Pagination());
  else if (SameText(name, "Style")) *static_cast<String*>(value) = crossTab->Style();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCrossTabRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* crossTab = dynamic_cast<TppCrossTab*>(object);
  if (!crossTab || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Draw")) crossTab->SetDraw(ppReadScriptBoolean(value));
  else if (SameText(name, "GridLines")) crossTab->SetGridLines(ppReadScriptBoolean(value));
  else if (SameText(name, "Pagination")) {
    const Byte ordinal = *static_cast<const Byte*>(value);
    if (ordinal > ctptDownThenAcross) return false;
    crossTab->SetPagination(static_cast<TppCrossTabPaginationType>(ordinal));
  } else if (SameText(name, "Style")) {
    crossTab->SetStyle(*static_cast<const String*>(value));
  } else {
    // The read-only names are answered here and refused for writing.
    for (const char* readOnly : {"Calculating", "Modified", "Matrix", "ColumnDefCount", "RowDefCount", "ValueDefCount",
                                 "ColumnGrandTotalCount", "RowGrandTotalCount"})
      if (SameText(name, readOnly)) return false;
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}
