/*
 * Stands in for a banded report: it keeps the report's printer set-up, and Print opens a small
 * modal window naming the report.
 */
#include "app/PayrollReport.h"

#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "report/foundation/PrinterSetup.h"

TPayrollReport::TPayrollReport(TComponent* AOwner)
    : TComponent(AOwner), printerSetup_(std::make_unique<TppPrinterSetup>(this)) {}

// Defaulted here because the header only forward-declares TppPrinterSetup, and unique_ptr needs
// the complete type to delete it.
TPayrollReport::~TPayrollReport() = default;

void TPayrollReport::Publish(TPublisher<TPayrollReport>&) {}

void TPayrollReport::Print() {
  // The unique_ptr frees the window even when ShowModal raises.
  std::unique_ptr<TForm> window(NewForm<TForm>(this));
  window->SetCaption(Name());
  window->SetClientWidth(420);
  window->SetClientHeight(60);
  window->SetPosition(poScreenCenter);
  auto* text = new TLabel(window.get());
  text->SetParent(window.get());
  text->SetLeft(12);
  text->SetTop(20);
  text->SetCaption("The report " + Name() + " is printed once the report engine is part of the program.");
  window->ShowModal();
}
