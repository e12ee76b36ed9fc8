/*
 * Produces the value and the text of a report variable that draws on the clock, the printer setup
 * or the page in work, and describes its kind to scripts. GetValueText asks GetValue, which gets
 * page numbers and print time from PageInfo, and then formats the result by the type GetDataType
 * names. The kind set through SetVarType steers all of this and travels on to the draw command.
 * The message table and the kinds must stay in the same order, because KindName uses the kind as
 * an index into it.
 */
#include "report/engine/SystemVariable.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The designer's names of the kinds, in TppVarType order; 1127 "Document Name" loses its spaces.
constexpr int kVarTypeMessages[] = {303, 304, 1127, 305, 306, 307, 308, 309, 310, 311};

// These are the kinds GetDataType reports as dtString. GetValueText takes their text as it is, so
// a new text kind has to be added in both places.
bool IsTextKind(TppVarType kind) {
  return kind == vtDocumentName || kind == vtPageSet || kind == vtPageSetDesc || kind == vtPageNoDesc;
}

}  // namespace

TppSystemVariable::TppSystemVariable(TComponent* AOwner) : TppCustomVariable(AOwner) {
  // PropertiesToDrawCommand hands the kind only to a TppDrawVar, so this choice of class is what
  // lets the kind reach the page.
  SetDrawCommandClass(TppDrawVar::StaticClass());
  SetDefaultProp("VarType", etValueList);
}

void TppSystemVariable::SetVarType(TppVarType value) {
  varType_ = value;
  // While the variable is being read or loaded the kind is only stored: the report's pass setting,
  // the caption and the change notices are left alone.
  if (IsReadingOrLoading()) return;
  // Changing to another kind later does not take the two-pass setting back.
  if (value == vtPageSet || value == vtPageSetDesc)
    if (TppCustomReport* main = GetMainReport()) main->SetPassSetting(psTwoPass);
  if (InDesigner() && !IsPrinting()) {
    SetCaption(GetText());
    PropertyChanged();
  }
  ReportChanged();
}

void TppSystemVariable::SetDisplayFormat(const String& value) {
  // The new format has to be stored first, because GetText below already formats with it.
  inherited::SetDisplayFormat(value);
  if (InDesigner() && !IsPrinting()) SetCaption(GetText());
}

TppDataType TppSystemVariable::GetDataType() {
  switch (varType_) {
    case vtDate: return dtDate;
    case vtDateTime:
    case vtPrintDateTime: return dtDateTime;
    case vtDocumentName:
    case vtPageSet:
    case vtPageSetDesc:
    case vtPageNoDesc: return dtString;
    case vtPageCount:
    case vtPageNo: return dtInteger;
    case vtTime: return dtTime;
  }
  // Reached only by a value outside the ten kinds.
  return dtNotKnown;
}

void TppSystemVariable::PageInfo(Integer& aPageNo, Integer& aPageCount, TDateTime& aPrintDateTime) {
  // These three values are the complete answer in the designer or without a report; printing
  // overwrites them below.
  aPageNo = 1;
  aPageCount = 1;
  aPrintDateTime = Now();
  TppCustomReport* report = GetReport();
  if (!report || !IsPrinting()) return;
  // The page in work carries the numbers the engine gives it, per group when a group
  // restarts the numbering.
  TppPage* page = report->Engine()->Page();
  aPageNo = page->PageNo();
  aPageCount = page->PageCount();
  // A print time of 0 means the page has none, and the current time set above stays.
  if (page->PrintDateTime() != 0) aPrintDateTime = page->PrintDateTime();
}

Variant TppSystemVariable::GetValue() {
  Integer pageNo = 1;
  Integer pageCount = 1;
  TDateTime printDateTime = 0;
  // vtPrintDateTime uses the time fetched here, which stays the same for a page that carries one,
  // while vtDateTime asks the clock at each call.
  PageInfo(pageNo, pageCount, printDateTime);
  switch (varType_) {
    case vtDate: return Variant::FromDate(Date());
    case vtDateTime: return Variant::FromDate(Now());
    case vtDocumentName: {
      TppCustomReport* report = GetReport();
      return Variant(report ? report->PrinterSetup()->DocumentName() : String());
    }
    case vtPrintDateTime: return Variant::FromDate(printDateTime);
    case vtPageCount: return Variant(pageCount);
    case vtPageNo: return Variant(pageNo);
    case vtTime: return Variant::FromDate(Time());
    case vtPageSet:
    case vtPageSetDesc:
    case vtPageNoDesc: {
      String text;
      ppMakeSystemVarText(varType_, pageNo, pageCount, printDateTime, true, text);
      return Variant(text);
    }
  }
  return Variant();
}

void TppSystemVariable::GetValueText(String& aText) {
  // With a handler on OnFormat, ppFormatValue does not get the display format; the handler
  // receives it instead, together with the raw value and the text built so far.
  const Variant value = GetValue();
  if (IsTextKind(varType_)) aText = value.IsEmpty() ? String() : value.AsString();
  else aText = ppFormatValue(OnFormat.Assigned() ? String() : GetDisplayFormat(), GetDataType(), value);
  OnFormat.CallIfAssigned(this, GetDisplayFormat(), GetDataType(), value, aText);
}

void TppSystemVariable::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  if (auto* command = dynamic_cast<TppDrawVar*>(aDrawCommand)) command->SetVarType(varType_);
}

String TppSystemVariable::KindName() const {
  const int index = static_cast<int>(varType_);
  // Keeps a kind outside the table from reading past its end. Inside it, index 2 loads message
  // 1127, and "Document Name" comes out as "DocumentName".
  if (index < 0 || index >= static_cast<int>(std::size(kVarTypeMessages))) return String();
  return StringReplace(ppLoadStr(kVarTypeMessages[index]), " ", "", {rfReplaceAll});
}

String TppSystemVariable::GetDescription() { return UserName() + ": " + KindName(); }

String TppSystemVariable::GetDefaultPropHint() { return ppLoadStr(378); }

void TppSystemVariable::GetDefaultPropList(TStrings* aList) {
  if (!aList) return;
  aList->Clear();
  // The names are built as in KindName and listed in table order, so a name's position in the list
  // is the number of its kind.
  for (int message : kVarTypeMessages) aList->Add(StringReplace(ppLoadStr(message), " ", "", {rfReplaceAll}));
}

void TppSystemVariable::Publish(TPublisher<TppSystemVariable>& p) {
  p.Property("DisplayFormat", &TppSystemVariable::GetDisplayFormat,
             [](TppSystemVariable& v, const String& value) { v.SetDisplayFormat(value); });
  p.Property("OnFormat", &TppSystemVariable::OnFormat);
  p.Property("VarType", &TppSystemVariable::VarType, &TppSystemVariable::SetVarType).Default(vtDate);
  PublishTextAppearance(p, true);
  PublishComponentBasics(p);
}

// ---- scripting description -------------------------------------------------------------

void TraTppSystemVariableRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  // The check keeps VarType from appearing twice when the inherited list has it already.
  if (list && list->IndexOf("VarType") < 0) list->AddProp("VarType");
}

bool TraTppSystemVariableRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "VarType")) return inherited::GetPropRec(aClass, name, rec);
  EnumPropToRec("VarType", "TppVarType", true, rec);
  return true;
}

bool TraTppSystemVariableRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* variable = dynamic_cast<TppSystemVariable*>(object);
  // The buffer behind value must hold one byte for VarType. Another object, a null buffer or
  // another name goes to the inherited method.
  if (!variable || !value || !SameText(name, "VarType")) return inherited::GetPropValue(object, name, value);
  *static_cast<Byte*>(value) = static_cast<Byte>(variable->VarType());
  return true;
}

bool TraTppSystemVariableRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* variable = dynamic_cast<TppSystemVariable*>(object);
  if (!variable || !value || !SameText(name, "VarType")) return inherited::SetPropValue(object, name, value);
  // Going through SetVarType gives a script's assignment the same effects as one in the designer,
  // including the switch to two passes.
  variable->SetVarType(static_cast<TppVarType>(*static_cast<const Byte*>(value)));
  return true;
}

void RegisterSystemVariableRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppSystemVariableRTTI>());
}
