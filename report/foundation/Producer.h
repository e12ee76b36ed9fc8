// TppProducer: the base of everything that produces pages (reports, the archive reader).
// It owns the publisher, the printer setup and the output settings (device type, file
// names, dialogs, language), converts layouts stored by older versions, controls the job
// (start, page requests, end, cancel) and fires every print event twice: as its event
// property and as a report-writer event id. The print flow (preview, dialogs, devices) and
// background printing reach it through the interfaces below, which their units install.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/QtImageGraphic.h"
#include "report/foundation/BackgroundPrintSettings.h"
#include "report/foundation/Device.h"
#include "report/foundation/Forms.h"
#include "report/foundation/PreviewFormSettings.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/TextSearchSettings.h"

class TppProducer;
class TppCustomPrintDialog;
class TppCustomPreviewer;

using TppSaveTextEvent = TMethodRef<void(TObject* Sender, String& Text)>;

// The print flow: what Print does after the conversion check (preview for the screen,
// otherwise print dialog, devices and cancel dialog), the wind-up of every non-screen job,
// the one-time message and wait for layouts from before version 4.0, and the zoom of an
// open preview.
class IppProducerPrintFlow {
 public:
  virtual ~IppProducerPrintFlow() = default;
  virtual void Print(TppProducer* aProducer) = 0;
  virtual void FinishPrintJob(TppProducer* aProducer) = 0;
  // Shows the message and waits; the producer sets and clears its flags around the call.
  virtual void ShowConversionMessage(TppProducer* aProducer) = 0;
  virtual void ApplyPreviewFormSettings(TppProducer* aProducer) = 0;
};

// Background printing: takes the job over from the producer.
class IppBackgroundPrintManager {
 public:
  virtual ~IppBackgroundPrintManager() = default;
  virtual void Print(TppProducer* aProducer, TppPageRequest* aPageRequest, const String& aDeviceType,
                     const String& aArchiveFileName, const String& aTextFileName) = 0;
};

// A device that prints through a printer of its own (the printer device).
class IppPrinterHolder {
 public:
  virtual ~IppPrinterHolder() = default;
  virtual TppPrinter* HeldPrinter() = 0;
};

// Installed by the units that implement them; null uninstalls. Not owned.
void ppSetProducerPrintFlow(IppProducerPrintFlow* aFlow);
IppProducerPrintFlow* ppGetProducerPrintFlow();
void ppSetBackgroundPrintManager(IppBackgroundPrintManager* aManager);
IppBackgroundPrintManager* ppGetBackgroundPrintManager();

// The version number of a version text: "7.04" gives 7040, "1.0" 1000, "4.21" 4210.
Integer ppVersionNumber(const String& aVersion);

class TppProducer : public TppRelative {
  KOVAR_CLASS(TppProducer, TppRelative)
  using OwnerType = TComponent;

  explicit TppProducer(TComponent* aOwner);
  ~TppProducer() override;

  bool IsTopLevelObject() const override { return true; }
  // "Device" (read only, the old device identifiers) and "Version" (written as "7.04"
  // when there is no ancestor).
  void DefineProperties(TFiler* Filer) override;
  // Converts a layout stored by an older version.
  void Loaded() override;
  // The output settings, version, printer setup, text search settings and handlers (not
  // OnPageRequest, not the children) of another producer.
  void Transfer(TppRelative* aSource) override;
  // The owner's published method of that name becomes the save-text handler (none when absent).
  void SetSaveTextMethod(const String& aMethodName);

  // ---- virtual operations, as descendants override them ----
  virtual void SaveText(TObject* Sender, TComponent* aComponent, String& Text);
  virtual void StartJob();
  virtual void ProcessPageRequests();
  // Ends the devices' job, then (not for the screen) the after-print events and the print
  // flow's wind-up; a device that raises at its end gets the wind-up all the same, without
  // the printing-complete event, and its error goes on.
  virtual void EndJob();
  virtual void SetEnableProcessMessages(bool value) { enableProcessMessages_ = value; }
  virtual void DoAfterPrint();
  virtual void DoBeforePrint();
  virtual void DoOnCancel();
  virtual void DoOnCancelDialogCreate();
  virtual void DoOnCancelDialogClose();
  virtual void DeviceAttached(TppDevice* aDevice) { (void)aDevice; }
  virtual void DoOnPageRequest(TObject* Sender, TppPageRequest* aRequest);
  virtual void DoOnAssignPreviewFormSettings();
  // The preview form takes the language index and the icon first.
  virtual void DoOnPreviewFormCreate();
  // Cancels a job still generating first.
  virtual void DoOnPreviewFormClose();
  virtual void DoOnPrintDialogCreate();
  virtual void DoOnPrintDialogClose();
  virtual void DoOnPrintingComplete();
  virtual void DoOnSaveText(TObject* Sender, String& Text);
  virtual bool IsNotScreenDevice();
  virtual void LanguageChanged();
  virtual void PrinterSetupChanged() {}
  virtual void PageDefChanged() { PrinterSetupChanged(); }
  // 0 printer, 1 screen, 2 text file, 3 archive; other indexes change nothing.
  virtual void SetDeviceTypeByIndex(Integer aIndex);
  // Outside reading and loading a name no device class is registered under is refused.
  virtual void SetDeviceType(const String& aName);
  // Ignored while printing; a language the resource manager refuses is refused (while
  // loading the default language is taken instead).
  virtual void SetLanguage(TppLanguageType aLanguage);
  virtual void PageDefChanging() {}
  virtual void DoPageDefChanged() { PageDefChanged(); }
  virtual void DoPrinterSetupChanged() { PrinterSetupChanged(); }
  // Marks the job cancelled and tells the devices. On the thread that runs the job only:
  // the devices are that thread's.
  virtual void Cancel();
  // Any thread: asks the thread that runs the job to Cancel it at its next ProcessMessages
  // (or at EndJob), so only that thread touches the devices. A request made before the job
  // starts stops it at its first chance.
  void RequestCancel() { cancelRequested_ = true; }
  bool CancelRequested() const { return cancelRequested_; }
  // The job's thread: a pending request becomes a Cancel here.
  virtual void ServeCancelRequest();
  // Lower than 4210 in Spanish becomes Spanish (Mexico); below 7010 text search is off.
  virtual void ConvertFromVersion(Integer aVersionNo);
  virtual bool DisplayAutoSearchDialog() { return false; }
  // Whether a fresh instance of the owner can print this producer on a worker thread.
  virtual bool CanPrintInBackground() const { return false; }
  // The conversion message first when needed, then the print flow; without an installed
  // flow the devices already attached get the pages.
  virtual void Print();
  // In the background when that is active for a device other than the screen; otherwise
  // StartJob, ProcessPageRequests and EndJob, EndJob also when the first two raise.
  virtual void PrintToDevices();
  virtual void PrintInBackground();
  // EBackgroundPrintError for the screen.
  virtual void InternalPrintInBackground(TppPageRequest* aPageRequest, const String& aDeviceType,
                                         const String& aArchiveFileName, const String& aTextFileName);
  // Base: the OnPageRequest handler. Reports generate the requested pages.
  virtual void PageRequested(TObject* Sender, TppPageRequest* aRequest);
  virtual void CancelOnError(const Exception& aError);
  // Unless printing: the job neither started nor cancelled.
  virtual void Reset();
  virtual void EndPrinting();
  virtual void BeginPrinting();
  virtual void BeginProduction();
  virtual void EndProduction();

  // The print flow's wind-up; without an installed flow, only the end of the job's state.
  void FinishPrintJob();
  // Once per layout from before version 4.0: the message and wait, then the continuation.
  void ShowConversionMessage(const std::function<void()>& aContinue);
  void ApplyPreviewFormSettings(TObject* Sender);
  // Serves a cancel request, then handles pending messages (a cancel click, a page to show).
  void ProcessMessages();
  // The same between rows and bands, with the pump at most once every 25 ms: a pump polls the
  // window system, which costs more than a row.
  void ProcessMessagesWhileBusy();
  TClass GetDeviceClass() const;
  // The own printer with the setup applied; during a job the printer device's printer;
  // else the shared printer when usable; else a new own printer.
  TppPrinter* GetPrinter();

  // ---- settings ----
  bool AllowPrintToArchive() const { return allowPrintToArchive_; }
  void SetAllowPrintToArchive(bool value);
  bool AllowPrintToFile() const { return allowPrintToFile_; }
  void SetAllowPrintToFile(bool value);
  const String& ArchiveFileName() const { return archiveFileName_; }
  // Also resets the producer and the devices.
  void SetArchiveFileName(const String& value);
  TppBackgroundPrintSettings* BackgroundPrintSettings() const { return backgroundPrintSettings_.get(); }
  void SetBackgroundPrintSettings(TppBackgroundPrintSettings* value);
  Integer CurrentPage() const { return currentPage_; }
  void SetCurrentPage(Integer value) { currentPage_ = value; }
  const String& DeviceType() const { return deviceType_; }
  bool EnableProcessMessages() const { return enableProcessMessages_; }
  // Whether ProcessMessages lets the application handle messages: EnableProcessMessages here;
  // a producer inside another (a child report) follows the one that runs the job.
  virtual bool PumpsMessages() { return enableProcessMessages_; }
  // Given to the preview, print and cancel dialogs when not empty; streams with the layout.
  TIcon* Icon() const { return icon_.get(); }
  // Copies the icon, unless printing.
  void SetIcon(TIcon* value);
  TppLanguageType Language() const { return language_; }
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }
  bool ModalCancelDialog() const { return modalCancelDialog_; }
  void SetModalCancelDialog(bool value);
  bool ModalPreview() const { return modalPreview_; }
  void SetModalPreview(bool value);
  TppPreviewFormSettings* PreviewFormSettings() const { return previewFormSettings_.get(); }
  void SetPreviewFormSettings(TppPreviewFormSettings* value);
  TppPrinterSetup* PrinterSetup() const { return printerSetup_.get(); }
  // Copies the setup; outside streaming a changed page definition or orientation calls
  // PageDefChanged, anything else PrinterSetupChanged.
  void SetPrinterSetup(TppPrinterSetup* value);
  bool SavePrinterSetup() const { return savePrinterSetup_; }
  void SetSavePrinterSetup(bool value) { savePrinterSetup_ = value; }
  bool ShowAutoSearchDialog() const { return showAutoSearchDialog_; }
  void SetShowAutoSearchDialog(bool value) { showAutoSearchDialog_ = value; }
  bool ShowCancelDialog() const { return showCancelDialog_; }
  void SetShowCancelDialog(bool value);
  bool ShowPrintDialog() const { return showPrintDialog_; }
  void SetShowPrintDialog(bool value);
  const String& TextFileName() const { return textFileName_; }
  void SetTextFileName(const String& value);
  TppFileType TextFileType() const { return textFileType_; }
  void SetTextFileType(TppFileType value);
  TppTextSearchSettings* TextSearchSettings() const { return textSearchSettings_.get(); }
  void SetTextSearchSettings(TppTextSearchSettings* value);
  const String& Version() const { return version_; }
  Integer VersionNo() const { return versionNo_; }

  // ---- state ----
  bool BeforePrintSent() const { return beforePrintSent_; }
  bool Converted() const { return converted_; }
  bool ConvertedFromPre40() const { return convertedFromPre40_; }
  bool ConversionWait() const { return conversionWait_; }
  void SetConversionWait(bool value) { conversionWait_ = value; }
  bool JobStarted() const { return jobStarted_; }
  bool JobCancelled() const { return jobCancelled_; }
  bool Printing() const { return printing_; }
  // Ending the printing runs the actions that waited for the producer to go idle.
  void SetPrinting(bool value);
  // ---- waiting for a running generation ----
  // Whether pages are being generated now; a report answers from its engine.
  virtual bool Generating() const { return printing_; }
  // Runs the action at once when no generation runs, else once the running one has ended,
  // so that a caller never enters a generation that is running. The id withdraws an action
  // still waiting (its owner going away); 0 for one that ran at once.
  Integer RunWhenIdle(std::function<void()> aAction);
  void WithdrawWhenIdle(Integer aId);
  bool Producing() const { return producing_; }
  void SetProducing(bool value) { producing_ = value; }
  bool PrinterChanged() const { return printerChanged_; }
  void SetPrinterChanged(bool value) { printerChanged_ = value; }
  TppPublisher* Publisher() const { return publisher_; }

  // ---- the objects of a print job, made and freed by the print flow; owned meanwhile ----
  TppCustomCancelDialog* CancelDialog() const { return cancelDialog_; }
  void SetCancelDialog(TppCustomCancelDialog* value) { WatchJobObject(cancelDialog_, value); }
  TppDevice* FileDevice() const { return fileDevice_; }
  void SetFileDevice(TppDevice* value) { WatchJobObject(fileDevice_, value); }
  TppDevice* PrinterDevice() const { return printerDevice_; }
  void SetPrinterDevice(TppDevice* value) { WatchJobObject(printerDevice_, value); }
  TppForm* PrintDialog() const { return printDialog_; }
  void SetPrintDialog(TppForm* value) { WatchJobObject(printDialog_, value); }
  TppForm* PreviewForm() const { return previewForm_; }
  void SetPreviewForm(TppForm* value) { WatchJobObject(previewForm_, value); }
  TppPrinterSetup* SavedPrinterSetup() const { return savedPrinterSetup_.get(); }
  void SetSavedPrinterSetup(std::unique_ptr<TppPrinterSetup> value) { savedPrinterSetup_ = std::move(value); }
  // Frees the print dialog, the saved setup, the file and the printer device.
  void FreePrintJobObjects();

  // A print flow for this producer alone (tests, special hosts); null: the installed one.
  void SetPrintFlow(IppProducerPrintFlow* aFlow) { printFlow_ = aFlow; }
  IppProducerPrintFlow* PrintFlow() const { return printFlow_ ? printFlow_ : ppGetProducerPrintFlow(); }

  TNotifyEvent AfterPrint;
  TNotifyEvent BeforePrint;
  TNotifyEvent OnCancel;
  TNotifyEvent OnCancelDialogCreate;
  TNotifyEvent OnCancelDialogClose;
  TppPageRequestEvent OnPageRequest;
  TNotifyEvent OnAssignPreviewFormSettings;
  TNotifyEvent OnPreviewFormCreate;
  TNotifyEvent OnPreviewFormClose;
  TNotifyEvent OnPrintDialogCreate;
  TNotifyEvent OnPrintDialogClose;
  TppSaveTextEvent OnSaveText;
  TNotifyEvent OnPrintingComplete;

  // The output settings and events the report classes publish, in their stored order.
  template <class T>
  static void PublishOutputSettings(TPublisher<T>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Descendants call it when a generation has returned; runs the waiting actions while idle.
  void GenerationEnded();

 private:
  template <class T>
  void WatchJobObject(T*& field, T* value) {
    field = value;
    if (value) FreeNotification(value);
  }
  void SendProducerEvent(Integer aEventID) { SendEventNotify(this, aEventID, nullptr); }
  void ContinueStartJobAfterConversion();
  void ContinuePrintAfterConversion();
  void AnswerPrinter(TObject* Sender, IppDeviceResolution*& aPrinter);
  void SetupPageDefChanged(TObject* Sender) { (void)Sender; DoPageDefChanged(); }
  void SetupChanged(TObject* Sender) { (void)Sender; DoPrinterSetupChanged(); }
  void SetupValidatePageDef(TObject* Sender, TppPageDef* aPageDef, bool& aAccept);
  void ReadDevice(TReader& Reader);
  void ReadVersion(TReader& Reader);
  void WriteVersion(TWriter& Writer);
  bool Streaming() const;
  void SendPrivateCloseMessage(TppForm* aForm);

  bool allowPrintToArchive_ = false;
  bool allowPrintToFile_ = false;
  String archiveFileName_;
  std::unique_ptr<TppBackgroundPrintSettings> backgroundPrintSettings_;
  bool beforePrintSent_ = false;
  TppCustomCancelDialog* cancelDialog_ = nullptr;
  bool converted_ = false;
  Integer currentPage_ = 1;
  String deviceType_ = "Screen";
  bool enableProcessMessages_ = true;
  UInt64 lastMessagePump_ = 0;  // the tick count of the last pump; 0 before the first
  TppDevice* fileDevice_ = nullptr;
  std::unique_ptr<TIcon> icon_;
  bool jobStarted_ = false;
  TppLanguageType language_ = lgDefault;
  Integer languageIndex_ = 0;
  bool modalCancelDialog_ = true;
  bool modalPreview_ = true;
  std::unique_ptr<TppPrinterSetup> savedPrinterSetup_;
  TppForm* previewForm_ = nullptr;
  std::unique_ptr<TppPreviewFormSettings> previewFormSettings_;
  std::atomic<bool> jobCancelled_{false};
  std::atomic<bool> cancelRequested_{false};  // set by other threads, served by the job's
  TppDevice* printerDevice_ = nullptr;
  std::unique_ptr<TppPrinterSetup> printerSetup_;
  TppForm* printDialog_ = nullptr;
  bool printing_ = false;
  std::vector<std::pair<Integer, std::function<void()>>> whenIdle_;
  Integer lastWhenIdleId_ = 0;
  std::unique_ptr<TppPrinter> ownPrinter_;
  bool producing_ = false;
  TppPublisher* publisher_ = nullptr;  // owned as a component
  bool printerChanged_ = false;
  bool savePrinterSetup_ = false;
  bool showAutoSearchDialog_ = false;
  bool showCancelDialog_ = true;
  bool showPrintDialog_ = true;
  String textFileName_;
  TppFileType textFileType_ = ftComma;
  String version_ = "1.0";
  Integer versionNo_ = 1000;
  bool convertedFromPre40_ = false;
  bool conversionWait_ = false;
  std::unique_ptr<TppTextSearchSettings> textSearchSettings_;
  IppProducerPrintFlow* printFlow_ = nullptr;
};

template <class T>
void TppProducer::PublishOutputSettings(TPublisher<T>& p) {
  p.Property("AllowPrintToArchive", &TppProducer::AllowPrintToArchive, &TppProducer::SetAllowPrintToArchive)
      .Default(false);
  p.Property("AllowPrintToFile", &TppProducer::AllowPrintToFile, &TppProducer::SetAllowPrintToFile).Default(false);
  p.Property("ArchiveFileName", &TppProducer::ArchiveFileName, &TppProducer::SetArchiveFileName);
  p.Property("BackgroundPrintSettings", &TppProducer::BackgroundPrintSettings,
             &TppProducer::SetBackgroundPrintSettings);
  p.Property("DeviceType", &TppProducer::DeviceType, &TppProducer::SetDeviceType).Default(String("Screen"));
  p.Property("Icon", &TppProducer::Icon, &TppProducer::SetIcon);
  p.Property("Language", &TppProducer::Language, &TppProducer::SetLanguage).Default(lgDefault);
  p.Property("ModalCancelDialog", &TppProducer::ModalCancelDialog, &TppProducer::SetModalCancelDialog)
      .Default(true);
  p.Property("ModalPreview", &TppProducer::ModalPreview, &TppProducer::SetModalPreview).Default(true);
  p.Property("PreviewFormSettings", &TppProducer::PreviewFormSettings, &TppProducer::SetPreviewFormSettings);
  p.Property("PrinterSetup", &TppProducer::PrinterSetup, &TppProducer::SetPrinterSetup);
  p.Property("SavePrinterSetup", &TppProducer::SavePrinterSetup, &TppProducer::SetSavePrinterSetup).Default(false);
  p.Property("ShowAutoSearchDialog", &TppProducer::ShowAutoSearchDialog, &TppProducer::SetShowAutoSearchDialog)
      .Default(false);
  p.Property("ShowCancelDialog", &TppProducer::ShowCancelDialog, &TppProducer::SetShowCancelDialog).Default(true);
  p.Property("ShowPrintDialog", &TppProducer::ShowPrintDialog, &TppProducer::SetShowPrintDialog).Default(true);
  p.Property("TextFileName", &TppProducer::TextFileName, &TppProducer::SetTextFileName);
  p.Property("TextFileType", &TppProducer::TextFileType, &TppProducer::SetTextFileType).Default(ftComma);
  p.Property("TextSearchSettings", &TppProducer::TextSearchSettings, &TppProducer::SetTextSearchSettings);
  p.Property("AfterPrint", &TppProducer::AfterPrint);
  p.Property("BeforePrint", &TppProducer::BeforePrint);
  p.Property("OnCancel", &TppProducer::OnCancel);
  p.Property("OnCancelDialogCreate", &TppProducer::OnCancelDialogCreate);
  p.Property("OnCancelDialogClose", &TppProducer::OnCancelDialogClose);
  p.Property("OnPageRequest", &TppProducer::OnPageRequest);
  p.Property("OnAssignPreviewFormSettings", &TppProducer::OnAssignPreviewFormSettings);
  p.Property("OnPreviewFormCreate", &TppProducer::OnPreviewFormCreate);
  p.Property("OnPreviewFormClose", &TppProducer::OnPreviewFormClose);
  p.Property("OnPrintDialogCreate", &TppProducer::OnPrintDialogCreate);
  p.Property("OnPrintDialogClose", &TppProducer::OnPrintDialogClose);
  p.Property("OnSaveText", &TppProducer::OnSaveText);
  p.Property("OnPrintingComplete", &TppProducer::OnPrintingComplete);
}
