// TExtraDevice: the file device behind every export format. It receives a report's pages,
// turns each page's draw commands into page items and drives its writer through the job:
// BeginDocument at the start, BeginPage and EndPage for each page that has items,
// EndDocument at the end. The main file is written under a passing name beside the chosen
// one ("<name>.partial") and put in place of any older file only when the document ended
// whole: a writer that fails and a report without pages to export leave the older file as
// it was and no passing file. Writes reach the file through a 64 KB buffer.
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
  bool ConvertDrawCommands(TppPage* aPage);
  // The bar code as a 1-bit picture of the image item, at the shared printer's resolution
  // (the screen's without a printer); the page's command is left as it was.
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
