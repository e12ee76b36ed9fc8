// TPDFFormat: the PDF writer. It writes one PDF 1.2 file strictly front to back: every object
// is written once, its byte offset noted for the cross-reference table, and a stream's length,
// known only once the stream is written, goes into an object of its own that follows it. Each
// page gets a page-tree node before its 1st, 11th, 21st... page, its page dictionary, an
// annotation array, resources, a deflated content stream, the stream's length and a ProcSet;
// the document ends with the information dictionary, the page tree, the encryption dictionary
// when the document is protected, the cross-reference table and the trailer. Strings and
// streams go through the document's security handler, which changes nothing when inactive.
#pragma once

#include <memory>
#include <vector>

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
  void BeginDocument() override;
  void EndDocument() override;
  void BeginPage() override;
  void EndPage() override;
  void AbandonDocument() override;

  // The document's security handler; null outside a document.
  const TPDFEncryption* Encryption() const { return encryption_.get(); }

 protected:
  // The operators of the page's content stream, written into the open stream buffer.
  virtual void WritePageContent(TReportItemList& List);

  // WriteString without the CR LF.
  void WriteRaw(const String& Bytes);
  // The next free object number, taken.
  Integer NewObjectNumber() { return nextObject_++; }
  // Notes the object's offset; called right before its header line.
  void AddXrefEntry(Integer ObjectNumber);
  // Lines go to the scratch buffer until FlushStream; raw buffering adds no line ends.
  void BeginStreamBuffer(bool Raw = false);
  // Deflates the buffer, encrypts it with the object's key and writes it as one line.
  void FlushStream(Integer ObjectNumber);
  // Right after FlushStream: the stream's data bytes, as its length object states them.
  Int64 StreamLength() const { return streamBytes_ - 2; }

 private:
  struct TPageNode {
    Integer Object = 0;
    std::vector<Integer> Pages;
  };
  struct TXrefEntry {
    Integer Object = 0;
    Int64 Offset = 0;
  };

  void Emit(const String& Bytes, bool LineEnd);
  void WriteObjectHeader(Integer ObjectNumber);
  void WriteInformation();
  void WritePageTree();
  void WriteXrefAndTrailer(Integer EncryptionObject);
  void FreeDocumentState();

  std::unique_ptr<TPDFFormatOptions> options_ = std::make_unique<TPDFFormatOptions>();
  std::unique_ptr<TPDFEncryption> encryption_;
  std::vector<TFontInfo> fontTable_;
  std::vector<TXrefEntry> xrefEntries_;
  std::vector<Integer> pageAnnotations_;
  // The image objects the page draws, in item order.
  std::vector<Integer> pageImages_;
  std::vector<TPageNode> pageNodes_;
  Integer nextObject_ = 4;
  Integer contentObject_ = 0;
  Integer contentLengthObject_ = 0;
  Integer procSetObject_ = 0;
  Integer pagesWritten_ = 0;
  Integer pageHeightPt_ = 0;
  Integer pageWidthPt_ = 0;
  bool streamBuffering_ = false;
  bool rawBuffering_ = false;
  Int64 streamBytes_ = 0;
  Int64 fileOffset_ = 0;
};
