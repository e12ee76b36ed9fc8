// The journal-shaped report with five of its texts computed on their OnGetText events: four
// header labels and the description data text, each calling the module's global function
// ExtractPeriod, as the payroll's journal layout does with the function the payroll offers.
// The same texts can come from C++ handlers instead, for comparison. The benchmark includes it
// as "report/script/tests/ScriptedJournal.h".
#pragma once

#include <string>

#include "report/engine/tests/JournalShapedReport.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace scriptedjournal {

inline constexpr const char* kExtractPeriod =
    "function ExtractPeriod(Kind: String): String;\r\n"
    "begin\r\n"
    "  if Kind = 'Company' then\r\n"
    "    Result := 'HARBOUR STREET TRADERS LTD'\r\n"
    "  else if Kind = 'Date' then\r\n"
    "    Result := '31/03/2026'\r\n"
    "  else if Kind = 'Period' then\r\n"
    "    Result := 'P12'\r\n"
    "  else\r\n"
    "    Result := 'MAR';\r\n"
    "end;\r\n";

// A component (by component name) and the body of its OnGetText handler.
struct ScriptedText {
  const char* component;
  const char* body;
};
inline constexpr ScriptedText kScriptedTexts[] = {
    {"lblCompany", "  Text := ExtractPeriod('Company');"},
    {"lblDate", "  Text := 'Date : ' + ExtractPeriod('Date');"},
    {"lblGLCode", "  Text := Text + ' ' + ExtractPeriod('Period');"},
    {"lblGLDesc", "  Text := ExtractPeriod('Month') + ' ' + Text;"},
    {"dbGLDesc", "  Text := Text + ' / ' + ExtractPeriod('Period');"},
};

// The same texts from C++.
class TJournalTexts : public TObject {
  KOVAR_CLASS(TJournalTexts, TObject)

  TJournalTexts() = default;

  void Company(TObject*, String& Text) { Text = "HARBOUR STREET TRADERS LTD"; }
  void Date(TObject*, String& Text) { Text = "Date : 31/03/2026"; }
  void GLCode(TObject*, String& Text) { Text += " P12"; }
  void GLDesc(TObject*, String& Text) { Text = "MAR " + Text; }
  void Description(TObject*, String& Text) { Text += " / P12"; }
};

inline TppCustomText* TextNamed(TComponent* aForm, const char* aName) {
  return dynamic_cast<TppCustomText*>(aForm->FindComponent(aName));
}

// Hands the five texts to the C++ methods of the object.
inline void SetJournalTextMethods(TComponent* aForm, TJournalTexts* aTexts) {
  using Method = void (TJournalTexts::*)(TObject*, String&);
  const Method methods[] = {&TJournalTexts::Company, &TJournalTexts::Date, &TJournalTexts::GLCode,
                            &TJournalTexts::GLDesc, &TJournalTexts::Description};
  for (std::size_t i = 0; i < std::size(kScriptedTexts); ++i)
    TextNamed(aForm, kScriptedTexts[i].component)->OnGetText = TppGetTextEvent(aTexts, methods[i]);
}

// A code module for the report computing the five texts; the C++ handlers leave them.
inline TraCodeModule* AddJournalScripts(TComponent* aForm, TppCustomReport* aReport) {
  TraCodeModule* module = TraCodeModule::CreateForReport(aReport);
  auto* extract = new TraProgram();
  extract->SetChildType(raProcedureChild);
  extract->SetProgramName("ExtractPeriod");
  extract->SetSource(kExtractPeriod);
  extract->SetCodeModule(module);
  for (const ScriptedText& t : kScriptedTexts) {
    TppCustomText* text = TextNamed(aForm, t.component);
    text->OnGetText = nullptr;
    module->CreateEventHandler(text, "OnGetText")->SetBodyText(t.body);
  }
  return module;
}

}  // namespace scriptedjournal
