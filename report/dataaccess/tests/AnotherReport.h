// A report on a form of its own with a fresh data module, for loading what another report saved.
#pragma once

#include <memory>

#include "platform/gui/Form.h"
#include "platform/runtime/Streams.h"
#include "report/dataaccess/DataModule.h"
#include "report/engine/Report.h"

struct AnotherReport {
  AnotherReport()
      : report(new TppReport(form.get())),
        module(static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report))) {}
  // The module's template read from the start of the stream.
  void Load(TStream& aStream) {
    aStream.SetPosition(0);
    module->Template()->LoadFromStream(aStream);
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TppReport* report;  // owned by the form
  TdaDataModule* module;
};
