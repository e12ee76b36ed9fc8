// The texts a report prints, read from its final pages through the page-dump harness.
#pragma once

#include <string>
#include <vector>

#include "report/engine/CustomReport.h"
#include "report/engine/tests/PageDump.h"

// The printed texts of the report's final pages, in print order.
inline std::vector<String> PrintedTexts(TppCustomReport* aReport, TComponent* aOwner) {
  TppDumpTextMeasurer measurer;
  ppRegisterPageDumpFields(TppDrawText::StaticClass(),
                           [](TppDrawCommand* c) { return ppDumpTextFields(static_cast<TppDrawText*>(c)); });
  TppPageDumpDevice* device = ppNewPageDumpDevice(aOwner, aReport->Publisher());
  aReport->PrintToDevices();
  const std::string dump = device->FinalDump();
  device->SetPublisher(nullptr);
  delete device;
  std::vector<String> texts;
  static const std::string marker = "text=\"";
  for (std::size_t at = dump.find(marker); at != std::string::npos; at = dump.find(marker, at)) {
    at += marker.size();
    const std::size_t end = dump.find('"', at);
    texts.push_back(dump.substr(at, end - at));
    at = end;
  }
  return texts;
}
