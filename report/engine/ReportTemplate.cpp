#include "report/engine/ReportTemplate.h"

#include "report/engine/Band.h"
#include "report/engine/Calc.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportErrors.h"

TppReportTemplate::TppReportTemplate(TppCustomReport* aReport) : TppTemplate(aReport), report_(aReport) {
  SetFileExtension("rtm");
  SetFileFilter("Report file (*.rtm)|*.rtm");
}

TppReportTemplate::~TppReportTemplate() = default;

TComponent* TppReportTemplate::Root() const {
  if (!report_) return nullptr;
  return report_->Owner() ? report_->Owner() : report_;
}

bool TppReportTemplate::SaveState() {
  if (!report_) return false;
  if (report_->MainReport()->Printing())
    throw ETemplateLoadError("Cannot load a layout into report " + report_->Name() + " while it prints.");
  if (!inherited::SaveState()) return false;
  savedReport_ = static_cast<TppCustomReport*>(report_->ClassType()->NewInstance(nullptr));
  savedReport_->AddFlags(ppcfTemplateLoading);
  savedReport_->Transfer(report_);
  report_->AddFlags(ppcfTemplateLoading);
  report_->SendDesignerMessage(ppTemplateMsg::LoadBegins);
  return true;
}

void TppReportTemplate::ComponentRead(TComponent* aComponent) {
  auto* read = dynamic_cast<TppCustomReport*>(aComponent);
  if (!read || newReport_) return;
  newReport_ = read;
  newReport_->FreeNotification(report_);
  newReport_->AddFlags(ppcfTemplateLoading);
  // The child reports of the layout tell the new report when they load their own templates,
  // and RestoreState copies its hook into the report.
  auto* saved = dynamic_cast<TppReport*>(savedReport_);
  if (auto* fresh = dynamic_cast<TppReport*>(read); fresh && saved) fresh->TemplateHook = saved->TemplateHook;
}

void TppReportTemplate::ComponentFreed(TComponent* aComponent) {
  if (aComponent == newReport_) newReport_ = nullptr;
}

void TppReportTemplate::RestoreState(bool aSuccess) {
  if (aSuccess && newReport_) {
    report_->Transfer(newReport_);
    if (report_->MainReport() != report_) report_->FixUpDataPipelines();
    // Calcs of an old layout give way to variables now, while nothing holds them any more:
    // a report printed at once must not print the old components.
    ppReplaceLegacyCalcs(report_);
  } else {
    // A layout read whole whose Loaded failed (a child's own template missing) goes first,
    // with its modules, so that the old layout gets its names back.
    if (TppCustomReport* left = newReport_) {
      left->FreeModules();
      delete left;
      newReport_ = nullptr;
    }
    if (savedReport_) report_->Transfer(savedReport_);
  }
  // The saved report keeps the old modules until here, so that a failed load gives them back;
  // after a load that succeeded they go.
  if (savedReport_) savedReport_->FreeModules();
  delete savedReport_;
  savedReport_ = nullptr;
  delete newReport_;
  newReport_ = nullptr;
  report_->RemoveFlags(ppcfTemplateLoading);
  report_->SendDesignerMessage(ppTemplateMsg::LoadEnds);
  inherited::RestoreState(aSuccess);
  report_->Reset();
  report_->SetModified(false);
}

bool TppReportTemplate::BeforeSave() {
  report_->AddFlags(ppcfTemplateSaving);
  report_->SendDesignerMessage(ppTemplateMsg::SaveBegins);
  return true;
}

void TppReportTemplate::AfterSave(bool aSuccess) {
  // Only a layout that reached its target makes the report unmodified.
  if (aSuccess) report_->SetModified(false);
  report_->RemoveFlags(ppcfTemplateSaving);
}

void TppReportTemplate::NameChanged() {
  if (report_) report_->SendDesignerMessage(ppTemplateMsg::NameChanged, 0);
}

void TppReportTemplate::New() {
  if (!report_) return;
  report_->SendDesignerMessage(ppTemplateMsg::NewBegins);
  // The modules hear that the layout is cleared (the code module frees itself).
  report_->SendNotify(ppopTemplateLoading);
  while (report_->GetGroupCount() > 0) delete report_->GetGroup(report_->GetGroupCount() - 1);
  while (report_->BandCount() > 0) delete report_->GetBand(report_->BandCount() - 1);
  if (!report_->HasParent()) {
    // A page chosen for the last layout is no part of a new one; it is set before the bands,
    // whose making shows them in a designer at the page's width.
    TppPrinterSetup defaultPage(nullptr);
    TppPrinterSetup setup(nullptr);
    setup.Assign(report_->PrinterSetup());
    setup.AssignPage(&defaultPage);
    report_->SetPrinterSetup(&setup);
  }
  report_->CreateDefaultBands();
  if (auto* mainReport = dynamic_cast<TppReport*>(report_)) mainReport->FreeParameters();
  SetDescription(String());
  inherited::New();
  report_->SendDesignerMessage(ppTemplateMsg::NewEnds);
}

void TppReportTemplate::PipelineChanged(TppDataPipeline* aNew) {
  if (!report_) return;
  TppDataPipeline* old = DatabaseSettings()->DataPipeline();
  if (old == aNew) return;
  if (old && old != report_->DataPipeline()) old->RemoveFreeNotification(report_);
  if (aNew) aNew->FreeNotification(report_);
}
