// TPDFFormat: the PDF writer. It writes one PDF 1.2 file strictly front to back: every object is
// written once, its byte offset noted for the cross-reference table, and a stream's length, known
// only once the stream is written, goes into an object of its own that follows it. Each page gets a
// page-tree node before its 1st, 11th, 21st... page, its page dictionary, an annotation array,
// resources, a deflated content stream, the stream's length and a ProcSet; the document ends with
// the information dictionary, the page tree, the encryption dictionary when the document is
// protected, the cross-reference table and the trailer. Strings and streams go through the
// document's security handler (PdfEncryption.h), which changes nothing when inactive. The tests
// read every file back with a reader of their own (tests/PdfFileCheck.h) and with qpdf and poppler.
#pragma once

#include <cassert>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/export/ByteBuffer.h"
#include "report/export/Deflater.h"
#include "report/export/ExtraFormat.h"
#include "report/export/PdfEncryption.h"

class TPDFFormat : public TExtraFormat {
  KOVAR_CLASS(TPDFFormat, TExtraFormat)
  TPDFFormat() = default;
  ~TPDFFormat() override;

  TPDFFormatOptions* Options() const { return options_.get(); }
  String DefaultExtension() const override { return "PDF"; }

  // A line of the file with its CR LF; into the stream buffer while a stream is open.
  void WriteString(const String& Bytes) override;
  void WriteItems(TReportItemList& List) override;
  // Makes the document's security handler (with our RC4 in report/export/Rc4.h and MD5), one per
  // document, prepared once.
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  void EndPage() override;
  // Frees the handler and the writer's lists without writing.
  void AbandonDocument() override;

  // The document's security handler; null outside a document.
  const TPDFEncryption* Encryption() const { return encryption_.get(); }

  // Fonts. The resource index of the font, added to the document's table when new.
  Integer RegisterFont(TFont& Font);
  const std::vector<TFontInfo>& FontTable() const { return fontTable_; }
  // A TrueType face without blanks plus its style, or the nearest standard Type 1 name.
  static String BaseFontName(TFont& Font, bool TrueType);
  // The font's charset; the default charset is the one of the ANSI code page.
  static Integer FontCharset(TFont& Font);
  // The ANSI code page of a charset; 1252 for those without one of their own.
  static int CharsetCodePage(Integer Charset);

 protected:
  // The operators of the page's content stream, written into the open stream buffer.
  // One member, so a test writer can put its own here.
  virtual void WritePageContent(TReportItemList& List);

  // WriteString without the CR LF.
  void WriteRaw(const String& Bytes);
  // The next free object number, taken.
  Integer NewObjectNumber() { return nextObject_++; }
  // Notes the object's offset; called right before its header line.
  void AddXrefEntry(Integer ObjectNumber);
  // Lines go to the stream buffer until FlushStream; raw buffering adds no line ends.
  // A stream's bytes (a page's operators, an image, a font file) go into a buffer of the writer's
  // own, deflated when the stream ends (zlib, at the default level, the fastest with
  // FastCompression), encrypted in place and written as one line. The buffer and one deflate state
  // (TDeflater, report/export/Deflater.h), reset between streams, serve every stream of the
  // document, so a page costs neither zlib's set-up nor the buffer's growth. The writer never
  // seeks: it counts the bytes it writes.
  void BeginStreamBuffer(bool Raw = false);
  // Deflates the stream buffer, encrypts it with the object's key and writes it as one line.
  void FlushStream(Integer ObjectNumber);
  // Right after FlushStream: the stream's data bytes, as its length object states them.
  Int64 StreamLength() const { return streamBytes_ - 2; }
  // Flushes the stream, ends it and writes its length object.
  void EndStream(Integer ObjectNumber, Integer LengthObject);
  // Flushes the stream and writes it whole, its length in its dictionary.
  void EndContentStream(Integer ObjectNumber);

 private:
  struct TPageNode {
    Integer Object = 0;
    std::vector<Integer> Pages;
  };
  struct TXrefEntry {
    Integer Object = 0;
    Int64 Offset = 0;
  };

  void Emit(std::string_view Bytes, bool LineEnd);
  void WriteObjectHeader(Integer ObjectNumber);
  void WriteInformation();
  // Two levels: a node per ten pages under the root; the nodes, the root and the information
  // dictionary are written at the end, after the pages that refer to them, and the cross-reference
  // table lists the objects in numeric order.
  void WritePageTree();
  void WriteXrefAndTrailer(Integer EncryptionObject);
  void FreeDocumentState();

  // A font's face, style and charset, which its widths and resource depend on.
  static String FontIdentity(TFont& Font);
  // What the pages ask of one font identity: its resource index (-1 until registered), its
  // widths per byte (empty until measured) and its line heights by font height.
  struct TFontMeasures {
    Integer Index = -1;
    std::vector<Integer> Widths;
    std::vector<std::pair<Integer, Integer>> LineHeights;
  };
  TFontMeasures& MeasuresOf(TFont& Font);
  Integer AddFont(TFont& Font);
  // The text's width in points with its font's widths; the font's line height in points.
  Double TextWidth(TFont& Font, const String& Text);
  Integer LineHeight(TFont& Font);
  void WriteFonts();
  void WriteFontWidths(const TFontInfo& Font);
  void WriteEncoding(Integer ObjectNumber, const TFontInfo& Font);
  void WriteFontDescriptor(Integer ObjectNumber, const TFontInfo& Font);
  void WriteFontFile(Integer ObjectNumber, const std::vector<Byte>& Data);
  bool EmbedsFont(const TFontInfo& Font) const;

  // The first pass over a page's items: fonts registered, images written, link annotations.
  void PreparePageItems(TReportItemList& List);
  void WriteLinkAnnotation(TReportTextItem& Item);
  void WriteTextItem(TReportTextItem& Item);
  void WriteRichTextItem(TReportRichTextItem& Item);
  void WriteShapeItem(TReportShapeItem& Item);
  void WriteLineItem(TReportLineItem& Item);
  void WriteImageItem(TReportItem& Item, Integer ImageObject);
  void WriteTabbedText(TReportTextItem& Item, const String& Text, Double x, Double y, TFont& Font);
  void CloseTextRun(bool Close, bool Reopen);
  // The fill colour, font and leading lines, each only when it changed on the page.
  void WriteTextStateLine(String& Last, std::string_view Line);
  // Where the page has been drawn on so far, in points, with room for ink beyond the boxes: a
  // white background over none of it would paint white paper white, and is left out.
  void RecordInk(Double Left, Double Bottom, Double Right, Double Top);
  bool InkUnder(Double Left, Double Bottom, Double Right, Double Top) const;
  // The content pass writes straight into the open stream.
  TByteBuffer& Content() {
    assert(streamBuffering_ && !rawBuffering_);
    return stream_;
  }
  void ContentLine(std::string_view Line) {
    Content().Append(Line);
    stream_.Append("\r\n");
  }
  void QuarterEllipseCurve(Double x0, Double y0, Double x1, Double y1, Double rx, Double ry);
  void EllipsePath(Double x, Double yTop, Double w, Double h);
  void RoundRectPath(Double x, Double yTop, Double w, Double h, Double rx, Double ry);
  // The image object of the item's picture, written when new; 0 when there is nothing to draw.
  Integer PrepareImage(TReportItem& Item);
  Integer DrawImage(TReportItem& Item);
  void WriteImage(Integer ObjectNumber, TBitmap& Bitmap, bool Mask);

  struct TUnderline {
    Double Start = 0, Y = 0, End = 0;
  };
  // The content pass's text-object state: 0 outside, 1 in "BT", 2 in an open TJ array.
  int textState_ = 0;
  String lastColor_, lastFont_, lastLeading_;
  struct TInkBox {
    Double Left = 0, Bottom = 0, Right = 0, Top = 0;
  };
  std::vector<TInkBox> pageInk_;
  Double runBase_ = 0, runEnd_ = 0;
  std::vector<TUnderline> underlines_;
  TByteBuffer line_;  // a text state line being built, reused

  std::unique_ptr<TPDFFormatOptions> options_ = std::make_unique<TPDFFormatOptions>();
  std::unique_ptr<TPDFEncryption> encryption_;
  // The open stream's bytes, and the deflater that packs them; both kept for the document's
  // next stream.
  TByteBuffer stream_;
  std::unique_ptr<TDeflater> deflater_;
  std::vector<TFontInfo> fontTable_;
  std::unordered_map<String, Integer> fontKeys_;  // the table's positions by key
  // Measures by face, style and charset: asked for by every text, mostly for the font the
  // text before asked for, which is kept at hand (the map's entries stay where they are).
  std::unordered_map<String, TFontMeasures> fontMeasures_;
  TFontMeasures* lastMeasures_ = nullptr;
  String lastMeasuredName_;
  Byte lastMeasuredStyle_ = 0;
  Byte lastMeasuredCharset_ = 0;
  std::vector<TXrefEntry> xrefEntries_;
  std::vector<Integer> pageAnnotations_;
  // The image objects the page draws, in item order; 0 for a picture that cannot be drawn.
  std::vector<Integer> pageImages_;
  // The image objects of the document's pictures, by their position in ImageCRCs.
  std::vector<Integer> imageObjects_;
  // A drawn picture's image object (0: nothing drawn) and how its item's box moved, by all its
  // drawing depends on: a logo on every page is drawn and compared once per document.
  struct TPreparedImage {
    Integer Object = 0;
    Integer Top = 0, Left = 0, Width = 0, Height = 0;
  };
  std::unordered_map<String, TPreparedImage> preparedImages_;
  std::vector<TPageNode> pageNodes_;
  Integer nextObject_ = 4;
  Integer pageObject_ = 0;
  Integer contentObject_ = 0;
  // The document's two procedure sets, for pages without and with images; 0 until a page needs one.
  Integer procSetObjects_[2] = {0, 0};
  Integer ProcSetObject(bool Images);
  void WriteProcSets();
  Integer pagesWritten_ = 0;
  Integer pageHeightPt_ = 0;
  Integer pageWidthPt_ = 0;
  bool streamBuffering_ = false;
  bool rawBuffering_ = false;
  Int64 streamBytes_ = 0;
  Int64 fileOffset_ = 0;
};
