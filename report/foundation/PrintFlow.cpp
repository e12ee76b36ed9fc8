/*
 * Carries a producer's print request by device class: a screen class opens a preview form, another
 * class gets a printer device and, as settings and the print dialog decide, a file or archive
 * device, a cancel dialog or a background job. The flow keeps no job state beyond its conversion
 * wait: devices, dialogs, the saved setup and the producing flag live in the producer. Form hooks
 * find that producer through the form's report, so a form must have its report before its hooks
 * can act, and loses it before it is released. FinishPrintJob winds up a refused print dialog, an
 * unusable printer and a background start.
 */
#include "report/foundation/PrintFlow.h"

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Messages.h"
#include "platform/runtime/Strings.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/FileDevice.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/TextFileDevice.h"

namespace {

// Sent to a preview or cancel dialog before it is freed, so it lets go of its report.
constexpr Cardinal ppFlowClosingMessage = WM_USER + 102;
constexpr WPARAM ppFlowClosingParam = 5050;

// Null when the sender is no form or its report is no producer. A form whose report ReleaseForm
// has cleared also gives null, so the hooks that test the result do nothing for it.
TppProducer* ProducerOfForm(TObject* Sender) {
  auto* form = dynamic_cast<TppForm*>(Sender);
  return form ? dynamic_cast<TppProducer*>(form->Report()) : nullptr;
}

// A null class counts as not the screen, so callers may pass GetDeviceClass unchecked.
bool IsScreenDeviceClass(TClass aClass) {
  return aClass && aClass->InheritsFrom(TppScreenDevice::StaticClass());
}

// Null also means that the job has no print dialog; CreateFileDevice then decides from the device
// class and the producer's file names.
TppCustomPrintDialog* PrintDialogOf(TppProducer* aProducer) {
  return dynamic_cast<TppCustomPrintDialog*>(aProducer->PrintDialog());
}

// A null device gives a null printer, since dynamic_cast passes null through.
TppPrinter* PrinterOf(TppDevice* aDevice) {
  auto* printerDevice = dynamic_cast<TppPrinterDevice*>(aDevice);
  return printerDevice ? printerDevice->Printer() : nullptr;
}

// A changed paper: the cached pages are of the old one.
void RegenerateForNewPaper(TppProducer* aProducer) {
  // Producing is off while the cache and the producer are reset, and on again at the end. A caller
  // that is winding up a job must therefore switch it off afterwards, as FinishPrintJob does.
  aProducer->SetProducing(false);
  if (aProducer->Publisher()) aProducer->Publisher()->ClearCache();
  aProducer->Reset();
  aProducer->SetProducing(true);
}

}  // namespace

// Built on the first call and kept until the process ends, so the hooks and the installed pointer
// can hold its address.
TppPrintFlow& ppPrintFlow() {
  static TppPrintFlow flow;
  return flow;
}

// The null test comes first because the other two use the printer. The name test ignores letter
// case, so "SCREEN" is refused without asking for a device context.
bool ppPrinterUsable(TppPrinter* aPrinter) {
  if (!aPrinter) return false;
  if (SameText(aPrinter->PrinterName(), "Screen")) return false;
  return aPrinter->GetDC() != nullptr;
}

// ---- Print and the conversion message ------------------------------------------------------

void TppPrintFlow::Print(TppProducer* aProducer) {
  // The registry finds device names whatever their letter case, so the path follows the
  // class it resolves: "screen" previews like "Screen".
  TClass deviceClass = aProducer->GetDeviceClass();
  // An unknown device name starts no job, so no later step would clear the producing flag.
  if (!deviceClass) {
    aProducer->SetProducing(false);
    return;
  }
  if (IsScreenDeviceClass(deviceClass))
    PrintToScreen(aProducer);
  else
    PrintToPrinter(aProducer);
}

void TppPrintFlow::ShowConversionMessage(TppProducer* aProducer) {
  ppShowMessageDialog(String(), "This report will be converted to 4.0 format before printing.", mtInformation,
                      TMsgDlgButtons{mbOK});
  // The producer owns the timer so that the tick can find it through Owner; the unique_ptr still
  // frees the timer when this method returns.
  std::unique_ptr<TTimer> timer(new TTimer(aProducer));
  timer->SetInterval(conversionWaitInterval_);
  timer->SetOnTimer(TNotifyEvent(this, &TppPrintFlow::ConversionTimerTick));
  // Must be set before the loop below, which would otherwise end at once. The tick clears it while
  // the loop keeps handling messages, so the wait doesn't freeze the program.
  aProducer->SetConversionWait(true);
  timer->SetEnabled(true);
  while (aProducer->ConversionWait() && !Application->Terminated()) Application->HandleMessage();
  // Covers a loop that ended because the application terminated before the tick came.
  aProducer->SetConversionWait(false);
}

void TppPrintFlow::ConversionTimerTick(TObject* Sender) {
  auto* timer = static_cast<TTimer*>(Sender);
  // The timer would repeat at each interval; one tick is enough to end the wait.
  timer->SetEnabled(false);
  if (auto* producer = dynamic_cast<TppProducer*>(timer->Owner())) producer->SetConversionWait(false);
}

// ---- the screen ----------------------------------------------------------------------------

TppForm* TppPrintFlow::CreatePreviewForm(TppProducer* aProducer) {
  TppForm* form = ppCreateReplaceableForm(TppCustomPreviewer::StaticClass(), aProducer);
  if (!form) return nullptr;
  // PreviewFormDestroy compares the dying form with this pointer, and PrintToScreen uses it to
  // refuse a second preview.
  aProducer->SetPreviewForm(form);
  form->OnCloseQueryHook = TNotifyEvent(this, &TppPrintFlow::PreviewFormClose);
  form->OnDestroyHook = TNotifyEvent(this, &TppPrintFlow::PreviewFormDestroy);
  form->OnCustomHook = TNotifyEvent(this, &TppPrintFlow::DialogCancel);
  form->SetReport(aProducer);
  return form;
}

void TppPrintFlow::PrintToScreen(TppProducer* aProducer) {
  // A producer has one preview at a time. A further request is ignored until PreviewFormDestroy
  // has cleared the pointer.
  if (aProducer->PreviewForm()) return;
  TppForm* form = CreatePreviewForm(aProducer);
  if (!form) {
    aProducer->SetProducing(false);
    return;
  }
  // Runs before the settings are applied, so changes it makes to the settings object still reach
  // the form. Code run by DoOnPreviewFormCreate finds them already applied.
  aProducer->DoOnAssignPreviewFormSettings();
  ApplyPreviewFormSettings(aProducer);
  aProducer->DoOnPreviewFormCreate();
  if (aProducer->ModalPreview()) {
    // ShowModal returns only after the form has closed, so printing has to start from the
    // activation hook. The modeless form can print straight after Show.
    form->OnActivateHook = TNotifyEvent(this, &TppPrintFlow::PreviewFormShow);
    form->ShowModal();
  } else {
    form->Show();
    aProducer->PrintToDevices();
  }
  aProducer->ProcessMessages();
}

void TppPrintFlow::ApplyPreviewFormSettings(TppProducer* aProducer) {
  auto* form = dynamic_cast<TppCustomPreviewer*>(aProducer->PreviewForm());
  if (!form) return;
  TppPreviewFormSettings* settings = aProducer->PreviewFormSettings();
  // A viewer without this interface keeps its own zoom; the window state is applied either way.
  if (auto* viewer = dynamic_cast<IppZoomableViewer*>(form->GetViewer())) {
    viewer->SetZoomSetting(settings->ZoomSetting());
    // The percentage counts only for zsPercentage; with another setting a stored value such as 150
    // is not passed on.
    if (settings->ZoomSetting() == zsPercentage) viewer->SetZoomPercentage(settings->ZoomPercentage());
  }
  form->SetWindowState(settings->WindowState());
  // Comes last, so the form sees its zoom and window state already in place.
  form->AfterPreviewFormSettings();
}

void TppPrintFlow::PreviewFormShow(TObject* Sender) {
  auto* form = static_cast<TppForm*>(Sender);
  TppProducer* producer = ProducerOfForm(Sender);
  // Once: a preview activated again (after one of its own dialogs) must not print anew.
  form->OnActivateHook = nullptr;
  // The device class is read again because activation comes later than the choice made in Print.
  if (producer && IsScreenDeviceClass(producer->GetDeviceClass())) producer->PrintToDevices();
}

// Runs from the close query. Producing is switched off first, so the two calls after it see a
// producer that is no longer printing.
void TppPrintFlow::PreviewFormClose(TObject* Sender) {
  TppProducer* producer = ProducerOfForm(Sender);
  if (!producer) return;
  producer->SetProducing(false);
  producer->DoAfterPrint();
  producer->DoOnPreviewFormClose();
}

void TppPrintFlow::PreviewFormDestroy(TObject* Sender) {
  TppProducer* producer = ProducerOfForm(Sender);
  // The comparison keeps the end of one form from clearing the pointer to another.
  if (producer && producer->PreviewForm() == Sender) producer->SetPreviewForm(nullptr);
}

// Shared by the preview and the cancel dialog. The producer is cancelled before DoOnCancel runs.
void TppPrintFlow::DialogCancel(TObject* Sender) {
  TppProducer* producer = ProducerOfForm(Sender);
  if (!producer) return;
  producer->Cancel();
  producer->DoOnCancel();
}

// ---- every other device --------------------------------------------------------------------

TppCustomPrintDialog* TppPrintFlow::CreatePrintDialog(TppProducer* aProducer) {
  // The application owns the dialog, not the producer. A registered form of another class gives
  // null, and the job then goes on as if no dialog was wanted.
  auto* dialog = dynamic_cast<TppCustomPrintDialog*>(
      ppCreateReplaceableForm(TppCustomPrintDialog::StaticClass(), Application.operator->()));
  if (!dialog) return nullptr;
  aProducer->SetPrintDialog(dialog);
  TComponent* owner = aProducer->Owner();
  // A producer without an owner counts as not designing.
  dialog->Designing = owner && owner->ComponentState().Contains(csDesigning) ? 1 : 0;
  dialog->SetReport(aProducer);
  dialog->DeviceType = aProducer->DeviceType();
  // The dialog works on the printer of the job's printer device, so that device must be attached
  // to the producer before this call.
  dialog->Printer = PrinterOf(aProducer->PrinterDevice());
  dialog->SetLanguageIndex(aProducer->LanguageIndex());
  dialog->AllowPrintToArchive = aProducer->AllowPrintToArchive();
  dialog->AllowPrintToFile = aProducer->AllowPrintToFile();
  dialog->ArchiveFileName = aProducer->ArchiveFileName();
  dialog->SetBackgroundPrintSettings(aProducer->BackgroundPrintSettings());
  dialog->TextFileName = aProducer->TextFileName();
  if (dialog->PageRequest) dialog->PageRequest->SetPageRequested(aProducer->CurrentPage());
  // Init comes after the fields are filled, so an override can rely on them.
  dialog->Init();
  return dialog;
}

TppCustomCancelDialog* TppPrintFlow::CreateCancelDialog(TppProducer* aProducer) {
  auto* dialog = dynamic_cast<TppCustomCancelDialog*>(
      ppCreateReplaceableForm(TppCustomCancelDialog::StaticClass(), Application.operator->()));
  if (!dialog) return nullptr;
  dialog->SetReport(aProducer);
  dialog->SetLanguageIndex(aProducer->LanguageIndex());
  dialog->OnCustomHook = TNotifyEvent(this, &TppPrintFlow::DialogCancel);
  // Lets the devices drop their pointer to the dialog as soon as it closes, before PrintToPrinter
  // releases it.
  dialog->OnCloseQueryHook = TNotifyEvent(this, &TppPrintFlow::CancelDialogClose);
  dialog->ReservedByte = 1;
  return dialog;
}

// With a dialog, its two flags decide whatever the device class is; without one, the class
// decides. An archive class with no dialog gives a false file case and a true archive case, so the
// name comes from ArchiveFileName.
std::unique_ptr<TppDevice> TppPrintFlow::CreateFileDevice(TppProducer* aProducer, TClass aDeviceClass) {
  TppCustomPrintDialog* dialog = PrintDialogOf(aProducer);
  const bool archiveClass = aDeviceClass && aDeviceClass->InheritsFrom(TppArchiveDevice::StaticClass());
  const bool fileCase = dialog ? dialog->PrintToFile
                               : aDeviceClass && aDeviceClass->InheritsFrom(TppFileDevice::StaticClass()) &&
                                     !archiveClass;
  const bool archiveCase = dialog ? dialog->PrintToArchive : archiveClass;
  // Tested before the archive case, so a dialog with both flags set gets a file device.
  if (fileCase) {
    TClass fileClass = dialog ? ppGetDeviceClass(dialog->DeviceType) : aDeviceClass;
    // This check is what makes the static_cast below valid. The null result sends the caller on to
    // the printer.
    if (!fileClass || !fileClass->InheritsFrom(TppFileDevice::StaticClass())) return nullptr;
    std::unique_ptr<TppFileDevice> device(static_cast<TppFileDevice*>(fileClass->NewInstance(nullptr)));
    device->SetLanguageIndex(aProducer->LanguageIndex());
    if (auto* textDevice = dynamic_cast<TppTextFileDevice*>(device.get())) {
      // Text devices hand their components' save-text event to the producer.
      textDevice->OnSaveText = TppSaveTextComponentEvent(aProducer, &TppProducer::SaveText);
      textDevice->SetFileType(aProducer->TextFileType());
    }
    if (dialog) {
      device->SetFileName(dialog->TextFileName);
      // The page request comes from the dialog alone; without a dialog this method leaves the
      // device's own request as it is.
      if (dialog->PageRequest) device->SetPageRequest(dialog->PageRequest);
    } else {
      device->SetFileName(aProducer->TextFileName());
    }
    return device;
  }
  if (archiveCase) {
    auto device = std::make_unique<TppArchiveDevice>(nullptr);
    device->SetLanguageIndex(aProducer->LanguageIndex());
    if (dialog) {
      device->SetFileName(dialog->ArchiveFileName);
      if (dialog->PageRequest) device->SetPageRequest(dialog->PageRequest);
    } else {
      device->SetFileName(aProducer->ArchiveFileName());
    }
    return device;
  }
  return nullptr;
}

void TppPrintFlow::PrintToPrinter(TppProducer* aProducer) {
  TClass deviceClass = aProducer->GetDeviceClass();
  // A cancel dialog still held by the producer belongs to a job under way, so a second print
  // request stops here.
  if (aProducer->CancelDialog() || !deviceClass) return;

  aProducer->SetPrinterChanged(false);
  // A copy, because the dialog may change the printer's setup. It serves twice: to detect a
  // changed paper before printing and to restore the setup in FinishPrintJob.
  auto saved = std::make_unique<TppPrinterSetup>(nullptr);
  saved->Assign(aProducer->PrinterSetup());
  aProducer->SetSavedPrinterSetup(std::move(saved));

  auto* printerDevice = new TppPrinterDevice(aProducer);
  aProducer->SetPrinterDevice(printerDevice);
  printerDevice->SetExclusive(true);
  printerDevice->SetLanguageIndex(aProducer->LanguageIndex());
  TppPrinter* printer = printerDevice->Printer();
  // Loaded before the dialog opens, so the user starts from the producer's setup.
  if (printer) printer->SetPrinterSetup(aProducer->PrinterSetup());

  TppCustomPrintDialog* dialog = nullptr;
  // The flag word is compared as a whole, not bit by bit.
  if (aProducer->ShowPrintDialog() || aProducer->Flags() == DesignerPrintFlag) dialog = CreatePrintDialog(aProducer);
  aProducer->DoOnPrintDialogCreate();

  TppBackgroundPrintSettings* background = aProducer->BackgroundPrintSettings();
  if (dialog) {
    const TModalResult result = dialog->ShowModal();
    aProducer->DoOnPrintDialogClose();
    if (TppBackgroundPrintSettings* chosen = dialog->GetBackgroundPrintSettings())
      background->SetActive(chosen->Active());
    // Anything but OK ends the job through FinishPrintJob, which also frees the devices attached
    // so far.
    if (result != mrOk) {
      FinishPrintJob(aProducer);
      return;
    }
  }

  TppDevice* fileDevice = nullptr;
  // A background job makes no file device here; the dialog's device type and file names are passed
  // on further down instead.
  if (!background->Active()) {
    std::unique_ptr<TppDevice> made = CreateFileDevice(aProducer, deviceClass);
    if (made && aProducer->FileDevice()) {
      made.reset();
      // The job never starts: its objects go now, not with the next one.
      aProducer->FreePrintJobObjects();
      aProducer->SetProducing(false);
      throw EDozudoDeduzuvError("TppProducer.PrintToPrinter: The file device has already been created.");
    }
    if (made) {
      // Ownership moves from the unique_ptr to the producer's slot; the plain pointer only serves
      // the rest of this method.
      fileDevice = made.release();
      aProducer->SetFileDevice(fileDevice);
    } else {
      // Asked only once output is known to go to the printer, so a file or archive job runs on a
      // machine without a usable one.
      if (!ppPrinterUsable(printer)) {
        ppShowMessageDialog(String(), ppLoadStr(1020), mtWarning, TMsgDlgButtons{mbOK});
        FinishPrintJob(aProducer);
        return;
      }
      if (dialog && dialog->PageRequest) printerDevice->SetPageRequest(dialog->PageRequest);
    }
  }

  TppDevice* jobDevice = fileDevice ? fileDevice : printerDevice;
  jobDevice->SetPublisher(aProducer->Publisher());
  aProducer->DeviceAttached(jobDevice);

  // The producer takes the possibly edited setup before the paper is compared. If the saved paper
  // was A4 and the dialog chose Letter, the cached pages no longer fit: they are dropped here, and
  // the flag makes FinishPrintJob drop the Letter pages too.
  if (!fileDevice && printer) {
    aProducer->SetPrinterSetup(printer->PrinterSetup());
    if (!printer->PrinterSetup()->SamePaper(aProducer->SavedPrinterSetup())) {
      aProducer->SetPrinterChanged(true);
      RegenerateForNewPaper(aProducer);
    }
  }

  TppCustomCancelDialog* cancelDialog = nullptr;
  if (aProducer->ShowCancelDialog() && !background->Active()) {
    cancelDialog = CreateCancelDialog(aProducer);
    if (cancelDialog) {
      // Both the producer and the job device hold the dialog, so both pointers must be cleared
      // before it is released.
      aProducer->SetCancelDialog(cancelDialog);
      jobDevice->SetCancelDialog(cancelDialog);
    }
  }
  aProducer->DoOnCancelDialogCreate();

  // A destructor does this so that the dialog is also released when printing throws. It asks the
  // producer for the dialog instead of keeping a pointer, so one that is already gone is not
  // released again. The pointers are cleared first, so no device is left with a freed form.
  struct ReleaseCancelDialog {
    TppProducer* producer;
    ~ReleaseCancelDialog() {
      TppCustomCancelDialog* dialog = producer->CancelDialog();
      if (!dialog) return;
      producer->SetCancelDialog(nullptr);
      if (producer->FileDevice() && producer->FileDevice()->CancelDialog() == dialog)
        producer->FileDevice()->SetCancelDialog(nullptr);
      if (producer->PrinterDevice() && producer->PrinterDevice()->CancelDialog() == dialog)
        producer->PrinterDevice()->SetCancelDialog(nullptr);
      ReleaseForm(dialog);
    }
  } release{aProducer};

  if (cancelDialog) {
    if (aProducer->ModalCancelDialog()) {
      // A modal dialog blocks this method, so the job is started from its start hook,
      // CancelDialogPrint.
      cancelDialog->OnStartHook = TNotifyEvent(this, &TppPrintFlow::CancelDialogPrint);
      cancelDialog->ShowModalStart();
    } else {
      cancelDialog->Show();
      aProducer->PrintToDevices();
    }
  } else if (background->Active()) {
    // Winds the job up when this branch ends, even if handing it to background printing throws.
    struct Finish {
      TppPrintFlow* flow;
      TppProducer* producer;
      ~Finish() { flow->FinishPrintJob(producer); }
    } finish{this, aProducer};
    if (dialog)
      aProducer->InternalPrintInBackground(dialog->PageRequest, dialog->DeviceType, dialog->ArchiveFileName,
                                           dialog->TextFileName);
    else
      aProducer->PrintInBackground();
  } else {
    aProducer->PrintToDevices();
  }
}

void TppPrintFlow::CancelDialogPrint(TObject* Sender) {
  if (TppProducer* producer = ProducerOfForm(Sender)) producer->PrintToDevices();
}

void TppPrintFlow::CancelDialogClose(TObject* Sender) {
  TppProducer* producer = ProducerOfForm(Sender);
  if (!producer) return;
  producer->DoOnCancelDialogClose();
  // The same preference as for the job device: the file device if there is one, else the printer
  // device. The producer's own pointer stays for the guard in PrintToPrinter to clear.
  TppDevice* holder = producer->FileDevice() ? producer->FileDevice() : producer->PrinterDevice();
  if (holder && holder->CancelDialog() == Sender) holder->SetCancelDialog(nullptr);
}

// The message goes out while the report is still set; after that the form's hooks find no
// producer.
void TppPrintFlow::ReleaseForm(TppForm* aForm) {
  aForm->Perform(ppFlowClosingMessage, ppFlowClosingParam, 0);
  aForm->SetReport(nullptr);
  aForm->Release();
}

void TppPrintFlow::FinishPrintJob(TppProducer* aProducer) {
  if (TppCustomCancelDialog* cancelDialog = aProducer->CancelDialog()) {
    // A modal dialog is ended through its result, so that its modal loop returns; a modeless one
    // is closed only when it is showing.
    if (cancelDialog->Modal())
      cancelDialog->SetModalResult(mrOk);
    else if (cancelDialog->Visible())
      cancelDialog->Close();
  }
  // Drops pages made for the changed paper. It leaves producing on, so it must come before the
  // flag is cleared below.
  if (aProducer->PrinterChanged()) RegenerateForNewPaper(aProducer);
  // Undoes the dialog's changes unless the producer is set to keep them; without a saved copy
  // there is nothing to restore.
  if (!aProducer->SavePrinterSetup() && aProducer->SavedPrinterSetup())
    aProducer->SetPrinterSetup(aProducer->SavedPrinterSetup());
  aProducer->FreePrintJobObjects();
  aProducer->SetProducing(false);
  aProducer->SetPrinterChanged(false);
  // Sent last, so listeners find the setup settled and both flags cleared.
  aProducer->SendEventNotify(aProducer, ppEvent::ProducerPrintJobFinished, nullptr);
}

// Calling it again installs the same object.
void ppInstallPrintFlow() { ppSetProducerPrintFlow(&ppPrintFlow()); }
