/*
 * Turns a page archive back into pages and hands them to the publisher. PageRequested copies the
 * request and runs ServeRequest, which opens the archive if needed, steps currentPageNo_ through
 * the requested pages and publishes what ReadPage builds. Opening has a fixed order: the header
 * yields the page count, the outline comes from the last page, then the first requested page is
 * read. currentPageNo_ is the cursor these steps share, and Reset makes the next request open the
 * archive afresh.
 */
#include "report/foundation/ArchiveReader.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Works from the highest byte down, so 2C 01 00 00 gives 300 on any host. The result is signed,
// which lets ReadHeader and ReadPage reject a value with the top bit set.
Integer GetArchiveInt32(const Byte* at) {
  Cardinal bits = 0;
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | at[i];
  return static_cast<Integer>(bits);
}

// The classes a page stream of an archive may name, by the component they are read into: a
// page at the root, draw commands on the page, the outline's nodes below the outline command
// or a node. Anything else is refused before it is created.
void AcceptArchivePageClasses(TReader& reader) {
  // Shared, because the callback outlives this function and its copies must agree on whether the
  // root has been seen.
  auto rootSeen = std::make_shared<bool>(false);
  reader.OnFindComponentClass = [rootSeen](TReader& r, const String& className, TClass& componentClass) {
    TClass found = GetClass(className);
    if (!found) return;  // the reader reports the unknown class
    const bool root = !*rootSeen;
    *rootSeen = true;
    TComponent* parent = root ? nullptr : r.Parent();
    const bool onPage = dynamic_cast<TppPage*>(parent) != nullptr;
    const bool inOutline =
        dynamic_cast<TppOutlineDrawCommand*>(parent) != nullptr || dynamic_cast<TppTreeNode*>(parent) != nullptr;
    const bool accepted = root        ? found->InheritsFrom(TppPage::StaticClass())
                          : onPage    ? found->InheritsFrom(TppDrawCommand::StaticClass())
                          : inOutline ? found->InheritsFrom(TppTreeNode::StaticClass())
                                      : false;
    if (!accepted)
      r.ReadError("The archive names the class " + className + ", which is not " +
                  (root ? "a page" : onPage ? "a draw command" : inOutline ? "an outline node" : "allowed there"));
    componentClass = found;
  };
}

}  // namespace

TppCustomArchiveReader::TppCustomArchiveReader(TComponent* aOwner) : TppProducer(aOwner) {}

TppCustomArchiveReader::~TppCustomArchiveReader() {
  CloseArchive();
  outline_.reset();
  request_.reset();
  page_.reset();
}

void TppCustomArchiveReader::SetDeviceType(const String& aName) {
  if (SameText(aName, "ArchiveFile")) return;
  inherited::SetDeviceType(aName);
}

void TppCustomArchiveReader::Cancel() { readCancelled_ = true; }

void TppCustomArchiveReader::Print() {
  PrepareArchive();
  inherited::Print();
}

void TppCustomArchiveReader::PrintToDevices() {
  PrepareArchive();
  inherited::PrintToDevices();
}

void TppCustomArchiveReader::PageRequested(TObject* Sender, TppPageRequest* aRequest) {
  (void)Sender;
  // A request arriving while another is served, for instance out of ProcessMessages, is dropped;
  // it would otherwise move the shared cursor.
  if (Printing()) return;
  SetPrinting(true);
  try {
    request_->Assign(aRequest);
    ServeRequest();
  } catch (...) {
    SetPrinting(false);
    throw;
  }
  SetPrinting(false);
}

void TppCustomArchiveReader::Reset() {
  inherited::Reset();
  printerSetupRead_ = false;
  opened_ = false;
  outline_.reset();
  CloseArchive();
}

void TppCustomArchiveReader::DoDrawCommandClick(TObject* aDrawCommand) {
  OnDrawCommandClick.CallIfAssigned(this, dynamic_cast<TppDrawCommand*>(aDrawCommand));
}

// The setup is taken only by a call that opens the archive. While SavePrinterSetup() is false, a
// later call leaves the setup alone but still fires both notifications.
void TppCustomArchiveReader::PrepareArchive() {
  if (printerSetupRead_ && SavePrinterSetup()) return;
  if (OpenArchive()) {
    printerSetupRead_ = true;
    SetPrinterSetup(page_->PrinterSetup());
  }
  OnPrinterSetupLoaded.CallIfAssigned(this);
  TraParamList params;
  TObject* setup = PrinterSetup();
  params.AddParam("PrinterSetup", daClass, TppPrinterSetup::StaticClass(), String(), false, false);
  params.SetParamValue(0, &setup);
  SendEventNotify(this, ppEvent::ArchivePrinterSetup, &params);
}

bool TppCustomArchiveReader::OpenArchive() {
  if (opened_) return false;
  done_ = false;
  readCancelled_ = false;
  opened_ = false;
  try {
    OpenStream();
    ReadHeader();
    ReadOutline();
    if (ignoreOutline_) outline_.reset();
    // If this ends the request at once, the cursor is still 0 from ReadHeader, so ReadPage fails
    // and the archive does not count as opened.
    FirstRequestedPage();
    if (!ReadPage()) return false;
  } catch (...) {
    CloseArchive();
    throw;
  }
  opened_ = true;
  return true;
}

void TppCustomArchiveReader::OpenStream() {
  // An opening whose first page could not be read leaves its stream behind, so a new attempt
  // closes that one first.
  CloseArchive();
  TStream* supplied = nullptr;
  GetStream(supplied);
  if (supplied) {
    stream_ = supplied;
    externalStream_ = true;
    return;
  }
  externalStream_ = false;
  try {
    stream_ = new TFileStream(ArchiveFileName(), fmOpenRead | fmShareDenyWrite);
  } catch (const Exception&) {
    throw EPrintError(ppLoadStrFormat(67, {ArchiveFileName()}));
  }
}

void TppCustomArchiveReader::CloseArchive() {
  if (!stream_) return;
  if (externalStream_) ReleaseStream(stream_);
  else delete stream_;
  stream_ = nullptr;
  externalStream_ = false;
}

void TppCustomArchiveReader::ReadHeader() {
  streamSize_ = stream_->Size();
  Byte header[4];
  stream_->SetPosition(0);
  // The header must be an index of whole entries that lies within the file.
  bool valid = stream_->Read(header, 4) == 4;
  if (valid) {
    dataStart_ = GetArchiveInt32(header);
    // Three pages give 4 + 3 x 8 = 28, and (28 - 4) / 8 recovers the 3. A value of 4 is an archive
    // without pages; 30 is refused, as 26 is no multiple of 8.
    valid = dataStart_ >= 4 && (dataStart_ - 4) % EntrySize == 0 && dataStart_ <= streamSize_;
  }
  if (!valid) {
    dataStart_ = 0;
    pageCount_ = 0;
    throw EPrintError("The file " + ArchiveFileName() + " is not a report archive.");
  }
  currentPageNo_ = 0;
  pageCount_ = (dataStart_ - 4) / EntrySize;
}

void TppCustomArchiveReader::ReadOutline() {
  if (pageCount_ < 1) return;
  // The cursor is borrowed to read the last page and then restored. The outline is cloned so that
  // it outlives page_, which the next ReadPage replaces; the original leaves the page before it is
  // deleted, so the page keeps no dangling pointer.
  const Integer saved = currentPageNo_;
  currentPageNo_ = pageCount_;
  if (ReadPage()) {
    if (auto* command = dynamic_cast<TppOutlineDrawCommand*>(page_->GetOutlineDrawCommand())) {
      page_->RemoveDrawCommand(command);
      outline_.reset(CloneOutlineDrawCommand(command));
      delete command;
    }
  }
  currentPageNo_ = saved;
}

bool TppCustomArchiveReader::ReadEntry(Integer aPageNo, Integer& aOffset) {
  if (aPageNo <= 0 || aPageNo > pageCount_) return false;
  // Page 3 has its entry at 2 x 8 + 4 = 20. Only the offset in its first four bytes is used, not
  // the stored page number.
  const Int64 position = static_cast<Int64>(aPageNo - 1) * EntrySize + 4;
  if (position >= dataStart_) return false;
  Byte entry[EntrySize];
  stream_->SetPosition(position);
  if (stream_->Read(entry, EntrySize) != EntrySize) return false;
  aOffset = GetArchiveInt32(entry);
  return true;
}

bool TppCustomArchiveReader::ReadPage() {
  Integer offset = 0;
  if (!ReadEntry(currentPageNo_, offset)) return false;
  // An entry pointing before the data or beyond the file is passed over.
  if (offset < 0 || streamSize_ <= static_cast<Int64>(dataStart_) + offset) return false;
  stream_->SetPosition(static_cast<Int64>(dataStart_) + offset);
  // The old page goes first, so a failing read leaves page_ empty. The unchecked cast below relies
  // on AcceptArchivePageClasses letting only a TppPage through as the root.
  page_.reset();
  std::unique_ptr<TComponent> read(ReadComponent(*stream_, nullptr, AcceptArchivePageClasses));
  page_.reset(static_cast<TppPage*>(read.release()));
  for (int i = 0; i < page_->DrawCommandCount(); ++i) {
    TppDrawCommand* command = page_->GetDrawCommand(i);
    if (command->Clickable()) command->OnClick = TNotifyEvent(this, &TppCustomArchiveReader::DoDrawCommandClick);
  }
  page_->SetFirstPage(currentPageNo_ == 1);
  page_->SetLastPage(currentPageNo_ == pageCount_);
  page_->SetAbsolutePageNo(currentPageNo_);
  page_->SetAbsolutePageCount(pageCount_);
  page_->SetCalculation(false);
  page_->SetFinal(true);
  return true;
}

void TppCustomArchiveReader::ServeRequest() {
  done_ = false;
  readCancelled_ = false;
  try {
    // Since opened_ is false, a false result means that the first requested page could not be
    // read, and the loop is skipped. Otherwise FirstRequestedPage puts the cursor and the list
    // index back to the start.
    if (!opened_) done_ = !OpenArchive();
    FirstRequestedPage();
    while (!done_ && !readCancelled_) {
      // An unreadable page is skipped without ending the request. page_ may then still hold the
      // previous page, so publishing stays inside this branch.
      if (ReadPage()) {
        if (!page_->PrinterSetup()->IsEqual(PrinterSetup())) page_->PrinterSetup()->AssignPrinterSettings(PrinterSetup());
        if (!ignoreOutline_ && outline_ && !page_->GetOutlineDrawCommand())
          page_->AddDrawCommand(CloneOutlineDrawCommand(outline_.get()));
        if (Publisher()) Publisher()->ReceivePage(page_.get());
      }
      NextRequestedPage();
      ProcessMessages();
    }
  } catch (...) {
    Reset();
    throw;
  }
}

void TppCustomArchiveReader::FirstRequestedPage() {
  if (done_) return;
  switch (request_->PageSetting()) {
    case psAll:
    case psFirstPage: currentPageNo_ = 1; break;
    case psPageList:
      pageListIndex_ = 0;
      if (!NextListPage()) done_ = true;
      break;
    case psSinglePage:
      // With 5 pages a request for 9 becomes 5. A number below 1 is kept, and ReadEntry refuses
      // it.
      if (request_->PageRequested() > pageCount_) request_->SetPageRequested(pageCount_);
      currentPageNo_ = request_->PageRequested();
      break;
    case psLastPage: currentPageNo_ = pageCount_; break;
    // No page rule exists for a range: the request ends rather than repeat a page.
    case psPageRange: done_ = true; break;
  }
}

void TppCustomArchiveReader::NextRequestedPage() {
  if (done_) return;
  switch (request_->PageSetting()) {
    case psAll:
      if (currentPageNo_ < pageCount_) ++currentPageNo_;
      else done_ = true;
      break;
    case psPageList:
      if (!NextListPage()) done_ = true;
      break;
    default: done_ = true; break;
  }
}

// True means that the cursor was set, not that the page exists. With 5 pages the list 2, x, 9, 4
// yields 2, then 0 for the text, which ReadEntry refuses, then passes over 9 and yields 4. A list
// ending in 9 leaves the cursor there, again for ReadEntry to refuse.
bool TppCustomArchiveReader::NextListPage() {
  TStrings* list = request_->PageList();
  if (!list || pageListIndex_ >= list->Count()) return false;
  while (pageListIndex_ < list->Count()) {
    Integer pageNo = 0;
    if (!TryStrToInt(Trim(list->Strings(pageListIndex_)), pageNo)) pageNo = 0;
    ++pageListIndex_;
    request_->SetPageRequested(pageNo);
    currentPageNo_ = pageNo;
    if (pageNo <= pageCount_) break;
  }
  return true;
}

void TppCustomArchiveReader::Publish(TPublisher<TppCustomArchiveReader>& p) {
  PublishOutputSettings(p);
  p.Property("OnPrinterSetupLoaded", &TppCustomArchiveReader::OnPrinterSetupLoaded);
}

void RegisterArchiveReaderClasses() {
  RegisterClass(TppCustomArchiveReader::StaticClass());
}

void UnregisterArchiveReaderClasses() {
  UnRegisterClass(TppCustomArchiveReader::StaticClass());
}
