// The nine format writers the export devices drive. Each owns the options object of its
// format, which BeginDocument fills from the writer's copy of the global options before
// anything is written; each format's document methods are its own. The PDF and HTML writers have
// their own headers, PdfFormat.h and HTMLFormat.h.
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"
#include "report/export/HTMLFormat.h"
#include "report/export/PdfFormat.h"
#include "report/export/LotusFormats.h"
#include "report/export/PRNFormat.h"
#include "report/export/RTFFormat.h"
#include "report/export/XLSFormat.h"

class TGraphicFormat : public TExtraFormat {
  KOVAR_CLASS(TGraphicFormat, TExtraFormat)
  TGraphicFormat() = default;
  TGraphicFormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  String DefaultExtension() const override { return "BMP"; }

 private:
  std::unique_ptr<TGraphicFormatOptions> options_ = std::make_unique<TGraphicFormatOptions>();
};

