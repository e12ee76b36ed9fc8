// Program start: the application, the start-up form as its main form, and the message loop
// until that form closes. The program takes no command-line arguments.
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <memory>

#include "app/FormSH.h"
#include "app/PayrollPrinters.h"
#include "app/SystemPrinterList.h"
#include "controls/composite/CompositeStartup.h"
#include "platform/gui/Application.h"
#include "report/designer/DesignerStartup.h"
#include "report/preview/PreviewStartup.h"
#include "report/script/ScriptStartup.h"

int main(int argc, char** argv) {
  // The screen is 96 pixels per inch for every layout. Qt is started here, not by the window
  // layer, so that without a display the program stops with Qt's own message instead of
  // running on no screen at all.
  setenv("QT_FONT_DPI", "96", 0);
  QApplication qt(argc, argv);

  Application->Initialize();
  // Every library the program links that registers something; each starts the ones below it.
  InitializeCompositeLibrary();
  InitializePreviewLibrary();
  InitializeScriptLibrary();
  InitializeDesignerLibrary();
  SetPayrollPrinterList(std::make_unique<TSystemPrinterList>());
  RegisterFormSH();
  Application->CreateForm<TFormSH>(&FormSH);
  Application->Run();
  FinalizeDesignerLibrary();
  FinalizeScriptLibrary();
  FinalizePreviewLibrary();
  FinalizeCompositeLibrary();
  return 0;
}
