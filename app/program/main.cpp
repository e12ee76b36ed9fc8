// Program start: the application, the start-up form as its main form, and the message loop
// until that form closes. The program takes no command-line arguments.
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <memory>

#include "app/base/PayrollPrinters.h"
#include "app/base/SystemPrinterList.h"
#include "app/start/FormSH.h"
#include "app/start/ProgramStartup.h"
#include "platform/gui/Application.h"

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  // The screen is 96 pixels per inch for every layout. Qt is started here, not by the window
  // layer, so that without a display the program stops with Qt's own message instead of
  // running on no screen at all.
  setenv("QT_FONT_DPI", "96", 0);
  QApplication qt(argc, argv);

  Application->Initialize();
  StartPayrollProgram();
  SetPayrollPrinterList(std::make_unique<TSystemPrinterList>());
  Application->CreateForm<TFormSH>(&FormSH);
  Application->Run();
  StopPayrollProgram();
  return 0;
}
