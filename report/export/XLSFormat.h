// TXLSFormat: the report as one worksheet file in the BIFF4 record stream. Each row band of a page
// becomes a worksheet row, texts become label or number cells in columns taken from their
// positions, pictures and bar codes become picture objects over the cells. The header records
// depend on every font, number format, cell format and colour the report uses, so the cells collect
// in the scratch buffer and the whole file is written at the end. Rows and columns are words: a
// document needing more stops with an error naming the limit.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "report/export/ExtraFormat.h"

class TXLSFormat : public TExtraFormat {
  KOVAR_CLASS(TXLSFormat, TExtraFormat)

  TXLSFormat();
  ~TXLSFormat() override;

  TXLSFormatOptions* Options() const { return options_.get(); }
  void BeginDocument() override;
  void EndDocument() override;
  void AbandonDocument() override;
  void WriteItems(TReportItemList& Band) override;
  String DefaultExtension() const override { return "XLS"; }

  // Pictures written in this document; each one's object number.
  Integer PictureCount = 0;

  // Registration lookups of the document's lists (exact, case-sensitive, first match).
  // Each list has a hash index beside it, so a lookup does not walk it. The palette keeps the 16
  // entries the format holds: a colour not in it takes the slot of a default colour no font uses
  // yet, the last first, and the nearest entry stands in when none is free. Font and number-format
  // indices are bytes: past 255 the first font and "General" stand in (texts and values are kept).
  Byte ColorIndex(TColor Color);
  Byte FontIndex(TFont& Font);
  Byte FormatIndex(const String& FormatText);
  // Alignment is the item's own (0 left, 1 centre, 2 right) or the one it is written with.
  Word CellFormatIndex(TReportTextItem& Item, bool IsNumber, Byte Alignment);

 private:
  struct Lists;

  // Whether a text reads as a number and the number format that shows it as printed are shared
  // routines (report/export/NumericText.h); a text that reads as a number but does not convert
  // stays a label, so no wrong 0 reaches a sheet.
  void WriteTextItem(TReportTextItem& Item, Integer column);
  void WriteRichTextItem(TReportRichTextItem& Item, Integer column);
  void WriteLabel(Integer column, Word cellFormat, const String& text);
  // Anchored at its band's row (column offsets in 1024ths of a column, row offsets in 256ths of a
  // row, the units readers take); the rows it spans are added after the band's cells, so a text
  // beside a picture stays in the picture's row.
  void WritePicture(TReportImageItem& Item);
  void WriteFonts();
  // Written ahead of the fonts, since readers resolve a font's colour as they read the font.
  void WritePalette();
  void WriteFormats();
  void WriteCellFormats();
  void WriteDimensions();
  void WriteRecord(Word id, const String& body);

  std::unique_ptr<TXLSFormatOptions> options_;
  std::unique_ptr<Lists> lists_;  // the document's registrations; null outside a document
  Integer pictureRows_ = 0;        // the most rows a picture of the current band spans below it
};
