// TGraphicFormat: the writer of the "GraphicFile" device. Every report page is painted at the
// options' resolution and saved as a picture beside the output file: one BMP, JPEG or
// metafile per page, or all pages as the pages of one TIFF written into the output file.
//
// The graphic writer (TGraphicFormat) paints each page at the options' resolution on a page bitmap
// (or, for ".emf"/".wmf", into a metafile page, saved as a WMF or an EMF by the file name's ending)
// with the base's item drawing, pens scaled to the resolution and texts drawn with their point size
// at it; an opaque text fills its whole box. Each page is saved beside the output file as it ends
// (BMP, JPEG, metafile; an unknown extension gives BMP data under its name), and the device removes
// the empty main file. For ".tif" the pages go into the main file through the writer's own TIFF
// writer (TTIFImage, report/export/TIFImage.h): each page's pixels as it comes (1-bit as they are,
// 4- and 8-bit palette pages with their colour map and PackBits rows, 24-bit as RGB or gray), then
// the directories, each in ascending tag order with the page's real resolution, chained at the end,
// and the header's first offset patched. The directories are written only by a finished document: a
// failed job leaves the stream untouched and the device removes the file. libtiff's tools read the
// files back in the tests.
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
