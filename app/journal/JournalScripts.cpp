/*
 * Gives the report scripting language the function ExtractPeriod and builds the script handlers
 * that call it. Registering puts the function's class in the script engine's registry. The
 * handlers, one for each entry of the label table, are written as a program stream and returned as
 * hex digits for the layout's text form. When a report runs such a handler, the function takes the
 * run's session from the open dialog through QRJNDia and leaves the answer to ExtractPeriodText,
 * which needs no dialog.
 */
#include "app/journal/JournalScripts.h"

#include <memory>
#include <vector>

#include "app/base/PayrollDates.h"
#include "app/base/PayrollSession.h"
#include "app/base/PayrollStrings.h"
#include "app/base/ProgramRegistrations.h"
#include "app/journal/QRJNDia.h"
#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"
#include "report/script/ProgramStream.h"
#include "report/script/SystemFunction.h"

namespace {

class TExtractPeriodFunction : public TraStringFunction {
  KOVAR_CLASS(TExtractPeriodFunction, TraStringFunction)
  TExtractPeriodFunction() = default;
  String GetDeclaration() const override { return "function ExtractPeriod(Kind: String; Value: String): String;"; }
  // Outside the journal dialog there is no run to read.
  void ExecuteFunction() override {
    SetResult(QRJNDia ? ExtractPeriodText(QRJNDia->Run.Session, StringParam(0), StringParam(1)) : String());
  }
};

// The texts (by user name: the component's name without "pp") whose OnGetText asks
// ExtractPeriod, with the call's arguments.
struct ScriptedLabel {
  const char* component;
  const char* arguments;
};
// JournalSide alone hands over its own Text, so its handler replaces the side letter it receives
// by a posting key.
constexpr ScriptedLabel kScriptedLabels[] = {
    {"JournalPeriod", "'DATE', ''"},       {"JournalPeriod2", "'DATE', ''"},
    {"JournalMonth", "'MTH', ''"},         {"JournalDescription", "'DESC', ''"},
    {"JournalSide", "'DR_CR', Text"},
};

}  // namespace

String ExtractPeriodText(const TPayrollSession& Session, const String& Kind, const String& Value) {
  if (Kind == "DATE") {
    // A month outside 1 to 12 has no last day, so the text stays empty. Month 4 of 2024 gives
    // 30/04/2024.
    if (Session.PayMonth < 1 || Session.PayMonth > 12) return String();
    const Integer lastDay = GetMonthDays(Session.PayYear, Session.PayMonth);
    return TwoDigitText(lastDay) + "/" + TwoDigitText(Session.PayMonth) + "/" + IntToStr(Session.PayYear);
  }
  if (Kind == "MTH") return TwoDigitText(Session.PayMonth);
  if (Kind == "DESC") return "PAYROLL FOR THE MONTH OF " + IntToStr(Session.Period);
  if (Kind == "DR_CR") return Value == "D" ? "40" : "50";
  return String();
}

void RegisterJournalScripts() {
  TraFunctionRegistry::Register("ExtractPeriod", TExtractPeriodFunction::StaticClass());
}

void UnregisterJournalScripts() { TraFunctionRegistry::Unregister("ExtractPeriod"); }

std::string JournalCodeModuleProgramStream(const std::string& Indent) {
  std::vector<std::unique_ptr<TraEventHandler>> handlers;
  for (const ScriptedLabel& label : kScriptedLabels) {
    auto handler = std::make_unique<TraEventHandler>();
    const String name = String(label.component) + "OnGetText";
    // As a stream reads them: the names only stored, bound once the module is read.
    handler->SetLoading(true);
    handler->SetProgramName(name);
    handler->SetComponentName(label.component);
    handler->SetEventName("OnGetText");
    // For JournalMonth the body becomes Text := ExtractPeriod('MTH', '').
    handler->SetSource("procedure " + name + "(var Text: String);\r\nbegin\r\n  Text := ExtractPeriod(" +
                       label.arguments + ");\r\nend;\r\n");
    handler->SetLoading(false);
    handlers.push_back(std::move(handler));
  }
  std::vector<TraProgram*> programs;
  // These pointers only borrow; the handlers vector owns the objects and must outlive the write.
  for (const auto& handler : handlers) programs.push_back(handler.get());
  TMemoryStream stream;
  raWriteProgramStream(programs, stream);
  static const char hex[] = "0123456789ABCDEF";
  const Byte* bytes = stream.Memory();
  constexpr Int64 kBytesPerLine = 32;
  std::string text;
  for (Int64 i = 0; i < stream.Size(); ++i) {
    // The break comes before each line of 64 digits, so the text opens with a line break and ends
    // without one. An empty stream gives an empty text.
    if (i % kBytesPerLine == 0) text += "\n" + Indent;
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 15];
  }
  return text;
}
