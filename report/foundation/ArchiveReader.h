// TppCustomArchiveReader: a producer whose pages come from an archive file (".raf", see
// ArchiveDevice.h) instead of generation. It serves each page request of its devices from
// the file, numbering pages by their place in the index, and puts the last page's outline
// on every page it publishes. Only pages and draw commands (with the outline's nodes) are
// created from an archive; a file naming any other class is refused before it is created.
#pragma once

#include <memory>

#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Producer.h"

using TppDrawCommandClickEvent = TMethodRef<void(TObject* Sender, TppDrawCommand* aDrawCommand)>;

class TppCustomArchiveReader : public TppProducer {
  KOVAR_CLASS(TppCustomArchiveReader, TppProducer)

  explicit TppCustomArchiveReader(TComponent* aOwner);
  ~TppCustomArchiveReader() override;

  // A descendant may supply the archive as a stream; the base supplies none.
  virtual void GetStream(TStream*& aStream) { aStream = nullptr; }
  // Called before the reader lets go of a supplied stream.
  virtual void ReleaseStream(TStream* aStream) { (void)aStream; }
  bool CanPrintInBackground() const override { return true; }

  // "ArchiveFile" is refused: a reader cannot print into an archive.
  void SetDeviceType(const String& aName) override;
  // Stops the request being served after the current page; the publisher is not told.
  void Cancel() override;
  void Print() override;
  void PrintToDevices() override;
  void PageRequested(TObject* Sender, TppPageRequest* aRequest) override;
  // Closes the archive and forgets the outline and the printer setup taken from it.
  void Reset() override;
  bool HasParent() const override { return false; }

  void DoDrawCommandClick(TObject* aDrawCommand);
  // Opens the archive (once) and takes the printer setup of its first requested page,
  // then fires OnPrinterSetupLoaded and event 112.
  void PrepareArchive();
  // False when already open or when the first requested page cannot be read. An archive
  // that cannot be opened, or whose header is not an archive's, raises EPrintError.
  bool OpenArchive();
  void CloseArchive();

  Integer PageCount() const { return pageCount_; }
  Integer CurrentPageNo() const { return currentPageNo_; }
  Integer DataStart() const { return dataStart_; }
  bool Opened() const { return opened_; }
  bool Done() const { return done_; }
  bool ExternalStream() const { return externalStream_; }
  TppOutlineDrawCommand* Outline() const { return outline_.get(); }
  TppPage* Page() const { return page_.get(); }
  TppPageRequest* Request() const { return request_.get(); }
  bool PrinterSetupRead() const { return printerSetupRead_; }
  bool ReadCancelled() const { return readCancelled_; }
  bool IgnoreOutline() const { return ignoreOutline_; }
  void SetIgnoreOutline(bool value) { ignoreOutline_ = value; }

  TNotifyEvent OnPrinterSetupLoaded;
  TppDrawCommandClickEvent OnDrawCommandClick;

  static void Publish(TPublisher<TppCustomArchiveReader>& p);

 private:
  void OpenStream();
  void ReadHeader();
  void ReadOutline();
  bool ReadEntry(Integer aPageNo, Integer& aOffset);
  bool ReadPage();
  void ServeRequest();
  void FirstRequestedPage();
  void NextRequestedPage();
  bool NextListPage();

  static constexpr Integer EntrySize = 8;
  Integer pageCount_ = 0;
  Integer currentPageNo_ = 0;
  TStream* stream_ = nullptr;  // owned unless external
  bool opened_ = false;
  bool externalStream_ = false;
  bool done_ = false;
  Integer dataStart_ = 0;
  Int64 streamSize_ = 0;
  std::unique_ptr<TppOutlineDrawCommand> outline_;
  std::unique_ptr<TppPage> page_;
  Integer pageListIndex_ = 0;
  std::unique_ptr<TppPageRequest> request_ = std::make_unique<TppPageRequest>();
  bool printerSetupRead_ = false;
  bool readCancelled_ = false;
  bool ignoreOutline_ = false;
};
