// TExtraDevice: the file device behind every export format. It receives a report's pages,
// turns each page's draw commands into page items and drives its writer through the job:
// BeginDocument at the start, BeginPage and EndPage for each page that has items,
// EndDocument at the end. A writer that fails abandons its document, and the main output
// file is removed, so a failed export leaves nothing that looks complete under its name.
#pragma once

#include <memory>

#include "report/export/ExtraFormat.h"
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
  // Ends the writer's document, then closes the file.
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

 private:
  // After a writer failed: the writer drops its document, the main file is closed and
  // removed. The caller passes the error on.
  void AbandonOutput();

  TppPage* page_ = nullptr;
  std::unique_ptr<TExtraFormat> format_;
  bool documentOpen_ = false;
  bool removesEmptyMainFile_ = false;
};
