// TGraphicFormat: the writer of the "GraphicFile" device. Every report page is painted at the
// options' resolution and saved as a picture beside the output file: one BMP, JPEG or
// metafile per page, or all pages as the pages of one TIFF written into the output file.
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"
#include "report/export/TIFImage.h"

class TCanvas;
class TMetafile;
class TMetafileCanvas;

// What the output file's extension chose.
constexpr Byte ikTIFF = 4, ikBMP = 5, ikJPEG = 6, ikMetafile = 7;

class TGraphicFormat : public TExtraFormat {
  KOVAR_CLASS(TGraphicFormat, TExtraFormat)
  TGraphicFormat();
  ~TGraphicFormat() override;
  TGraphicFormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  void EndPage() override;
  void WriteItems(TReportItemList& List) override;
  void AbandonDocument() override;
  String DefaultExtension() const override { return "BMP"; }

  // The upper-cased extension of FileName, with its point.
  const String& Extension() const { return extension_; }
  // The name the current page's picture is saved under.
  String PageFileName() const;

 private:
  Integer PixelsPerInch() const;
  void DrawTextItem(TReportTextItem& Item, TRect Rect);
  void SavePage();
  void FreePage();

  std::unique_ptr<TGraphicFormatOptions> options_;
  std::unique_ptr<TBitmap> pageBitmap_;
  std::unique_ptr<TMetafile> pageMetafile_;
  std::unique_ptr<TMetafileCanvas> metafileCanvas_;
  TCanvas* pageCanvas_ = nullptr;
  std::unique_ptr<TTIFImage> tiff_;
  String extension_;
};
