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
  // Clears the layout to the default bands on the default page (paper, margins, orientation) a
  // new report has; the printer and its settings, the unit and the document name stay. A
  // subreport's child keeps its page, which its subreport gives it.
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
  // The report's layout is moved into a fresh saved report before the read, the read creates a new
  // report beside it, and the new layout moves in only when the whole read succeeded, else the old
  // one back. A failure in a `Loaded` after a whole read (a child report's own template missing)
  // leaves the read components to the template, which frees the new report with its layout before
  // the old layout comes back. A report read with `SaveAsTemplate` set takes its layout from its
  // template's source at the end of its `Loaded` (a main report not while designed as a component);
  // a child report first tells its main report (`SubReportTemplateLoaded`), which calls its
  // unpublished `TemplateHook`. The hook stays with the report through its own template loads: the
  // saved report takes it in `Transfer`, the report read takes it from the saved one as soon as it
  // is read (its child reports load their templates in its `Loaded` pass), and the report takes it
  // back in `Transfer`. The report a template load reads carries flag 128 and never loads in turn,
  // so a layout that names itself loads once.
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
