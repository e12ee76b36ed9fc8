// The designer window on a report with the designer's own data settings, and its data page.
#pragma once

#include <memory>

#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Report.h"

// Builds a sized designer window whose data settings are in place before it receives the report,
// and finds the data page among a window's pages by its runtime type.
inline std::unique_ptr<TppDesignerWindow> MakeDesignerWindow(TppCustomReport* report, TppDataSettings* settings,
                                                             int width, int height) {
  auto window = std::make_unique<TppDesignerWindow>(nullptr);
  window->AfterConstruction();
  window->SetBounds(0, 0, width, height);
  window->DataSettings = settings;
  window->SetReport(report);
  return window;
}

// The first matching page wins; the result is null when no page is a data manager, so check it
// before use.
inline TdaDataManager* DataPageOf(TppDesignerWindow& window) {
  for (int i = 0; i < window.Pages().Count(); ++i)
    if (auto* page = dynamic_cast<TdaDataManager*>(window.Pages().Pages(i))) return page;
  return nullptr;
}
