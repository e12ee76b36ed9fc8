#include "report/engine/ChildReport.h"

#include "report/engine/Report.h"

TppCustomReport* TppChildReport::MainReport() {
  TppCustomReport* parent = ParentReport();
  return parent ? parent->MainReport() : this;
}

void TppChildReport::Reset() {
  TppCustomReport* main = MainReport();
  if (main != this) main->Reset();
  else inherited::Reset();
}

void TppChildReport::Cancel() {
  inherited::Cancel();
  Engine()->Cancel();
  TppCustomReport* parent = ParentReport();
  if (parent && !dynamic_cast<TppReport*>(parent)) parent->Cancel();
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
