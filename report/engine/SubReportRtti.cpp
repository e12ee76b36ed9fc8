/*
 * Makes a subreport's properties and methods reachable by name at run time. `GetPropList` and
 * `GetPropRec` tell which names exist and of what type, `GetParams` describes the arguments of the
 * callable ones, and `GetPropValue`, `SetPropValue` and `CallMethod` then act on a live object.
 * Values travel through untyped pointers, so the type declared in `GetPropRec` must agree with the
 * casts in the getter and setter. Names are compared without regard to case, and a name not
 * handled here goes on to the inherited class.
 */
#include "report/engine/SubReportRtti.h"

#include "platform/runtime/Strings.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Report.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/engine/SubReport.h"
#include "report/foundation/ScriptParams.h"

namespace {

// Feeds both the property list and the Boolean records. `GetPropValue` and `SetPropValue` name
// each switch themselves, so a new one needs a branch in both as well as an entry here.
const char* const kSubReportSwitches[] = {"ExpandAll", "NewPrintJob", "ParentPrinterSetup", "ResetPageNo", "TraverseAllData"};

bool IsSubReportSwitch(const String& name) {
  for (const char* boolean : kSubReportSwitches)
    if (SameText(name, boolean)) return true;
  return false;
}

// Booleans cross the untyped pointer as one byte, 0 or 1, the same form `SetPropValue` reads back;
// the caller's storage must be a byte wide at least.
void WriteSwitch(void* value, bool flag) { *static_cast<Byte*>(value) = flag ? 1 : 0; }

}  // namespace

TClass TraTppSubReportRTTI::RefClass() const { return TppSubReport::StaticClass(); }

void TraTppSubReportRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  // The inherited call comes first, so the checks below see the names it has added and don't list
  // one twice.
  if (!list) return;
  for (const char* name : {"Count", "ExpansionCount", "CreateReport", "CurrentExpansionKey", "CurrentReportKey",
                           "DrillDownExpanded", "DrillDownComponent", "Expansions", "PrintBehavior", "Report"})
    if (list->IndexOf(name) < 0) list->AddProp(name);
  for (const char* name : kSubReportSwitches)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppSubReportRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The flag before `rec` marks a read-only property: Count passes true and has no branch in
  // `SetPropValue`, while the switches pass false and have one.
  if (SameText(name, "Count") || SameText(name, "ExpansionCount")) PropToRec(name, daInteger, true, rec);
  else if (SameText(name, "CurrentExpansionKey") || SameText(name, "CurrentReportKey")) PropToRec(name, daString, true, rec);
  else if (SameText(name, "DrillDownExpanded")) PropToRec("DrillDownExpanded", daBoolean, true, rec);
  else if (IsSubReportSwitch(name)) PropToRec(name, daBoolean, false, rec);
  else if (SameText(name, "DrillDownComponent")) ClassPropToRec("DrillDownComponent", TppComponent::StaticClass(), false, rec);
  else if (SameText(name, "Report")) ClassPropToRec("Report", TppCustomReport::StaticClass(), true, rec);
  else if (SameText(name, "PrintBehavior")) EnumPropToRec("PrintBehavior", "TppPrintBehaviorType", false, rec);
  else if (SameText(name, "CreateReport")) MethodToRec("CreateReport", true, rec);
  else if (SameText(name, "Expansions")) FunctionToRec("Expansions", rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTppSubReportRTTI::GetParams(const String& name) const {
  auto params = std::make_unique<TraParamList>();
  if (SameText(name, "CreateReport")) {
    // The order of the parameters is a contract with `CallMethod`, which reads and writes them by
    // position: the master report at 0, and for Expansions the index at 0 and the result at 1.
    params->AddParam("MasterReport", daClass, TppReport::StaticClass(), String(), false, false);
  } else if (SameText(name, "Expansions")) {
    params->AddParam("Index", daInteger, nullptr, String(), false, false);
    params->AddParam("Result", daString, nullptr, String(), false, false);
  } else {
    return inherited::GetParams(name);
  }
  return params;
}

bool TraTppSubReportRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* subReport = dynamic_cast<TppSubReport*>(object);
  // Both branches below need a subreport and a parameter list; `get` matters only to the inherited
  // call.
  if (!subReport || !params) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "CreateReport")) {
    TObject* master = nullptr;
    params->ReadParamValue(0, &master);
    // An object that is no report becomes null here, and `CreateReport` does nothing without a
    // master; the call still counts as handled.
    subReport->CreateReport(dynamic_cast<TppCustomReport*>(master));
    return true;
  }
  if (SameText(name, "Expansions")) {
    Integer index = 0;
    params->ReadParamValue(0, &index);
    // An index outside the list is refused rather than read.
    if (index < 0 || index >= subReport->Expansions()->Count()) return false;
    String key = subReport->Expansions()->Strings(index);
    params->WriteParamValue(1, &key);
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

bool TraTppSubReportRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* s = dynamic_cast<TppSubReport*>(object);
  if (!s || !value) return inherited::GetPropValue(object, name, value);
  // The caller must pass storage of the declared type: an `Integer`, a `String`, an object
  // pointer, or one byte for the switches and the behaviour. Reading DrillDownComponent can change
  // the subreport, as its getter forgets a component that has left the band.
  if (SameText(name, "Count")) *static_cast<Integer*>(value) = s->Count();
  else if (SameText(name, "ExpansionCount")) *static_cast<Integer*>(value) = s->Expansions()->Count();
  else if (SameText(name, "CurrentExpansionKey")) *static_cast<String*>(value) = s->CurrentExpansionKey();
  else if (SameText(name, "CurrentReportKey")) *static_cast<String*>(value) = s->CurrentReportKey();
  else if (SameText(name, "DrillDownExpanded")) WriteSwitch(value, s->DrillDownExpanded());
  else if (SameText(name, "ExpandAll")) WriteSwitch(value, s->ExpandAll());
  else if (SameText(name, "NewPrintJob")) WriteSwitch(value, s->NewPrintJob());
  else if (SameText(name, "ParentPrinterSetup")) WriteSwitch(value, s->ParentPrinterSetup());
  else if (SameText(name, "ResetPageNo")) WriteSwitch(value, s->ResetPageNo());
  else if (SameText(name, "TraverseAllData")) WriteSwitch(value, s->TraverseAllData());
  else if (SameText(name, "DrillDownComponent")) *static_cast<TObject**>(value) = s->DrillDownComponent();
  else if (SameText(name, "Report")) *static_cast<TObject**>(value) = s->Report();
  else if (SameText(name, "PrintBehavior")) *static_cast<Byte*>(value) = static_cast<Byte>(s->PrintBehavior());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppSubReportRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* s = dynamic_cast<TppSubReport*>(object);
  if (!s || !value) return inherited::SetPropValue(object, name, value);
  // Read before the name is known, so `value` must point to at least one readable byte whatever
  // the property; only the switches use the result.
  const bool flag = *static_cast<const Byte*>(value) != 0;
  // Each value goes through the public setter, with its side effects: NewPrintJob set to true also
  // makes the subreport a section. True is returned even when the setter declines the value.
  if (SameText(name, "ExpandAll")) s->SetExpandAll(flag);
  else if (SameText(name, "NewPrintJob")) s->SetNewPrintJob(flag);
  else if (SameText(name, "ParentPrinterSetup")) s->SetParentPrinterSetup(flag);
  else if (SameText(name, "ResetPageNo")) s->SetResetPageNo(flag);
  else if (SameText(name, "TraverseAllData")) s->SetTraverseAllData(flag);
  else if (SameText(name, "PrintBehavior"))
    s->SetPrintBehavior(static_cast<TppPrintBehaviorType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "DrillDownComponent")) {
    TObject* given = *static_cast<TObject* const*>(value);
    auto* component = dynamic_cast<TppComponent*>(given);
    // Null is let through and clears the component. An object of another class is refused, since
    // the failed cast would otherwise clear it too.
    if (given && !component) return false;
    s->SetDrillDownComponent(component);
  } else {
    // Read-only names such as Count also end up here, having no branch above.
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// Makes the class known to `TraRTTI`; the lookups above are reached through that registration.
void RegisterSubReportRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppSubReportRTTI>());
}
