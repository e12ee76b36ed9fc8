/*
 * Paints each report page through one canvas, backed by either a bitmap or a metafile recording,
 * and stores the picture when the page ends. BeginDocument chooses the picture kind from the file
 * name and, for TIFF, sets up a page writer on the output stream. BeginPage creates the surface,
 * WriteItems paints on it, and EndPage saves and frees it. pageCanvas_ only borrows the canvas of
 * the current surface, so it must be cleared whenever that surface goes. Sizes and pen widths
 * depend on the options copied in BeginDocument, which therefore has to run first.
 */
#include "report/export/GraphicFormat.h"

#include <cmath>

#include "platform/gui/Canvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextFiles.h"
#include "report/export/ExportRoutines.h"

TGraphicFormat::TGraphicFormat() : options_(std::make_unique<TGraphicFormatOptions>()) {}
TGraphicFormat::~TGraphicFormat() = default;

void TGraphicFormat::BeginDocument() {
  inherited::BeginDocument();
  options_->AssignFrom(GlobalOptions()->Graphic());
  ItemsToExport = options_->ItemsToExport;
  // Upper-cased so the comparisons below ignore case; PageFileName reuses it, so pictures named
  // from it also get an upper-case extension.
  extension_ = UpperCase(ExtractFileExt(FileName));
  if (extension_ == ".TIF" || extension_ == ".TIFF") ImageKind = ikTIFF;
  else if (extension_ == ".JPG" || extension_ == ".JPEG") ImageKind = ikJPEG;
  else if (extension_ == ".EMF" || extension_ == ".WMF") ImageKind = ikMetafile;
  else ImageKind = ikBMP;
  tiff_.reset();
  // Without a stream tiff_ stays null, and SavePage and EndDocument then skip the TIFF output.
  if (ImageKind == ikTIFF && Stream) {
    tiff_ = std::make_unique<TTIFImage>(*Stream);
    tiff_->GrayScale = options_->GrayScale;
    tiff_->PixelsPerInch = PixelsPerInch();
  }
}

// A zero or negative option falls back on the screen's resolution.
Integer TGraphicFormat::PixelsPerInch() const {
  return options_->PixelsPerInch > 0 ? options_->PixelsPerInch : ScreenPixelsPerInch;
}

void TGraphicFormat::BeginPage() {
  inherited::BeginPage();
  // Drops a surface left by a page that never reached its end.
  FreePage();
  const Integer width = MicronsToPixels(PageInfo().PageWidth, PixelsPerInch());
  const Integer height = MicronsToPixels(PageInfo().PageHeight, PixelsPerInch());
  if (ImageKind == ikMetafile) {
    pageMetafile_ = std::make_unique<TMetafile>();
    pageMetafile_->SetWidth(width);
    pageMetafile_->SetHeight(height);
    // The recording lasts as long as this canvas, so SavePage destroys it before saving the
    // metafile.
    metafileCanvas_ = std::make_unique<TMetafileCanvas>(pageMetafile_.get(), nullptr);
    pageCanvas_ = metafileCanvas_.get();
    // A metafile page is white like a bitmap page, not see-through.
    pageCanvas_->Brush()->SetColor(clWhite);
    pageCanvas_->Brush()->SetStyle(bsSolid);
    pageCanvas_->FillRect(TRect{0, 0, width, height});
  } else {
    pageBitmap_ = std::make_unique<TBitmap>();
    // A grayscale page is painted in 24 bits whatever PixelFormat says; the TIFF and JPEG writers
    // receive the GrayScale option themselves.
    pageBitmap_->SetPixelFormat(options_->GrayScale ? pf24bit : options_->PixelFormat);
    pageBitmap_->SetSize(width, height);
    ClearBitmap(*pageBitmap_);
    pageCanvas_ = pageBitmap_->Canvas();
  }
}

void TGraphicFormat::WriteItems(TReportItemList& List) {
  const Integer ppi = PixelsPerInch();
  const auto px = [ppi](Integer microns) { return MicronsToPixels(microns, ppi); };
  // Pen widths are in screen pixels: at 300 per inch on a 96 per inch screen the factor is 3.125,
  // and a pen of 2 becomes 6 after truncation.
  const Double penScale = static_cast<Double>(ppi) / ScreenPixelsPerInch;
  for (int i = 0; i < List.Count(); ++i) {
    TReportItem& item = *List.Item(i);
    const Integer x = px(item.Left), y = px(item.Top);
    // The far edges are the converted position plus the converted size, so items of equal size
    // stay equal in pixels wherever they stand.
    const TRect rect{x, y, x + px(item.Width), y + px(item.Height)};
    switch (item.Kind) {
      case rkImage:
      case rkBarCode:
        // On a metafile page pageBitmap_ is null and only the canvas is there to draw on.
        DrawImageItem(pageBitmap_.get(), pageCanvas_, ppi, options_->PixelFormat, false, false, false, rect,
                      static_cast<TReportImageItem&>(item));
        break;
      case rkRichText:
        DrawRichTextItem(pageBitmap_.get(), pageCanvas_, ppi, false, rect, static_cast<TReportRichTextItem&>(item));
        break;
      case rkShape: {
        auto& shape = static_cast<TReportShapeItem&>(item);
        shape.Pen()->SetWidth(static_cast<Integer>(std::trunc(shape.Pen()->Width() * penScale)));
        DrawShapeItem(pageCanvas_, shape, rect);
        break;
      }
      case rkLine: {
        auto& line = static_cast<TReportLineItem&>(item);
        line.Pen()->SetWidth(static_cast<Integer>(std::trunc(line.Pen()->Width() * penScale)));
        DrawLineItem(pageCanvas_, line, rect);
        break;
      }
      case rkText:
      case rkCheckBox:
        DrawTextItem(static_cast<TReportTextItem&>(item), rect);
        break;
      default:
        break;
    }
  }
}

void TGraphicFormat::DrawTextItem(TReportTextItem& Item, TRect Rect) {
  TCanvas* canvas = pageCanvas_;
  canvas->Brush()->SetColor(clWhite);
  // With a clear brush a transparent text leaves what lies behind it visible.
  if (options_->PixelFormat != pf1bit) canvas->Brush()->SetStyle(bsClear);
  // The font at its point size at the output resolution.
  canvas->SetFont(Item.Font());
  // The resolution is set before the size, so that the points are converted at it: 10 points at
  // 300 per inch are about 42 pixels.
  canvas->Font()->SetPixelsPerInch(PixelsPerInch());
  canvas->Font()->SetSize(Item.Font()->Size());
  UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK;
  if (Item.Alignment == 2) format |= DT_RIGHT;
  else if (Item.Alignment == 1) format |= DT_CENTER;
  String text;
  if (Item.IsMemo || Item.WordWrap) {
    // Wrapped text can contain this two-byte sequence, which must not be painted.
    text = ReplaceText(Item.WrappedText()->Text(), "$\xB6", "");
  } else {
    text = Item.Text;
    format |= DT_SINGLELINE;
  }
  if (!Item.Transparent) {
    // An opaque text's whole box takes its colour, as the report shows it, not only the
    // text's own cell.
    canvas->Brush()->SetColor(Item.Color);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(Rect);
  }
  // This first call only measures: it stretches the local Rect to the text, so the drawing call
  // below does not clip it. Centred and right-aligned texts keep the item's box, because they are
  // placed by its edges.
  if (Item.AutoSize && Item.Alignment == 0) DrawText(canvas->Handle(), text, -1, &Rect, format | DT_CALCRECT);
  DrawText(canvas->Handle(), text, -1, &Rect, format);
  canvas->Brush()->SetColor(clWhite);
  canvas->Brush()->SetStyle(bsClear);
}

String TGraphicFormat::PageFileName() const {
  if (options_->UseTextFileName) return NumberedFileName(FileName, PageCount, true);
  // Page 3 of "/out/sales.jpg" becomes "/out/IMG0003.JPG".
  return ExtractFilePath(FileName) + "IMG" + FormatFloat("0000", PageCount) + extension_;
}

void TGraphicFormat::EndPage() {
  // The page's surface is freed whether or not saving succeeds, and a failure still reaches the
  // caller.
  try {
    inherited::EndPage();
    SavePage();
  } catch (...) {
    FreePage();
    throw;
  }
  FreePage();
}

void TGraphicFormat::SavePage() {
  if (ImageKind == ikTIFF) {
    if (tiff_) tiff_->AddPage(*pageBitmap_);
    return;
  }
  const String name = PageFileName();
  TMemoryStream bytes;
  switch (ImageKind) {
    case ikMetafile: {
      metafileCanvas_.reset();  // completes the recording
      // The canvas it pointed to has just been destroyed.
      pageCanvas_ = nullptr;
      // Only a name ending in ".WMF" gives the old metafile format.
      pageMetafile_->SetEnhanced(UpperCase(ExtractFileExt(name)) != ".WMF");
      pageMetafile_->SaveToStream(bytes);
      break;
    }
    case ikJPEG: {
      TJPEGImage jpeg;
      jpeg.SetGrayscale(options_->GrayScale);
      jpeg.Assign(pageBitmap_.get());
      jpeg.SaveToStream(bytes);
      break;
    }
    default:
      pageBitmap_->SaveToStream(bytes);
      break;
  }
  // Written beside the page's name and renamed over it whole: a page cut short by a full disk
  // or a file-size limit is never left under the name, and an older page of the name stays.
  const String data = bytes.Size() > 0 ? String(reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size())) : String();
  // Zero means success; any other result is the error code used for the message.
  if (const int error = detail::ReplaceFile(ResolvePath(name), data))
    throw EWriteError("Cannot write the file \"" + name + "\": " + InOutErrorMessage(error));
}

void TGraphicFormat::FreePage() {
  pageCanvas_ = nullptr;
  // The canvas goes before the metafile it records into.
  metafileCanvas_.reset();
  pageMetafile_.reset();
  pageBitmap_.reset();
}

void TGraphicFormat::EndDocument() {
  FreePage();
  if (tiff_) {
    // Moved into a local first, so tiff_ is already empty and the writer is still freed if writing
    // the directories throws.
    std::unique_ptr<TTIFImage> tiff = std::move(tiff_);
    tiff->WriteDirectories();
  }
  inherited::EndDocument();
}

void TGraphicFormat::AbandonDocument() {
  // The stream is about to be closed and removed: the TIFF's directories are not written.
  tiff_.reset();
  FreePage();
  inherited::AbandonDocument();
}
