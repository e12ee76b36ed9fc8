// TExtraDevice: the file device behind every export format. It receives a report's pages, turns
// each page's draw commands into page items and drives its writer through the job: BeginDocument at
// the start, BeginPage and EndPage for each page that has items, EndDocument at the end. The main
// file is written under a passing name beside the chosen one ("<name>.partial") and put in place of
// any older file only when the document ended whole: a writer that fails and a report without pages
// to export leave the older file as it was and no passing file. Writes reach the file through a 64
// KB buffer (WriteBuffer.h).
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"
#include "report/export/WriteBuffer.h"
#include "report/foundation/FileDevice.h"

class TppDrawBarCode;

class TExtraDevice : public TppFileDevice {
  KOVAR_CLASS(TExtraDevice, TppFileDevice)
  using OwnerType = TComponent;

  explicit TExtraDevice(TComponent* aOwner);
  ~TExtraDevice() override;

  // The page being output; not owned, kept after the job.
  TppPage* Page() const { return page_; }
  // The device's writer; owned.
  TExtraFormat* Format() const { return format_.get(); }

  // Creates the file, hands it and the options to the writer and begins its document.
  void StartJob() override;
  // Ends the writer's document, closes the file and puts it in place. A job that output no
  // page leaves no file and raises EPrintError "There is nothing to export: the report has
  // no pages.".
  void EndJob() override;
  // Outputs the page when it was requested and is not skipped.
  void ReceivePage(TppPage* aPage) override;

  // Converts the page; when that made items, fills the page geometry and writes the page.
  void OutputPage();
  // Appends one item per usable draw command of the page; whether any was made.
  // Through the same dispatch the screen and printer devices draw with (ppDrawByKind,
  // report/foundation/DeviceDraw.h), in its form for a device without a canvas: the converter's
  // members receive each command and append its item, the dispatch asking each command its kind
  // (TppDrawKind) rather than testing its class. Rich text goes through that dispatch only to a
  // device with a DrawRichText member: its item's TExtraDeviceRichEdit
  // (report/export/ExtraDeviceRichEdit.h) reads the command's RTF stream where it is; its RTF is
  // cut from a text document of its own, and its picture is laid out at the printer's resolution in
  // a reference metafile (report/foundation/ReferenceMetafileCanvas.h, shared with the screen
  // device) by a rich edit that never makes a widget, so both work on the background-printing
  // worker.
  bool ConvertDrawCommands(TppPage* aPage);
  // The bar code as a 1-bit picture of the image item, at the shared printer's resolution
  // (the screen's without a printer); the page's command is left as it was.
  // Encoded and painted from a copy of the command, so no encoding message appears.
  static void BarCodeToImage(TReportImageItem& aItem, TppDrawBarCode* aBarCode);

 protected:
  // Installs the device's one writer, freeing the one it replaces.
  void SetFormat(std::unique_ptr<TExtraFormat> aFormat);
  // Writers that can put every page into a file of its own leave the main file empty; such
  // a device removes it at the end of the job (also when it is freed during the job, hence a
  // switch its constructor sets and not a virtual function).
  void SetRemovesEmptyMainFile(bool value) { removesEmptyMainFile_ = value; }
  // The passing file while a job writes, else the chosen name.
  String OutputFileName() const override { return passingFileName_.empty() ? FileName() : passingFileName_; }

 private:
  // After a writer failed: the writer drops its document, the main file is closed and
  // removed. Answers the error of a write of the main file that fell short (0 when none did):
  // the caller then says that failure with the chosen name and its cause, else passes the
  // writer's error on.
  // A writer fails beginning its document, on a page, in its own end, or through a failed write of
  // the stream; the device then passes the error on unchanged, and an older file of the chosen name
  // stays as it was. Page and picture files already written beside the main file stay.
  int AbandonOutput();
  void DiscardPassingFile();
  // Renames the closed passing file over the chosen name; EPrintError "Unable to open file"
  // when it cannot, the passing file removed.
  void CommitPassingFile();

  TppPage* page_ = nullptr;
  std::unique_ptr<TExtraFormat> format_;
  std::unique_ptr<TWriteBufferStream> buffer_;  // the writer's stream over the file
  String passingFileName_;
  Integer pagesOutput_ = 0;
  bool documentOpen_ = false;
  bool removesEmptyMainFile_ = false;
};
