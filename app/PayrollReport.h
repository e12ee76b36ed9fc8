// TPayrollReport: what the journal dialog holds in place of each of its banded reports until
// the report engine is part of the program. It keeps what the payroll sets on a report (the
// printer set-up with its printer and paper, the template file name) and its Print shows one
// modal window, owned by the report, through the application: a person sees which report
// would print, and a test's responder sees every print as it happens.
#pragma once

#include <memory>

#include "platform/components/Component.h"

class TppPrinterSetup;

class TPayrollReport : public TComponent {
  KOVAR_CLASS(TPayrollReport, TComponent)

  explicit TPayrollReport(TComponent* AOwner);
  ~TPayrollReport() override;

  TppPrinterSetup* PrinterSetup() const { return printerSetup_.get(); }
  const String& TemplateFileName() const { return templateFileName_; }
  void SetTemplateFileName(const String& value) { templateFileName_ = value; }
  // Reads the layout of the template file; the stand-in keeps only that it was loaded.
  void LoadTemplate() { templateLoaded_ = !templateFileName_.empty(); }
  bool TemplateLoaded() const { return templateLoaded_; }

  // Shows the report's window modally; it names the report and says that the report engine
  // that would fill it is not part of the program yet. The window is freed afterwards.
  void Print();

  static void Publish(TPublisher<TPayrollReport>& p);

 private:
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  String templateFileName_;
  bool templateLoaded_ = false;
};
