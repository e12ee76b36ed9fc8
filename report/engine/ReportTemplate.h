// TppReportTemplate: a report's layout through its template. A load reads into a fresh report
// of the report's class and moves that layout into the report only when the whole read
// succeeded; otherwise the report takes back the layout it had.
#pragma once

#include "report/engine/Template.h"
#include "report/foundation/BackgroundTransfer.h"

class TppCustomReport;

// Report flag-word bit set while the template saves the report.
constexpr Word ppcfTemplateSaving = 256;

// Designer messages of the report template.
namespace ppTemplateMsg {
constexpr Cardinal NameChanged = 1124, LoadBegins = 1146, LoadEnds = 1147, NewBegins = 1154, NewEnds = 1155,
                   SaveBegins = 1156;
}

// The layout carries to the worker of a background job through the template.
class TppReportTemplate : public TppTemplate, public IppLayoutStreaming {
  KOVAR_CLASS(TppReportTemplate, TppTemplate)

  explicit TppReportTemplate(TppCustomReport* aReport);
  ~TppReportTemplate() override;

  TppCustomReport* Report() const { return report_; }
  // The report's owner, or the report itself without one.
  TComponent* Root() const override;
  // Clears the layout to the default bands.
  void New() override;

  // The report tells its template of every component freed that it was told about: the
  // report a load reads may be freed by the reader.
  void ComponentFreed(TComponent* aComponent);

  void SaveLayoutToStream(TStream& aStream) override { SaveToStream(aStream); }
  void LoadLayoutFromStream(TStream& aStream) override { LoadFromStream(aStream); }

 protected:
  // Refuses (ETemplateLoadError) while the report prints: the caller would print the old
  // layout believing the new one loaded.
  bool SaveState() override;
  void ComponentRead(TComponent* aComponent) override;
  void RestoreState(bool aSuccess) override;
  bool BeforeSave() override;
  void AfterSave(bool aSuccess) override;
  void NameChanged() override;
  // The report hears when the pipeline goes, and forgets it.
  void PipelineChanged(TppDataPipeline* aNew) override;

 private:
  TppCustomReport* report_;
  TppCustomReport* savedReport_ = nullptr;  // owned during a load
  // Owned by Root during a load. The reader frees it when reading fails; when a component's
  // Loaded fails after reading, it is left and the template frees it.
  TppCustomReport* newReport_ = nullptr;
};
