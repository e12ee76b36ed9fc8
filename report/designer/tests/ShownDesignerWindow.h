// The designer window as the designer component opens it on a report, shown offscreen and
// settled, for tests that drive the window itself.
#pragma once

#include <memory>

#include "platform/gui/TestKit.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/CustomReport.h"

inline std::unique_ptr<TppDesignerWindow> ShowDesignerWindow(TppCustomReport* aReport) {
  auto window = std::make_unique<TppDesignerWindow>(nullptr);
  window->AfterConstruction();
  window->SetReport(aReport);
  window->Show();
  TestKit::ProcessMessages();
  return window;
}
