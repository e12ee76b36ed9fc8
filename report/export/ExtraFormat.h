// TExtraFormat: the base of every export format writer. The device drives it through a fixed
// protocol (BeginDocument, then BeginPage and EndPage per page, then EndDocument) and fills each
// page's items (report/export/ReportItems.h: device-neutral, owning their fonts, pens, pictures and
// lists) through the item creators; EndPage filters the items, hands them to WriteItems (whole, or
// one row band at a time for the line-oriented formats) and frees them. The base also holds what
// several writers share: the scratch buffer, picture files named and de-duplicated per document,
// and the drawing of items onto bitmaps; the shared conversions are in
// report/export/ExportRoutines.h.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "report/export/FormatsOptions.h"
#include "report/export/ReportItems.h"
#include "report/export/TextAdvances.h"

class TExtraFormat : public TObject {
  KOVAR_CLASS(TExtraFormat, TObject)

  TExtraFormat();
  ~TExtraFormat() override;

  // The writer's own copy of the options; the device fills it at the start of each job.
  TExtraGlobalOptions* GlobalOptions() const { return globalOptions_.get(); }
  String FileName;
  TPageInfo& PageInfo() { return pageInfo_; }
  TReportItemList& Items() { return items_; }
  Integer Row = 0;
  Integer Column = 0;
  Integer PageCount = 0;
  Integer ImageCount = 0;
  Byte ImageKind = 0;
  bool RowBands = false;
  bool ToPort = false;
  TStream* Stream = nullptr;  // the device's output stream; not owned
  // The document's scratch buffer and picture list; null outside a document.
  TMemoryStream* Buffer() const { return buffer_.get(); }
  const std::vector<TImageCRC>* ImageCRCs() const { return imageCRCs_.get(); }
  TReportExportItems ItemsToExport = AllReportExportItems;
  const std::array<Cardinal, 256>& CRCTable() const { return crcTable_; }

  // The protocol, in the order of the writers' virtual table.
  virtual void WriteString(const String& Bytes);
  virtual void WriteItems(TReportItemList& List);
  virtual void BeginDocument();
  virtual void EndDocument();
  virtual void BeginPage();
  virtual void EndPage();
  virtual String DefaultExtension() const { return String(); }
  // Ends a document that failed without writing anything further: the base frees the buffer,
  // the picture list and the page's items and forgets the stream; a writer drops its own
  // document state too, so that nothing refers to the output stream afterwards.
  virtual void AbandonDocument();

  // Item creators: an item of the kind, placed, appended to Items; the list keeps it.
  TReportTextItem* AddTextItem(Integer Top, Integer Left, Integer Height, Integer Width);
  TReportImageItem* AddImageItem(Integer Top, Integer Left, Integer Height, Integer Width);
  TReportLineItem* AddLineItem(Integer Top, Integer Left, Integer Height, Integer Width);
  TReportShapeItem* AddShapeItem(Integer Top, Integer Left, Integer Height, Integer Width);
  TReportRichTextItem* AddRichTextItem(Integer Top, Integer Left, Integer Height, Integer Width);

  // Page processing.
  void WritePage();
  void FilterItems();
  // The bands come from the list's own sort, since tops within 2000 count as equal, which no strict
  // ordering allows. Lines are fitted to bands along their edge (FitLineItem).
  void WriteRowBands();
  // On one screen-compatible canvas per writer. A text's width comes from its font's advances,
  // measured once per writer on that canvas (report/export/TextAdvances.h): summed and rounded as
  // the canvas rounds a layout, they give the canvas's own width for a font that joins none of the
  // usual pairs, without shaping every text; texts with tabs or controls, and fonts that join, are
  // measured by the canvas.
  void MeasureTextItem(TReportTextItem& Item);
  void FitLineItem(TReportLineItem& Item);
  // Tops within 2000 count as equal, then the left decides; not a strict ordering, so only
  // the list's own sort may use it.
  static int CompareItemPosition(TReportItem* Item1, TReportItem* Item2);

  void WriteToBuffer(const String& Bytes);
  void CopyBufferToStream();

  // Drawing onto bitmaps, for the picture-producing writers.
  void DrawLineItem(TCanvas* Canvas, TReportLineItem& Item, const TRect& Rect);
  void DrawShapeItem(TCanvas* Canvas, TReportShapeItem& Item, const TRect& Rect);
  void DrawImageItem(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, TPixelFormat PixelFormat,
                     bool DrawNatural, bool FullSize, bool ResizeTarget, const TRect& Rect, TReportImageItem& Item);
  // The plain text of rich text is cut from a text document of its own
  // (report/export/ExtraRichEdit.h), never from a control, since writers may run on the
  // background-printing worker.
  void DrawRichTextItem(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, bool Scale300, const TRect& Rect,
                        TReportRichTextItem& Item);
  void DrawCheckBoxItem(TBitmap& Target, TReportTextItem& Item, Integer PixelsPerInch, const TRect& Rect);

  // Pictures: the name to refer to (relative to the output file's folder), written once per
  // identical picture in a document; "File Error: " + name when it cannot be written.
  String SaveImageAsJPEG(TBitmap& Bitmap, bool UseTextFileName);
  // The index of an identical earlier picture, or -1 after recording this one under FileName.
  // Identical only when the CRC, the length and the MD5 digest (report/export/Md5.h) all agree. A
  // picture file that cannot be written is removed and forgotten before the error goes on.
  int FindImageCRC(TGraphic& Graphic, const String& FileName, bool AsBitmap);
  void MakeCRCTable();
  Cardinal StreamCRC(TStream& Stream);

 protected:
  // A screen-compatible canvas for measuring texts, made on first use.
  TCanvas* MeasureCanvas();

 private:
  // What the measure canvas makes a font from.
  struct TMeasuredFont {
    String Name;
    Integer Height = 0, PixelsPerInch = 0;
    TFontPitch Pitch = fpDefault;
    Byte Style = 0;
    bool operator==(const TMeasuredFont&) const = default;
  };
  struct TMeasuredFontHash {
    std::size_t operator()(const TMeasuredFont& Font) const;
  };
  // The text's width and height in screen pixels, as the measure canvas gives them.
  TSize MeasureText(TFont& Font, const String& Text);

  void SetItemBounds(TReportItem& Item, Integer Top, Integer Left, Integer Height, Integer Width);
  template <class T>
  T* AddItem(Byte kind, Integer Top, Integer Left, Integer Height, Integer Width);
  void FreeItems();
  void FreeDocumentState();
  // Forgets the picture recorded last (one that could not be written).
  void ForgetLastImage();

  std::unique_ptr<TExtraGlobalOptions> globalOptions_;
  TPageInfo pageInfo_;
  TReportItemList items_;
  std::unique_ptr<TMemoryStream> buffer_;
  std::unique_ptr<std::vector<TImageCRC>> imageCRCs_;
  // Positions in imageCRCs_ by CRC, so that finding a picture does not walk the whole list.
  std::unordered_multimap<Cardinal, std::size_t> imageIndex_;
  std::array<Cardinal, 256> crcTable_{};
  std::unique_ptr<TBitmap> measureBitmap_;
  // Each font's advances, measured once per writer.
  std::unordered_map<TMeasuredFont, std::unique_ptr<TTextAdvances>, TMeasuredFontHash> advances_;
};
