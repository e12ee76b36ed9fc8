// The journal-shaped report with a Code 128 barcode of each GLCODE in its detail band.
#pragma once

#include "report/engine/BarCode.h"
#include "report/engine/tests/JournalShapedReport.h"

inline TppDBBarCode* AddGLCodeBarCode(TJournalForm* form, TppReport* report) {
  auto* detail = dynamic_cast<TppBand*>(form->FindComponent("ppDetailBand1"));
  if (!detail) return nullptr;
  auto* code = new TppDBBarCode(form);
  code->SetName("bcGLCode");
  code->SetBand(detail);
  code->SetDataPipeline(report->DataPipeline());
  code->SetDataField("GLCODE");
  code->SetBarCodeType(bcCode128);
  code->SetPrintHumanReadable(false);
  code->SetAutoSize(false);
  code->SetBounds(224000, 500, 40000, 4000);
  return code;
}
