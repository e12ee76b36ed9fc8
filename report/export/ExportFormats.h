// The nine format writers the export devices drive. Each owns the options object of its
// format, which BeginDocument fills from the writer's copy of the global options before
// anything is written; each format's document methods are its own. The PDF writer has its own
// header, PdfFormat.h.
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"
#include "report/export/PdfFormat.h"
#include "report/export/LotusFormats.h"
#include "report/export/PRNFormat.h"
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

class THTMLFormat : public TExtraFormat {
  KOVAR_CLASS(THTMLFormat, TExtraFormat)
  THTMLFormat() = default;
  THTMLFormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  String DefaultExtension() const override { return "HTM"; }

 private:
  std::unique_ptr<THTMLFormatOptions> options_ = std::make_unique<THTMLFormatOptions>();
};

// The HTML writer in XHTML mode: it reads every option from its XHTML options.
class TXHTMLFormat : public THTMLFormat {
  KOVAR_CLASS(TXHTMLFormat, THTMLFormat)
  TXHTMLFormat() = default;
  TXHTMLFormatOptions* XHTMLOptions() const { return xhtmlOptions_.get(); }
  void BeginDocument() override;

 private:
  std::unique_ptr<TXHTMLFormatOptions> xhtmlOptions_ = std::make_unique<TXHTMLFormatOptions>();
};

class TRTFFormat : public TExtraFormat {
  KOVAR_CLASS(TRTFFormat, TExtraFormat)
  TRTFFormat() = default;
  TRTFFormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  String DefaultExtension() const override { return "RTF"; }

 private:
  std::unique_ptr<TRTFFormatOptions> options_ = std::make_unique<TRTFFormatOptions>();
};

