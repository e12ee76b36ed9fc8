/*
 * Links a report nested in a subreport to the reports around it. ParentReport gives the next
 * report out, and MainReport climbs those links to the outermost one. Reset, cancel requests,
 * message pumping and status go straight to that main report, while Cancel, the modified mark and
 * engine states take effect here first and then move up one parent at a time. The comparisons with
 * this keep a child without a parent from calling itself endlessly.
 */
#include "report/engine/ChildReport.h"

#include <cstdio>

#include "report/engine/Report.h"
#include "report/engine/SubReport.h"

TppCustomReport* TppChildReport::ParentReport() const {
  if (auto* subReport = dynamic_cast<TppSubReport*>(Parent()))
    if (TppCustomReport* report = subReport->GetReport()) return report;
  return inherited::ParentReport();
}

TppCustomReport* TppChildReport::MainReport() {
  TppCustomReport* parent = ParentReport();
  return parent ? parent->MainReport() : this;
}

void TppChildReport::Reset() {
  TppCustomReport* main = MainReport();
  if (main != this) main->Reset();
  else inherited::Reset();
}

// Stops this report and its engine, then the enclosing report if that is itself a nested one. A
// parent that is a TppReport is left alone, so the climb ends below it.
void TppChildReport::Cancel() {
  inherited::Cancel();
  Engine()->Cancel();
  TppCustomReport* parent = ParentReport();
  if (parent && !dynamic_cast<TppReport*>(parent)) parent->Cancel();
}

void TppChildReport::ServeCancelRequest() {
  TppCustomReport* main = MainReport();
  if (main != this) main->ServeCancelRequest();
  else inherited::ServeCancelRequest();
}

bool TppChildReport::PumpsMessages() {
  TppCustomReport* main = MainReport();
  return main != this ? main->PumpsMessages() : inherited::PumpsMessages();
}

void TppChildReport::SetModified(bool value) {
  inherited::SetModified(value);
  if (!SaveAsTemplate() && ParentReport()) ParentReport()->SetModified(value);
}

String TppChildReport::GetStatus() {
  TppCustomReport* main = MainReport();
  return main != this ? main->GetStatus() : String();
}

void TppChildReport::SetStatus(const String& aStatus) {
  TppCustomReport* main = MainReport();
  if (main != this) main->SetStatus(aStatus);
}

void TppChildReport::ClearEngineStates(Integer aStates) {
  inherited::ClearEngineStates(aStates);
  if (ParentReport()) ParentReport()->ClearEngineStates(aStates);
}

void TppChildReport::SetEngineStates(Integer aStates) {
  inherited::SetEngineStates(aStates);
  if (ParentReport()) ParentReport()->SetEngineStates(aStates);
}

void TppChildReport::Transfer(TppRelative* aSource) {
  inherited::Transfer(aSource);
  SetSaveAsTemplate(false);
}

void TppChildReport::SetParent(TppRelative* aParent) {
  auto* old = dynamic_cast<TppSubReport*>(Parent());
  inherited::SetParent(aParent);
  auto* now = dynamic_cast<TppSubReport*>(Parent());
  if (old == now) return;
  // The old subreport is cleared if it still holds this report, so one that has already taken
  // another child keeps it.
  if (old && old->Report() == this) old->SetChildReport(nullptr);
  if (now) now->SetChildReport(this);
}

void TppChildReport::GetDrillDownKey(String& aKey) {
  aKey.clear();
  TppCustomReport* report = this;
  // A loop guard: a tree deeper than this is no layout.
  for (int depth = 0; depth < 256 && report; ++depth) {
    auto* subReport = dynamic_cast<TppSubReport*>(report->Parent());
    if (!subReport) break;
    // Eight digits, the bar and the ending zero need 10 bytes, and the longest 32-bit value needs
    // 13. A count of 3 inside one of 12 gives "       3|      12|".
    char count[16];
    std::snprintf(count, sizeof count, "%8d|", static_cast<int>(subReport->Count()));
    aKey += count;
    report = subReport->GetReport();
  }
}

void TppChildReport::GetDescription(String& aText) {
  auto* subReport = dynamic_cast<TppSubReport*>(Parent());
  aText = (subReport ? subReport->UserName() : String()) + ": " +
          (DataPipeline() ? DataPipeline()->UserName() : String("No Data Pipeline Assigned"));
}

void TppChildReport::EndProduction() {
  inherited::EndProduction();
  if (auto* subReport = dynamic_cast<TppSubReport*>(Parent())) subReport->ShowChildPageBands();
}
