// TRTFFormat: a word-processor document that keeps the page layout. Each row band of a page becomes
// tabbed paragraph lines with exact line spacing, vertical gaps become spacer paragraphs, shapes
// and lines become drawing objects anchored to the page, pictures go in as Windows metafiles inside
// text boxes and rich text is merged in as RTF. The font and colour tables are only complete at the
// end, so the body waits in the scratch buffer until then. The tests compare control words worked
// out by hand and read the documents back through the office suite and poppler;
// report/export/benchmarks/RTFExportBench.cpp times it (JournalBenchData.h).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "report/export/ExtraFormat.h"

class TRTFFormat : public TExtraFormat {
  KOVAR_CLASS(TRTFFormat, TExtraFormat)
  TRTFFormat();
  ~TRTFFormat() override;
  TRTFFormatOptions* Options() const { return options_.get(); }
  String DefaultExtension() const override { return "RTF"; }

  void WriteItems(TReportItemList& List) override;
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  // With a section per page the section break is the page break, and the last section ends with the
  // document, so no blank page follows; with text boxes the page break is a paragraph one twip
  // high, which still fits below a full page.
  void EndPage() override;
  void AbandonDocument() override;

  // The document's numbers for a font (by face and charset) and a colour, registered when new.
  // Each table has a hash index. Everything written is seven-bit: bytes above 127 become hex
  // escapes, in texts and in face names; a font of the default charset is written with the charset
  // of the ANSI code page, as the PDF writer resolves it.
  Integer FontNumber(TFont& Font);
  Integer FontNumber(const String& FaceName, Integer Charset);
  Integer ColorNumber(TColor Color);
  void WriteFontTable();
  void WriteColorTable();
  // The item's RTF rewritten for this document: its own header dropped, its fonts and colours
  // renumbered into this document's tables.
  // Rewritten through TRTFParser.
  String MergeRichText(TReportRichTextItem& Item);

  String DefaultFontName;
  Integer DefaultFontSize = 12;
  Integer CurrentY = 0;
  Integer MarginTop = 0;
  Integer MarginBottom = 0;
  Integer MarginLeft = 0;
  Integer MarginRight = 0;
  const std::vector<TFontInfo>& Fonts() const { return fonts_; }
  const std::vector<String>& Colors() const { return colors_; }

 private:
  String PictureObject(TReportItem& Item);
  String ShapeObject(TReportShapeItem& Item, Integer Index);
  String LineObjects(TReportLineItem& Item);
  String TextRun(TReportTextItem& Item, Integer Line);
  void FreeLists();

  std::unique_ptr<TRTFFormatOptions> options_;
  std::vector<TFontInfo> fonts_;
  std::unordered_map<String, Integer> fontIndex_;  // face + " " + charset -> number
  std::vector<String> colors_;                     // nine digits; number = position + 1
  std::unordered_map<String, Integer> colorIndex_;
};
