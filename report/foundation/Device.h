// TppDevice: the base of every output device (printer, screen, text and archive files,
// exports). A device holds the pages it wants, attaches to one publisher that hands it the
// pages and job events of a producer, and keeps its job state. Device classes are
// registered under a device name, which a producer's DeviceType names.
#pragma once

#include <memory>

#include "report/foundation/Communicator.h"
#include "report/foundation/Page.h"

class TppCustomCancelDialog;
class TppPublisher;

using TppPageEvent = TMethodRef<void(TObject* Sender, TppPage* aPage)>;

class TppDevice : public TppCommunicator {
  KOVAR_CLASS(TppDevice, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppDevice(TComponent* aOwner);
  ~TppDevice() override;

  // The name the device class is registered under; empty here, which stands for the class
  // name. Device classes hide it with their own.
  static String DeviceName() { return String(); }

  virtual void SetExclusive(bool value);
  virtual void SetExclusiveKey(const String& value);
  virtual void SetStatus(const String& value) { status_ = value; }
  // Always: idle, cancelled, OnCancelJob.
  virtual void CancelJob();
  // Drawing devices render the command by its class; the base draws nothing.
  virtual bool Draw(TppDrawCommand* aDrawCommand) { (void)aDrawCommand; return false; }
  virtual void RedrawDrawCommand(TppDrawCommand* aDrawCommand) { (void)aDrawCommand; }
  // When busy: idle again, the request pending again, OnEndJob.
  virtual void EndJob();
  // Whether pages that are not final are skipped.
  virtual bool FinalPagesOnly() { return true; }
  // Notes whether the page is requested or to be skipped, fires OnPageReceive and event 98,
  // and clears RequestPending once the request is met. Devices output the page after this.
  virtual void ReceivePage(TppPage* aPage);
  virtual void Reset();
  // When idle: busy, not cancelled, OnStartJob.
  virtual void StartJob();

  // Draws every command of the page that starts within the page's size.
  void DrawPage(TppPage* aPage);
  // Asks the publisher for this device's pages outside a producer's job (the screen device
  // turning pages). Ends the publisher's job afterwards once the request was met.
  void RequestPages();
  void DoPageRequest() { OnPageRequest.CallIfAssigned(this); }

  bool Active() const { return active_; }
  // Ignored while busy.
  void SetActive(bool value);
  bool Busy() const { return busy_; }
  bool Cancelled() const { return cancelled_; }
  TppCustomCancelDialog* CancelDialog() const { return cancelDialog_; }
  void SetCancelDialog(TppCustomCancelDialog* value) { cancelDialog_ = value; }
  bool SkipPage() const { return skipPage_; }
  bool PageIsRequested() const { return pageIsRequested_; }
  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }
  TppPageRequest* PageRequest() const { return pageRequest_.get(); }
  // Copies the request.
  void SetPageRequest(TppPageRequest* value);
  void SetPageSetting(TppPageSettingType value);
  TppPublisher* Publisher() const { return publisher_; }
  void SetPublisher(TppPublisher* value);
  bool Exclusive() const { return exclusive_; }
  const String& ExclusiveKey() const { return exclusiveKey_; }
  const String& Status() const { return status_; }
  bool RequestPending() const { return requestPending_; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  TNotifyEvent OnCancelJob;
  TNotifyEvent OnPageRequest;
  TppPageEvent OnPageReceive;
  TNotifyEvent OnStartJob;
  TNotifyEvent OnEndJob;
  TNotifyEvent OnPublisherChange;

 protected:
  // Re-arms the request for a new round of pages.
  void SetRequestPending();

 private:
  bool active_ = true;
  bool busy_ = false;
  bool cancelled_ = false;
  TppCustomCancelDialog* cancelDialog_ = nullptr;
  bool skipPage_ = false;
  bool pageIsRequested_ = false;
  Integer languageIndex_ = 0;
  std::unique_ptr<TppPageRequest> pageRequest_ = std::make_unique<TppPageRequest>();
  TppPublisher* publisher_ = nullptr;
  bool exclusive_ = false;
  String exclusiveKey_;
  String status_;
  bool requestPending_ = true;
};

// The base of the devices that draw on a canvas.
class TppRasterDevice : public TppDevice {
  KOVAR_CLASS(TppRasterDevice, TppDevice)
  using TppDevice::TppDevice;
};

// Font names a drawing device cannot render, and what it uses in their place.
class TppDeviceSubstitutions {
 public:
  static String SubstituteFontName(const String& aFontName);
};

// ---- the device registry ----
// What a file device class offers the print dialog: its extension, save-dialog filter and
// description. Registered with the class, so the dialog reaches any file device's texts
// without knowing its class.
struct TppDeviceClassTexts {
  String (*DefaultExt)() = nullptr;
  String (*DefaultExtFilter)() = nullptr;
  String (*DeviceDescription)(Integer aLanguageIndex) = nullptr;
};

// Registers a device class under a name (empty: its class name), and with the class
// registry so streams can create it. A class already listed is not added again.
void ppRegisterDeviceClass(TClass aDeviceClass, const String& aDeviceName, const TppDeviceClassTexts& aTexts = {});
template <class T>
void ppRegisterDeviceClass() {
  TppDeviceClassTexts texts;
  if constexpr (requires { T::DeviceDescription(Integer{}); }) {
    texts.DefaultExt = &T::DefaultExt;
    texts.DefaultExtFilter = &T::DefaultExtFilter;
    texts.DeviceDescription = &T::DeviceDescription;
  }
  ppRegisterDeviceClass(T::StaticClass(), T::DeviceName(), texts);
}
// The texts registered with a device class; empty functions for a class registered without
// them or not registered.
TppDeviceClassTexts ppGetDeviceClassTexts(TClass aDeviceClass);
// Also removes the class from the class registry, listed or not. Nil is ignored.
void ppUnregisterDeviceClass(TClass aDeviceClass);
// Appends each device name with its class as the item's object, in registration order.
void ppGetDeviceClasses(TStrings& aList);
// The class registered under the name, ignoring case; null when none.
TClass ppGetDeviceClass(const String& aDeviceName);
// The name a device class is registered under; its class name when it is not registered.
String ppGetDeviceName(TClass aDeviceClass);
