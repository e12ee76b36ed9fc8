// The PDF writer's document structure: objects and their offsets, the page tree, the page
// objects, stream buffering with compression and encryption, the cross-reference table and
// the trailer. A page takes two objects, its dictionary (resources and annotations in it) and
// its content stream (its length in its dictionary); the procedure sets are the document's.
#include "report/export/PdfFormat.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "report/export/ExportRoutines.h"

namespace {

// These have fixed numbers so that other objects can refer to them before they are written:
// BeginDocument writes "/Pages 3 0 R" long before WritePageTree writes object 3. NewObjectNumber
// hands out numbers from kFirstFreeObject on.
constexpr Integer kCatalogObject = 1;
constexpr Integer kInformationObject = 2;
constexpr Integer kPageTreeObject = 3;
constexpr Integer kFirstFreeObject = 4;
constexpr Integer kPagesPerNode = 10;

String Num(Int64 n) { return std::to_string(n); }
String Ref(Integer object) { return Num(object) + " 0 R"; }

}  // namespace

TPDFFormat::~TPDFFormat() = default;

// --- Line output ---------------------------------------------------------------------------

void TPDFFormat::WriteString(const String& Bytes) { Emit(Bytes, true); }

void TPDFFormat::WriteRaw(const String& Bytes) { Emit(Bytes, false); }

// Bytes go either into stream_, uncounted, or to the output, moving both counters on. fileOffset_
// has to equal the file position at each object header, or the cross-reference table points to the
// wrong places.
void TPDFFormat::Emit(std::string_view Bytes, bool LineEnd) {
  static constexpr std::string_view kLineEnd = "\r\n";
  // Raw buffering leaves the line end out because a CR LF between pieces of binary data would
  // become part of the data.
  const bool addLineEnd = LineEnd && !(streamBuffering_ && rawBuffering_);
  if (streamBuffering_) {
    stream_.Append(Bytes);  // counted when the stream is flushed
    if (addLineEnd) stream_.Append(kLineEnd);
    return;
  }
  assert(Stream);
  if (!Bytes.empty()) Stream->WriteBuffer(Bytes.data(), static_cast<Integer>(Bytes.size()));
  if (addLineEnd) Stream->WriteBuffer(kLineEnd.data(), static_cast<Integer>(kLineEnd.size()));
  const auto size = static_cast<Int64>(Bytes.size() + (addLineEnd ? kLineEnd.size() : 0));
  fileOffset_ += size;
  // BeginStreamBuffer sets this to zero and buffered bytes are not counted, so after FlushStream
  // it holds the packed size plus the CR LF: 500 packed bytes give 502, from which StreamLength
  // takes 2.
  streamBytes_ += size;
}

void TPDFFormat::AddXrefEntry(Integer ObjectNumber) { xrefEntries_.push_back({ObjectNumber, fileOffset_}); }

void TPDFFormat::WriteObjectHeader(Integer ObjectNumber) {
  AddXrefEntry(ObjectNumber);
  WriteString(Num(ObjectNumber) + " 0 obj");
}

void TPDFFormat::BeginStreamBuffer(bool Raw) {
  streamBuffering_ = true;
  rawBuffering_ = Raw;
  streamBytes_ = 0;
}

void TPDFFormat::FlushStream(Integer ObjectNumber) {
  // Buffering has to end first, or Emit would put the packed bytes back into stream_ instead of
  // the file.
  streamBuffering_ = false;
  rawBuffering_ = false;
  const std::span<char> packed = deflater_->Compress(stream_.View());
  stream_.Clear();
  // The key depends on the object number, so ObjectNumber has to be the one in the header this
  // stream was written under; with another a reader would decrypt to garbage.
  encryption_->EncryptBytes(packed.data(), packed.size(), ObjectNumber, 0);
  Emit({packed.data(), packed.size()}, true);
}

void TPDFFormat::EndStream(Integer ObjectNumber, Integer LengthObject) {
  FlushStream(ObjectNumber);
  // Read before "endstream" is written, since that line would be counted into streamBytes_ too.
  const Int64 length = StreamLength();
  WriteString("endstream");
  WriteString("endobj");
  WriteObjectHeader(LengthObject);
  WriteString(Num(length));
  WriteString("endobj");
}

// Unlike EndStream it packs and encrypts before the dictionary goes out, so the length is known in
// time. The caller has written the object header already; the rest of the object follows from
// here.
void TPDFFormat::EndContentStream(Integer ObjectNumber) {
  streamBuffering_ = false;
  rawBuffering_ = false;
  const std::span<char> packed = deflater_->Compress(stream_.View());
  stream_.Clear();
  encryption_->EncryptBytes(packed.data(), packed.size(), ObjectNumber, 0);
  WriteString("<< /Length " + Num(static_cast<Int64>(packed.size())) + " /Filter /FlateDecode >> ");
  WriteString("stream");
  Emit({packed.data(), packed.size()}, true);
  WriteString("endstream");
  WriteString("endobj");
}

// --- Document ------------------------------------------------------------------------------

void TPDFFormat::BeginDocument() {
  inherited::BeginDocument();
  options_->AssignFrom(GlobalOptions()->PDF());
  ItemsToExport = options_->ItemsToExport;

  fontTable_.clear();
  fontKeys_.clear();
  imageObjects_.clear();
  preparedImages_.clear();
  pageNodes_.clear();
  fontMeasures_.clear();
  lastMeasures_ = nullptr;
  xrefEntries_.clear();
  pageAnnotations_.clear();
  pageImages_.clear();
  // The handler is made for unprotected documents too, since the streams, the information strings
  // and the trailer's /ID use it unconditionally. Its passwords, permissions and seed are set
  // before Prepare, and Prepare runs before anything is encrypted.
  encryption_ = std::make_unique<TPDFEncryption>();
  encryption_->OwnerPassword = options_->OwnerPassword;
  encryption_->UserPassword = options_->UserPassword;
  encryption_->Permissions = options_->Permissions;
  encryption_->IdentifierSeed = options_->Title + options_->Creator + options_->Author + options_->Keywords;
  encryption_->Prepare();
  // zlib's default level packs a page's operators within a percent of its maximum, in half
  // the time.
  deflater_ = std::make_unique<TDeflater>(options_->FastCompression ? TCompressionLevel::clFastest
                                                                    : TCompressionLevel::clDefault);
  stream_.Clear();

  nextObject_ = kFirstFreeObject;
  // Counting starts with the first line below: "%PDF-1.2" and its CR LF take 10 bytes, so the
  // catalog's entry gets offset 10.
  fileOffset_ = 0;
  pagesWritten_ = 0;
  procSetObjects_[0] = procSetObjects_[1] = 0;
  streamBuffering_ = false;
  rawBuffering_ = false;

  WriteString("%PDF-1.2");
  WriteObjectHeader(kCatalogObject);
  WriteString("<< /Type /Catalog ");
  WriteString("/Pages " + Ref(kPageTreeObject) + " ");
  WriteString("/ViewerPreferences << ");
  const TPDFViewerPreferences preferences = options_->ViewerPreferences;
  if (preferences.Contains(pvHideToolbar)) WriteString("/HideToolbar true ");
  if (preferences.Contains(pvHideMenuBar)) WriteString("/HideMenubar true ");
  if (preferences.Contains(pvHideWindowUI)) WriteString("/HideWindowUI true ");
  if (preferences.Contains(pvFitWindow)) WriteString("/FitWindow true ");
  if (preferences.Contains(pvCenterWindow)) WriteString("/CenterWindow true ");
  WriteString(">>");
  WriteString(">> ");
  WriteString("endobj");
}

// The cross-reference table comes after the last object, as it needs all the offsets, and the
// state is freed only after the trailer, which still asks encryption_ for the identifier.
void TPDFFormat::EndDocument() {
  WriteFonts();
  WriteProcSets();
  WriteInformation();
  WritePageTree();
  Integer encryptionObject = 0;
  if (encryption_->IsActive()) {
    encryptionObject = NewObjectNumber();
    WriteObjectHeader(encryptionObject);
    // Written without passing through the handler, as a reader needs this dictionary to derive the
    // key.
    WriteString(encryption_->EncryptionDictionary());
    WriteString("endobj");
  }
  WriteXrefAndTrailer(encryptionObject);
  FreeDocumentState();
  inherited::EndDocument();
}

void TPDFFormat::AbandonDocument() {
  FreeDocumentState();
  inherited::AbandonDocument();
}

void TPDFFormat::FreeDocumentState() {
  encryption_.reset();
  deflater_.reset();
  stream_.Release();
  line_.Release();
  fontTable_.clear();
  fontKeys_.clear();
  fontMeasures_.clear();
  lastMeasures_ = nullptr;
  imageObjects_.clear();
  preparedImages_.clear();
  xrefEntries_.clear();
  pageAnnotations_.clear();
  pageImages_.clear();
  pageNodes_.clear();
  streamBuffering_ = false;
  rawBuffering_ = false;
}

void TPDFFormat::WriteInformation() {
  // Encrypted text can hold any byte value, parentheses and backslashes included, so it is written
  // as a hex string, which needs no escaping: with an inactive handler "AB" becomes 4142 between
  // angle brackets. The key is that of the information object.
  const auto entry = [this](const char* key, const String& text) {
    WriteString(String(key) + " <" +
                TPDFEncryption::HexText(encryption_->EncryptString(text, kInformationObject, 0)) + ">");
  };
  WriteObjectHeader(kInformationObject);
  WriteString("<<");
  entry("/Creator", options_->Creator);
  entry("/CreationDate", "D:" + FormatDateTime("yyyymmddhhnnss", Now()));
  entry("/Title", options_->Title);
  entry("/Author", options_->Author);
  entry("/Producer", "TVarnoPrinter");
  entry("/Keywords", options_->Keywords);
  entry("/Subject", options_->Subject);
  WriteString(">>");
  WriteString("endobj");
}

// The number is taken when the first page asks for it and shared by later pages of the same kind;
// WriteProcSets writes the object itself at the document's end.
Integer TPDFFormat::ProcSetObject(bool Images) {
  Integer& object = procSetObjects_[Images ? 1 : 0];
  if (object == 0) object = NewObjectNumber();
  return object;
}

void TPDFFormat::WriteProcSets() {
  for (const bool images : {false, true}) {
    if (procSetObjects_[images ? 1 : 0] == 0) continue;
    WriteObjectHeader(procSetObjects_[images ? 1 : 0]);
    WriteString(images ? "[ /PDF /Text /ImageC ] " : "[ /PDF /Text ] ");
    WriteString("endobj");
  }
}

// /Count is the number of pages below a node, not of its direct children: 23 pages give three
// nodes counting 10, 10 and 3 under a root with three kids and a count of 23.
void TPDFFormat::WritePageTree() {
  WriteObjectHeader(kPageTreeObject);
  WriteString("<< /Type /Pages ");
  String kids = "/Kids [ ";
  for (const TPageNode& node : pageNodes_) kids += Ref(node.Object) + " ";
  WriteString(kids + " ] ");
  WriteString("/Count " + Num(pagesWritten_) + " >> ");
  WriteString("endobj");
  for (const TPageNode& node : pageNodes_) {
    WriteObjectHeader(node.Object);
    WriteString("<< /Type /Pages ");
    String pages = "/Kids [";
    for (Integer page : node.Pages) {
      pages += ' ';
      pages += Ref(page);
    }
    WriteString(pages + " ] ");
    WriteString("/Count " + Num(static_cast<Int64>(node.Pages.size())) + " ");
    WriteString("/Parent " + Ref(kPageTreeObject) + " >> ");
    WriteString("endobj");
  }
}

void TPDFFormat::WriteXrefAndTrailer(Integer EncryptionObject) {
  const Int64 xrefOffset = fileOffset_;
  // Objects reach the file out of numeric order, the page tree root (3) after the pages for one,
  // while an entry's place in the table is its object number.
  std::sort(xrefEntries_.begin(), xrefEntries_.end(),
            [](const TXrefEntry& a, const TXrefEntry& b) { return a.Object < b.Object; });
  // One subsection from 0 holds every object only when no number was skipped.
  for (std::size_t n = 0; n < xrefEntries_.size(); ++n)
    assert(xrefEntries_[n].Object == static_cast<Integer>(n) + 1);
  const String size = Num(static_cast<Int64>(xrefEntries_.size()) + 1);
  WriteString("xref");
  WriteString("0 " + size);
  WriteString("0000000000 65535 f");
  for (const TXrefEntry& entry : xrefEntries_) {
    char line[32];
    // An entry has to be exactly 20 bytes, as readers find it by multiplication: 10 digits, a
    // blank, 5 digits, a blank and the letter make 18, and WriteString's CR LF the other 2.
    std::snprintf(line, sizeof line, "%010lld 00000 n", static_cast<long long>(entry.Offset));
    WriteString(line);
  }
  WriteString("trailer");
  WriteString("<< /Root " + Ref(kCatalogObject) + " ");
  if (EncryptionObject > 0) WriteString("/Encrypt " + Ref(EncryptionObject) + " ");
  const String identifier = encryption_->IdentifierHex();
  WriteString("/ID [<" + identifier + "><" + identifier + ">] ");
  WriteString("/Info " + Ref(kInformationObject) + " ");
  WriteString("/Size " + size + " >> ");
  WriteString("startxref");
  WriteString(Num(xrefOffset));
  WriteRaw("%%EOF");
}

// --- Pages ---------------------------------------------------------------------------------

void TPDFFormat::BeginPage() {
  inherited::BeginPage();
  pageAnnotations_.clear();
  pageImages_.clear();
  pageHeightPt_ = MicronsToPoints(PageInfo().PageHeight);
  pageWidthPt_ = MicronsToPoints(PageInfo().PageWidth);
  // Tested before the page is counted, so pages 1, 11 and 21 open a node. Its number is needed now
  // for the pages' /Parent; the node itself waits for WritePageTree, when its list of pages is
  // complete.
  if (pagesWritten_ % kPagesPerNode == 0) pageNodes_.push_back({NewObjectNumber(), {}});
  ++pagesWritten_;
  pageObject_ = NewObjectNumber();
  pageNodes_.back().Pages.push_back(pageObject_);
}

// The page's images and link annotations are written first, so that its dictionary can hold
// its resources and annotations itself rather than in objects of their own.
void TPDFFormat::WriteItems(TReportItemList& List) {
  contentObject_ = NewObjectNumber();
  // This writes whole objects, so it has to finish before the page's own header opens.
  PreparePageItems(List);

  WriteObjectHeader(pageObject_);
  WriteString("<< /Type /Page ");
  WriteString("/Parent " + Ref(pageNodes_.back().Object) + " ");
  WriteString("/MediaBox [0 0 " + Num(pageWidthPt_) + " " + Num(pageHeightPt_) + "] ");
  WriteString("/Resources <<");
  // Lists the fonts registered in the document so far, not just the page's. The name is the
  // position in the table, /F0 for the first, so entries must keep their places.
  if (!fontTable_.empty()) {
    String fonts = "/Font << ";
    for (std::size_t n = 0; n < fontTable_.size(); ++n)
      fonts += "/F" + Num(static_cast<Int64>(n)) + " " + fontTable_[n].ObjectNumber + " 0 R ";
    WriteString(fonts + ">>");
  }
  if (std::any_of(pageImages_.begin(), pageImages_.end(), [](Integer image) { return image != 0; })) {
    String images = "/XObject << ";
    for (Integer image : pageImages_)
      if (image != 0) images += "/Im" + Num(image) + " " + Ref(image) + " ";
    WriteString(images + ">>");
  }
  WriteString("/ProcSet " + Ref(ProcSetObject(!pageImages_.empty())) + " >>");
  if (!pageAnnotations_.empty()) {
    String annotations = "/Annots [ ";
    for (Integer annotation : pageAnnotations_) annotations += Ref(annotation) + " ";
    WriteString(annotations + "]");
  }
  WriteString("/Contents " + Ref(contentObject_) + " >> ");
  WriteString("endobj");

  // The header line has to go out before buffering starts, or it would be packed into the stream.
  // The stream stays open on return until EndPage closes it.
  WriteObjectHeader(contentObject_);
  BeginStreamBuffer();
  WritePageContent(List);
}

void TPDFFormat::EndPage() {
  inherited::EndPage();
  EndContentStream(contentObject_);
}
