// Puts the wizard registry back as the library's start-up left it, for cases that register
// or unregister wizards: later cases of the same run count on the start-up registrations.
#pragma once

#include <algorithm>
#include <vector>

#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/wizards/ReportWizard.h"

class TStartupWizardsBack {
 public:
  TStartupWizardsBack() {
    const std::vector<TppWizardClass> listed = ppRegisteredWizards();
    label_ = std::find(listed.begin(), listed.end(), ppWizardClass<TppLabelTemplateWizard>()) != listed.end();
    report_ = GetReportWizard() == ppWizardClass<TppReportWizard>();
  }
  // Replays the start-up's own order: the label template wizard, then the report wizards.
  ~TStartupWizardsBack() {
    UnregisterReportWizards();
    UnregisterLabelTemplateWizard();
    if (label_) RegisterLabelTemplateWizard();
    if (report_) RegisterReportWizards();
  }
  TStartupWizardsBack(const TStartupWizardsBack&) = delete;
  TStartupWizardsBack& operator=(const TStartupWizardsBack&) = delete;

 private:
  bool label_ = false;
  bool report_ = false;
};
