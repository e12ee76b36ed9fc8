/*
 * Runs print jobs for page-producing components and keeps their output settings, stored layout
 * version and printer choice. Print shows a one-time message for layouts from before 4.0, then
 * hands over to the installed print flow, or without one drives StartJob, ProcessPageRequests and
 * EndJob itself. Those steps pass through the publisher, whose page requests come back to
 * PageRequested. The flags printing_, jobStarted_ and jobCancelled_ tie the parts together: they
 * block setting changes, decide when the publisher is reset and how the job ends. Cancel requests
 * and actions waiting for a generation to end are stored and served later at fixed points.
 */
#include "report/foundation/Producer.h"

#include <atomic>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/gui/Application.h"
#include "platform/gui/Messages.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Both pointers are atomic, so a thread reads either the old or the new value whole. That does not
// keep the object alive: whoever installs it must uninstall it before freeing it.
std::atomic<IppProducerPrintFlow*> installedPrintFlow{nullptr};
std::atomic<IppBackgroundPrintManager*> installedBackgroundManager{nullptr};

// The private message a producer sends its preview and cancel dialog before freeing them.
constexpr Cardinal ppProducerClosingMessage = WM_USER + 102;
constexpr WPARAM ppProducerClosingParam = 5050;

// The device names the old "Device" identifiers stand for.
String ProducerDeviceNameOfIdent(const String& ident) {
  if (SameText(ident, "dvScreen")) return "Screen";
  if (SameText(ident, "dvPrinter")) return "Printer";
  if (SameText(ident, "dvFile")) return "TextFile";
  if (SameText(ident, "dvArchive")) return "ArchiveFile";
  // An unknown identifier gives an empty name, which ReadDevice takes as "leave the device type as
  // it is".
  return String();
}

// Must agree with the text below: ppVersionNumber("7.04") is 7040. WriteVersion stores the text
// and Loaded compares the number, so raising the number alone would make freshly saved layouts
// count as old at each load.
constexpr Integer ppCurrentVersionNo = 7040;
const char* const ppCurrentVersion = "7.04";

}  // namespace

void ppSetProducerPrintFlow(IppProducerPrintFlow* aFlow) { installedPrintFlow = aFlow; }
IppProducerPrintFlow* ppGetProducerPrintFlow() { return installedPrintFlow; }
void ppSetBackgroundPrintManager(IppBackgroundPrintManager* aManager) { installedBackgroundManager = aManager; }
IppBackgroundPrintManager* ppGetBackgroundPrintManager() { return installedBackgroundManager; }

// Takes the leading digits and points, drops the first point and pads with zeros on the right to
// four digits. "7.04 Beta Build 7" stops at the blank, leaves "704" and gives 7040.
Integer ppVersionNumber(const String& aVersion) {
  String digits;
  for (char c : aVersion) {
    if ((c < '0' || c > '9') && c != '.') break;
    if (digits.size() == 20) break;
    digits += c;
  }
  const auto point = digits.find('.');
  if (point != String::npos) digits.erase(point, 1);
  while (digits.size() < 4) digits += '0';
  Integer number = 0;
  // A second point or an empty version cannot be a number: such a text counts as 0.
  return TryStrToInt(digits, number) ? number : 0;
}

// ---- construction and streaming ------------------------------------------------------------

TppProducer::TppProducer(TComponent* aOwner)
    : TppRelative(aOwner),
      backgroundPrintSettings_(std::make_unique<TppBackgroundPrintSettings>()),
      icon_(std::make_unique<TIcon>()),
      previewFormSettings_(std::make_unique<TppPreviewFormSettings>()),
      printerSetup_(std::make_unique<TppPrinterSetup>(this)),
      textSearchSettings_(std::make_unique<TppTextSearchSettings>()) {
  // The sub-objects report back through these handlers. A change inside the printer setup thereby
  // reaches the virtual PageDefChanged and PrinterSetupChanged hooks, also when a caller edits the
  // setup directly instead of using SetPrinterSetup.
  previewFormSettings_->OnChange = TNotifyEvent(this, &TppProducer::ApplyPreviewFormSettings);
  printerSetup_->OnGetPrinter = TppGetPrinterEvent(this, &TppProducer::AnswerPrinter);
  printerSetup_->OnPageDefChange = TNotifyEvent(this, &TppProducer::SetupPageDefChanged);
  printerSetup_->OnChange = TNotifyEvent(this, &TppProducer::SetupChanged);
  printerSetup_->OnValidatePageDef = TppValidatePageDefEvent(this, &TppProducer::SetupValidatePageDef);
  publisher_ = new TppPublisher(this);
  publisher_->OnPageRequest = TppPageRequestEvent(this, &TppProducer::PageRequested);
}

TppProducer::~TppProducer() {
  // The form is told before it is freed, while it can still handle the message. A null form is
  // skipped by the helper, and deleting null does nothing.
  SendPrivateCloseMessage(previewForm_);
  delete previewForm_;
  previewForm_ = nullptr;
  SendPrivateCloseMessage(cancelDialog_);
  delete cancelDialog_;
  cancelDialog_ = nullptr;
  FreePrintJobObjects();
  // The printer setup answers printer questions through this producer: it goes first.
  printerSetup_.reset();
  ownPrinter_.reset();
}

void TppProducer::SendPrivateCloseMessage(TppForm* aForm) {
  if (aForm) aForm->Perform(ppProducerClosingMessage, ppProducerClosingParam, 0);
}

// Job objects can be freed by others than this producer. The setters ask for a free notification,
// and clearing the pointer here keeps the destructor and FreePrintJobObjects from deleting the
// object a second time.
void TppProducer::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == publisher_) publisher_ = nullptr;
  if (AComponent == fileDevice_) fileDevice_ = nullptr;
  if (AComponent == printerDevice_) printerDevice_ = nullptr;
  if (AComponent == printDialog_) printDialog_ = nullptr;
  if (AComponent == previewForm_) previewForm_ = nullptr;
  if (AComponent == cancelDialog_) cancelDialog_ = nullptr;
}

void TppProducer::FreePrintJobObjects() {
  // With nothing to free, the guard below is not taken. The preview and cancel dialog are not part
  // of this set; the destructor frees them.
  if (!printDialog_ && !savedPrinterSetup_ && !fileDevice_ && !printerDevice_) return;
  TNameSpaceWriteGuard nameSpace;
  delete printDialog_;
  printDialog_ = nullptr;
  savedPrinterSetup_.reset();
  delete fileDevice_;
  fileDevice_ = nullptr;
  delete printerDevice_;
  printerDevice_ = nullptr;
}

bool TppProducer::Streaming() const {
  const TComponentStateSet state = ComponentState();
  return state.Contains(csReading) || state.Contains(csLoading);
}

void TppProducer::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Without a writer the old property is only read: ReadDevice turns it into the device type, and
  // it is never stored again.
  Filer->DefineProperty("Device", [this](TReader& reader) { ReadDevice(reader); }, nullptr, false);
  const bool hasAncestor = dynamic_cast<TppProducer*>(Filer->Ancestor()) != nullptr;
  Filer->DefineProperty("Version", [this](TReader& reader) { ReadVersion(reader); },
                        [this](TWriter& writer) { WriteVersion(writer); }, !hasAncestor);
}

void TppProducer::ReadDevice(TReader& Reader) {
  const String name = ProducerDeviceNameOfIdent(Reader.ReadIdent());
  if (name.empty()) return;
  // A registered class supplies its own device name. Without one the plain name is kept, which
  // SetDeviceType accepts because the layout is still being read.
  TClass deviceClass = ppGetDeviceClass(name);
  SetDeviceType(deviceClass ? ppGetDeviceName(deviceClass) : name);
}

void TppProducer::ReadVersion(TReader& Reader) {
  version_ = Reader.ReadString();
  versionNo_ = ppVersionNumber(version_);
}

void TppProducer::WriteVersion(TWriter& Writer) { Writer.WriteString(ppCurrentVersion); }

// Decides which conversions a layout needs and then stamps it with the current version, so it is
// stored as current from then on. A layout without a "Version" property keeps the initial 1000 and
// is treated as older than 4.0.
void TppProducer::Loaded() {
  if (versionNo_ >= ppCurrentVersionNo) {
    const auto beta = version_.find("Beta Build");
    if (beta != String::npos) {
      // The build digit stands after "Beta Build" and a blank. A missing or non-digit
      // character reads as an early build, so such a layout still loads.
      const std::size_t at = beta + 11;
      // In "7.04 Beta Build 7" the text is found at 5, so the digit is read at 16; 7 is above 6
      // and gives 3999. "Beta Build 6" gives 3998. Both numbers lie below 4.0, so such a layout
      // gets the conversion message and all conversions.
      const bool lateBuild = at < version_.size() && version_[at] >= '0' && version_[at] <= '9' &&
                             version_[at] - '0' > 6;
      versionNo_ = lateBuild ? 3999 : 3998;
    }
  }
  convertedFromPre40_ = versionNo_ <= 3999;
  if (versionNo_ < ppCurrentVersionNo) {
    ConvertFromVersion(versionNo_);
    converted_ = true;
  }
  version_ = ppCurrentVersion;
  versionNo_ = ppCurrentVersionNo;
  inherited::Loaded();
}

// The steps are independent, so an old layout can get both. The limits differ: 4210 itself is
// still converted, while 7010 keeps its text search setting.
void TppProducer::ConvertFromVersion(Integer aVersionNo) {
  if (aVersionNo <= 4210 && language_ == lgSpanish) SetLanguage(lgSpanishMexico);
  if (aVersionNo < 7010) textSearchSettings_->SetEnabled(false);
}

// Writes the fields directly, so neither the printing check nor LanguageChanged of the setters
// applies. The background print and preview form settings, ModalPreview, SavePrinterSetup and
// ShowAutoSearchDialog are not copied and keep their values here.
void TppProducer::Transfer(TppRelative* aSource) {
  auto* source = dynamic_cast<TppProducer*>(aSource);
  if (!source || source == this) return;
  allowPrintToFile_ = source->allowPrintToFile_;
  allowPrintToArchive_ = source->allowPrintToArchive_;
  archiveFileName_ = source->archiveFileName_;
  converted_ = source->converted_;
  // The copy inherits a conversion message still due, and would show it at its own first print.
  convertedFromPre40_ = source->convertedFromPre40_;
  deviceType_ = source->deviceType_;
  icon_->Assign(source->icon_.get());
  language_ = source->language_;
  languageIndex_ = source->languageIndex_;
  modalCancelDialog_ = source->modalCancelDialog_;
  showCancelDialog_ = source->showCancelDialog_;
  showPrintDialog_ = source->showPrintDialog_;
  SetTag(source->Tag());
  textFileName_ = source->textFileName_;
  textFileType_ = source->textFileType_;
  version_ = source->version_;
  versionNo_ = source->versionNo_;
  printerSetup_->Assign(source->printerSetup_.get());
  textSearchSettings_->Assign(source->textSearchSettings_.get());
  AfterPrint = source->AfterPrint;
  BeforePrint = source->BeforePrint;
  OnCancel = source->OnCancel;
  OnCancelDialogCreate = source->OnCancelDialogCreate;
  OnCancelDialogClose = source->OnCancelDialogClose;
  OnAssignPreviewFormSettings = source->OnAssignPreviewFormSettings;
  OnPreviewFormCreate = source->OnPreviewFormCreate;
  OnPreviewFormClose = source->OnPreviewFormClose;
  OnPrintDialogCreate = source->OnPrintDialogCreate;
  OnPrintDialogClose = source->OnPrintDialogClose;
  OnPrintingComplete = source->OnPrintingComplete;
  OnSaveText = source->OnSaveText;
}

void TppProducer::SetSaveTextMethod(const String& aMethodName) {
  // Without an owner there is nowhere to look up the method, and the present handler stays.
  if (!Owner()) return;
  OnSaveText = TppSaveTextEvent::FromMethod(ppGetMethodByName(Owner(), aMethodName));
}

// ---- settings -----------------------------------------------------------------------------

void TppProducer::SetDeviceType(const String& aName) {
  // While streaming, an unregistered name is kept, so GetDeviceClass can return null later and
  // callers must allow for it. At other times the refusal is silent.
  if (!Streaming() && !ppGetDeviceClass(aName)) return;
  deviceType_ = aName;
}

void TppProducer::SetDeviceTypeByIndex(Integer aIndex) {
  const char* const names[] = {"Printer", "Screen", "TextFile", "ArchiveFile"};
  if (aIndex < 0 || aIndex > 3) return;
  TClass deviceClass = ppGetDeviceClass(names[aIndex]);
  SetDeviceType(deviceClass ? ppGetDeviceName(deviceClass) : String(names[aIndex]));
}

TClass TppProducer::GetDeviceClass() const { return ppGetDeviceClass(deviceType_); }

bool TppProducer::IsNotScreenDevice() {
  TClass deviceClass = GetDeviceClass();
  // An unregistered device type counts as not the screen, so its jobs take the after-print and
  // wind-up path. The class name must match, so a descendant of the screen device with another
  // name is not the screen either.
  return !deviceClass || !SameText(deviceClass->ClassName(), "TppScreenDevice");
}

void TppProducer::SetLanguage(TppLanguageType aLanguage) {
  if (printing_) return;
  if (!ppGetResourceManager().ChangeLanguage(aLanguage)) {
    // A refusal outside streaming leaves language, index and search settings untouched. While
    // streaming, the default takes its place so that loading can go on.
    if (!Streaming()) return;
    ppGetResourceManager().ChangeLanguage(lgDefault);
    language_ = lgDefault;
  } else {
    language_ = aLanguage;
  }
  languageIndex_ = 0;
  LanguageChanged();
}

void TppProducer::LanguageChanged() { textSearchSettings_->LanguageChanged(); }

void TppProducer::SetPrinterSetup(TppPrinterSetup* value) {
  if (!value) return;
  if (Streaming()) {
    printerSetup_->Assign(value);
    return;
  }
  // The old page definition has to be copied first, because Assign overwrites the very object it
  // is compared with. Turning only portrait into landscape counts as a page change; a setup with
  // the same page and orientation goes to PrinterSetupChanged.
  TppPageDef before;
  before.Assign(printerSetup_->PageDef());
  const TPrinterOrientation orientation = printerSetup_->Orientation();
  printerSetup_->Assign(value);
  if (before.IsEqual(*printerSetup_->PageDef()) && orientation == printerSetup_->Orientation())
    PrinterSetupChanged();
  else
    PageDefChanged();
}

void TppProducer::SetupValidatePageDef(TObject* Sender, TppPageDef* aPageDef, bool& aAccept) {
  (void)Sender;
  (void)aPageDef;
  (void)aAccept;
  // The answer stays as the setup passed it in. The event serves only as the moment just before
  // the page definition changes.
  PageDefChanging();
}

// This setter and those down to SetTextFileName drop the value silently while printing, so the
// settings of a running job stay fixed. The background print, preview form and text search setters
// have no such check.
void TppProducer::SetAllowPrintToArchive(bool value) {
  if (!printing_) allowPrintToArchive_ = value;
}
void TppProducer::SetAllowPrintToFile(bool value) {
  if (!printing_) allowPrintToFile_ = value;
}
void TppProducer::SetIcon(TIcon* value) {
  if (!printing_ && value) icon_->Assign(value);
}
void TppProducer::SetShowPrintDialog(bool value) {
  if (!printing_) showPrintDialog_ = value;
}
void TppProducer::SetShowCancelDialog(bool value) {
  if (!printing_) showCancelDialog_ = value;
}
void TppProducer::SetModalCancelDialog(bool value) {
  if (!printing_) modalCancelDialog_ = value;
}
void TppProducer::SetModalPreview(bool value) {
  if (!printing_) modalPreview_ = value;
}
void TppProducer::SetTextFileType(TppFileType value) {
  if (!printing_) textFileType_ = value;
}
void TppProducer::SetTextFileName(const String& value) {
  if (!printing_) textFileName_ = value;
}

void TppProducer::SetArchiveFileName(const String& value) {
  if (printing_) return;
  archiveFileName_ = value;
  // Clearing the started flag makes the next StartJob reset the publisher; the devices are reset
  // at once.
  Reset();
  if (publisher_) publisher_->ResetDevices();
}

void TppProducer::SetBackgroundPrintSettings(TppBackgroundPrintSettings* value) {
  if (value) backgroundPrintSettings_->Assign(value);
}

void TppProducer::SetPreviewFormSettings(TppPreviewFormSettings* value) {
  if (value) previewFormSettings_->Assign(value);
}

void TppProducer::SetTextSearchSettings(TppTextSearchSettings* value) {
  if (value) textSearchSettings_->Assign(value);
}

void TppProducer::ApplyPreviewFormSettings(TObject* Sender) {
  (void)Sender;
  if (!previewForm_) return;
  if (IppProducerPrintFlow* flow = PrintFlow()) flow->ApplyPreviewFormSettings(this);
}

void TppProducer::ProcessMessages() {
  // A cancel request is served even when message handling is turned off or there is no
  // application.
  ServeCancelRequest();
  if (!PumpsMessages() || !Application.Exists()) return;
  // Stamped before the pump, so a busy call made from within a handled message finds a fresh time
  // and does not pump again at once.
  lastMessagePump_ = GetTickCount64();
  Application->ProcessMessages();
}

void TppProducer::ProcessMessagesWhileBusy() {
  constexpr UInt64 kPumpInterval = 25;
  // After a pump at tick 1000, a call at 1024 only serves a cancel request and one at 1025 pumps
  // again. The cancel check costs little, so it is made at each call.
  if (lastMessagePump_ != 0 && GetTickCount64() - lastMessagePump_ < kPumpInterval) {
    ServeCancelRequest();
    return;
  }
  ProcessMessages();
}

void TppProducer::AnswerPrinter(TObject* Sender, IppDeviceResolution*& aPrinter) {
  (void)Sender;
  aPrinter = GetPrinter();
}

TppPrinter* TppProducer::GetPrinter() {
  // Once made, the own printer wins over all other choices until the producer is destroyed. The
  // setup is applied again at each call, since it may have changed in between.
  if (ownPrinter_) {
    ownPrinter_->SetPrinterSetup(printerSetup_.get());
    return ownPrinter_.get();
  }
  if (auto* holder = dynamic_cast<IppPrinterHolder*>(printerDevice_)) return holder->HeldPrinter();
  TppPrinter* shared = ppGetSharedPrinter();
  // Without a shared printer the result is null, and callers must expect that. An own printer is
  // made only when a shared one exists but cannot be used now.
  if (ppCanUseSharedPrinter() || !shared) {
    if (shared) shared->SetPrinterSetup(printerSetup_.get());
    return shared;
  }
  ownPrinter_ = std::make_unique<TppPrinter>();
  ownPrinter_->SetPrinterSetup(printerSetup_.get());
  return ownPrinter_.get();
}

// ---- output and job control ---------------------------------------------------------------

void TppProducer::Print() {
  if (convertedFromPre40_) {
    ShowConversionMessage([this] { ContinuePrintAfterConversion(); });
    return;
  }
  ContinuePrintAfterConversion();
}

void TppProducer::ContinuePrintAfterConversion() {
  // With a print flow installed this method does not clear the flag again; that is left to the
  // flow. Without one it is cleared below on both ways out, error or not.
  producing_ = true;
  if (IppProducerPrintFlow* flow = PrintFlow()) {
    flow->Print(this);
    return;
  }
  try {
    PrintToDevices();
  } catch (...) {
    producing_ = false;
    throw;
  }
  producing_ = false;
}

void TppProducer::ShowConversionMessage(const std::function<void()>& aContinue) {
  // A call while printing returns without running the continuation, so the requested print does
  // not take place.
  if (printing_) return;
  // Set directly and not through SetPrinting, so that clearing it below does not run the actions
  // waiting for idle between the message and the job.
  printing_ = true;
  try {
    if (IppProducerPrintFlow* flow = PrintFlow()) flow->ShowConversionMessage(this);
  } catch (...) {
    convertedFromPre40_ = false;
    printing_ = false;
    conversionWait_ = false;
    throw;
  }
  conversionWait_ = false;
  // Both flags must be down before the continuation: otherwise StartJob would ask for the message
  // again, and the setters would still refuse changes. The error path clears them too, so a failed
  // message is not repeated.
  convertedFromPre40_ = false;
  printing_ = false;
  if (aContinue) aContinue();
}

void TppProducer::PrintToDevices() {
  if (backgroundPrintSettings_->Active() && IsNotScreenDevice()) {
    PrintInBackground();
    return;
  }
  try {
    StartJob();
    ProcessPageRequests();
  } catch (...) {
    EndJob();
    throw;
  }
  // Stands outside the try block, so an error raised by EndJob itself does not lead to a second
  // EndJob.
  EndJob();
}

void TppProducer::StartJob() {
  // Print has already cleared this flag, so the branch serves callers that start a job directly.
  if (convertedFromPre40_) {
    ShowConversionMessage([this] { ContinueStartJobAfterConversion(); });
    return;
  }
  DoBeforePrint();
  // The publisher is reset only for the first start after Reset. EndJob leaves jobStarted_ set, so
  // a further StartJob without a Reset keeps what the publisher holds.
  if (!jobStarted_ && !jobCancelled_ && publisher_) publisher_->Reset();
  jobStarted_ = true;
  jobCancelled_ = false;
  if (publisher_) publisher_->StartJob();
}

// Carries the job through in one go, page requests included, because it runs as the continuation
// of the message. Without a publisher it stops after setting the flags, and no after-print event
// follows.
void TppProducer::ContinueStartJobAfterConversion() {
  DoBeforePrint();
  if (!jobStarted_ && !jobCancelled_ && publisher_) publisher_->Reset();
  jobStarted_ = true;
  jobCancelled_ = false;
  if (!publisher_) return;
  publisher_->ProcessPageRequests();
  if (jobCancelled_) publisher_->CancelJob();
  if (IsNotScreenDevice()) {
    DoAfterPrint();
    DoOnPrintingComplete();
  }
}

void TppProducer::ProcessPageRequests() {
  if (publisher_) publisher_->ProcessPageRequests();
}

void TppProducer::EndJob() {
  ServeCancelRequest();  // one that came after the last page still cancels the job
  try {
    // A cancelled job was already ended at the publisher by CancelJob. The after-print and
    // completion events below still fire for it.
    if (!jobCancelled_ && publisher_) publisher_->EndJob();
  } catch (...) {
    // A device that fails its end (a file that cannot be written whole) still ends the job:
    // the cancel dialog closes and the job's devices go, so the same producer prints again.
    if (IsNotScreenDevice()) {
      DoAfterPrint();
      FinishPrintJob();
    }
    throw;
  }
  if (!IsNotScreenDevice()) return;
  DoAfterPrint();
  DoOnPrintingComplete();
  FinishPrintJob();
}

void TppProducer::FinishPrintJob() {
  // An installed flow takes over the whole wind-up, including the two flags and the event that are
  // handled here otherwise.
  if (IppProducerPrintFlow* flow = PrintFlow()) {
    flow->FinishPrintJob(this);
    return;
  }
  producing_ = false;
  printerChanged_ = false;
  SendProducerEvent(ppEvent::ProducerPrintJobFinished);
}

void TppProducer::Cancel() {
  // The flag is set first, so code that runs during CancelJob already sees the job as cancelled.
  // The OnCancel event is not fired here; DoOnCancel does that.
  jobCancelled_ = true;
  if (publisher_) publisher_->CancelJob();
}

void TppProducer::ServeCancelRequest() {
  // Reading and clearing in one atomic step gives one Cancel per pending request and loses none
  // that arrives meanwhile. StartJob does not clear the request, so one made early still counts.
  if (cancelRequested_.exchange(false)) Cancel();
}

// Unlike Cancel, this leaves jobCancelled_ as it is, so JobCancelled does not report an error as a
// cancel.
void TppProducer::CancelOnError(const Exception& aError) {
  (void)aError;
  if (publisher_) publisher_->CancelJob();
}

void TppProducer::Reset() {
  if (printing_) return;
  jobStarted_ = false;
  jobCancelled_ = false;
}

void TppProducer::PageRequested(TObject* Sender, TppPageRequest* aRequest) { DoOnPageRequest(Sender, aRequest); }

void TppProducer::PrintInBackground() {
  InternalPrintInBackground(nullptr, deviceType_, archiveFileName_, textFileName_);
}

void TppProducer::InternalPrintInBackground(TppPageRequest* aPageRequest, const String& aDeviceType,
                                            const String& aArchiveFileName, const String& aTextFileName) {
  // The device type is a parameter and need not be this producer's own, so the check in
  // PrintToDevices does not cover direct callers.
  if (aDeviceType == "Screen")
    throw EBackgroundPrintError(
        "TppProducer.InternalPrintInBackground: Cannot print to the screen in the background.");
  IppBackgroundPrintManager* manager = ppGetBackgroundPrintManager();
  if (!manager) throw EBackgroundPrintError("TppProducer.InternalPrintInBackground: Background printing is not available.");
  manager->Print(this, aPageRequest, aDeviceType, aArchiveFileName, aTextFileName);
}

void TppProducer::SaveText(TObject* Sender, TComponent* aComponent, String& Text) {
  (void)aComponent;
  DoOnSaveText(Sender, Text);
}

// ---- events -------------------------------------------------------------------------------

void TppProducer::BeginPrinting() {
  if (beforePrintSent_) return;
  beforePrintSent_ = true;
  SendProducerEvent(ppEvent::ProducerBeforePrint);
}

void TppProducer::EndPrinting() {
  if (!beforePrintSent_) return;
  beforePrintSent_ = false;
  SendProducerEvent(ppEvent::ProducerAfterPrint);
}

void TppProducer::DoAfterPrint() {
  // The event id goes out at most once per BeginPrinting, while the AfterPrint handler below is
  // called each time.
  EndPrinting();
  AfterPrint.CallIfAssigned(this);
}

void TppProducer::DoBeforePrint() { BeforePrint.CallIfAssigned(this); }

void TppProducer::DoOnCancel() {
  OnCancel.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerCancel);
}

void TppProducer::DoOnCancelDialogCreate() {
  OnCancelDialogCreate.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerCancelDialogCreate);
}

void TppProducer::DoOnCancelDialogClose() {
  OnCancelDialogClose.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerCancelDialogClose);
}

void TppProducer::DoOnPreviewFormCreate() {
  // The language index is set before the handler runs, so the handler can still change it.
  if (previewForm_) previewForm_->SetLanguageIndex(languageIndex_);
  OnPreviewFormCreate.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerPreviewFormCreate);
}

void TppProducer::DoOnPreviewFormClose() {
  if (printing_) Cancel();
  OnPreviewFormClose.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerPreviewFormClose);
}

void TppProducer::DoOnPrintDialogCreate() {
  OnPrintDialogCreate.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerPrintDialogCreate);
}

void TppProducer::DoOnPrintDialogClose() {
  OnPrintDialogClose.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerPrintDialogClose);
}

void TppProducer::DoOnSaveText(TObject* Sender, String& Text) {
  OnSaveText.CallIfAssigned(Sender, Text);
  TraParamList params;
  params.AddParam("Text", daString, nullptr, String(), false, true);
  // Passes the address of the caller's text after the handler has run, so listeners to the event
  // see the handler's result and not the original text.
  params.SetParamValue(0, &Text);
  SendEventNotify(this, ppEvent::ProducerSaveText, &params);
}

void TppProducer::DoOnAssignPreviewFormSettings() {
  OnAssignPreviewFormSettings.CallIfAssigned(this);
  SendProducerEvent(ppEvent::ProducerAssignPreviewFormSettings);
}

void TppProducer::DoOnPageRequest(TObject* Sender, TppPageRequest* aRequest) {
  OnPageRequest.CallIfAssigned(Sender, aRequest);
}

void TppProducer::DoOnPrintingComplete() { OnPrintingComplete.CallIfAssigned(this); }

void TppProducer::BeginProduction() { SendProducerEvent(ppEvent::ProducerStartProduction); }

void TppProducer::EndProduction() { SendProducerEvent(ppEvent::ProducerEndProduction); }

// ---- waiting for a running generation ----

void TppProducer::SetPrinting(bool value) {
  // Only a change from printing to not printing counts as an end. The field is written before
  // GenerationEnded because the base Generating answers from it, and the waiting actions would
  // otherwise stay blocked.
  const bool ended = printing_ && !value;
  printing_ = value;
  if (ended) GenerationEnded();
}

Integer TppProducer::RunWhenIdle(std::function<void()> aAction) {
  if (!Generating()) {
    aAction();
    return 0;
  }
  // Ids start at 1, which leaves 0 free for an action that ran at once. Waiting actions run in the
  // order they were added.
  whenIdle_.emplace_back(++lastWhenIdleId_, std::move(aAction));
  return lastWhenIdleId_;
}

void TppProducer::WithdrawWhenIdle(Integer aId) {
  // An id of 0, or one whose action has already run, matches nothing and changes nothing.
  std::erase_if(whenIdle_, [aId](const auto& waiting) { return waiting.first == aId; });
}

void TppProducer::GenerationEnded() {
  // An action may start a generation of its own: the rest waits for that one to end.
  while (!Generating() && !whenIdle_.empty()) {
    // The action is moved out and its entry erased before the call, because it may add or withdraw
    // entries itself and so move the list's storage. If it raises, it is not run again, and the
    // rest waits for the next end of a generation.
    std::function<void()> action = std::move(whenIdle_.front().second);
    whenIdle_.erase(whenIdle_.begin());
    action();
  }
}

void RegisterProducerClasses() {
  RegisterClassesOf<TppProducer, TppPrinterSetup>();
  ppGetResourceManager().AddModule("rwPrint");
}

void UnregisterProducerClasses() {
  UnRegisterClass(TppPrinterSetup::StaticClass());
  UnRegisterClass(TppProducer::StaticClass());
}
