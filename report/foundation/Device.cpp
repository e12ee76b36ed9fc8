/*
 * Keeps an output device's job and page-request state, and holds a process-wide table of device
 * classes that can be looked up by name or class. A device is attached with SetPublisher, and
 * ReceivePage then judges each page against the page request and the skip rules before telling
 * listeners. The pending flag links the parts: SetRequestPending raises it, the last requested
 * page lowers it, and RequestPages reads it to decide whether to end the publisher's job. The
 * table functions share one mutex, so lookups and registrations may come from different threads.
 */
#include "report/foundation/Device.h"

#include <mutex>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Publisher.h"

namespace {

struct DeviceClass {
  TClass Class;
  String Name;
  TppDeviceClassTexts Texts;
};

struct DeviceRegistry {
  std::mutex lock;
  std::vector<DeviceClass> classes;  // in registration order
};

// Built on first call, so a registration made during static initialization of another source file
// still finds a constructed table.
DeviceRegistry& DeviceClassRegistry() {
  static DeviceRegistry registry;
  return registry;
}

}  // namespace

TppDevice::TppDevice(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppDevice::~TppDevice() = default;

// Ignored once a publisher is attached or a job runs, so it has to be set before SetPublisher.
void TppDevice::SetExclusive(bool value) {
  if (publisher_ || busy_) return;
  exclusive_ = value;
}

void TppDevice::SetExclusiveKey(const String& value) {
  if (publisher_ || busy_) return;
  exclusiveKey_ = value;
}

void TppDevice::SetActive(bool value) {
  if (busy_) return;
  active_ = value;
}

void TppDevice::SetRequestPending() {
  requestPending_ = true;
  pageRequest_->ClearArrivedPages();
}

void TppDevice::StartJob() {
  if (busy_) return;
  busy_ = true;
  cancelled_ = false;
  OnStartJob.CallIfAssigned(this);
}

// Does nothing after CancelJob, which has already cleared busy_: a cancelled job neither re-arms
// the request nor fires OnEndJob.
void TppDevice::EndJob() {
  if (!busy_) return;
  busy_ = false;
  SetRequestPending();
  OnEndJob.CallIfAssigned(this);
}

void TppDevice::CancelJob() {
  busy_ = false;
  cancelled_ = true;
  OnCancelJob.CallIfAssigned(this);
}

void TppDevice::Reset() {
  pageRequest_->Clear();
  cancelled_ = false;
  SetRequestPending();
}

void TppDevice::SetPageRequest(TppPageRequest* value) {
  pageRequest_->Assign(value);
}

void TppDevice::SetPageSetting(TppPageSettingType value) { pageRequest_->SetPageSetting(value); }

// Passing the current publisher detaches and attaches again, and OnPublisherChange fires even
// then. Null only detaches.
void TppDevice::SetPublisher(TppPublisher* value) {
  if (publisher_) {
    publisher_->RemoveDevice(this);
    publisher_ = nullptr;
  }
  publisher_ = value;
  if (publisher_) publisher_->AddDevice(this);
  OnPublisherChange.CallIfAssigned(this);
}

void TppDevice::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || !publisher_ || aCommunicator != publisher_) return;
  // Cleared before the event so that handlers already see no publisher. RemoveDevice is not called
  // because the publisher is being destroyed.
  publisher_ = nullptr;
  OnPublisherChange.CallIfAssigned(this);
}

void TppDevice::ReceivePage(TppPage* aPage) {
  skipPage_ = false;
  pageIsRequested_ = pageRequest_->IsRequested(aPage);
  if (aPage->Calculation()) skipPage_ = true;
  if (!aPage->Final() && FinalPagesOnly()) skipPage_ = true;
  OnPageReceive.CallIfAssigned(this, aPage);

  TraParamList params;
  // The parameter is given the address of this local pointer, so it must outlive the broadcast
  // below.
  TObject* page = aPage;
  params.AddParam("Page", daClass, TppPage::StaticClass(), String(), false, false);
  params.SetParamValue(0, &page);
  SendEventNotify(this, ppEvent::DevicePageReceived, &params);

  // Runs after the listeners, and only final, non-calculation pages count. A draft of the last
  // requested page therefore leaves the request pending until its final version arrives.
  if (requestPending_ && aPage->Final() && !aPage->Calculation())
    requestPending_ = !pageRequest_->IsLastRequestedPage(aPage);
}

void TppDevice::RequestPages() {
  if (!publisher_) return;
  SetRequestPending();
  // Tests publisher_ again because Notify can clear it while pages are processed. It also runs
  // when processing throws, before the exception goes on.
  auto endWhenMet = [this] {
    if (!requestPending_ && publisher_) publisher_->EndJob();
  };
  try {
    publisher_->StartJob();
    publisher_->ProcessPageRequests();
  } catch (...) {
    endWhenMet();
    throw;
  }
  endWhenMet();
}

void TppDevice::DrawPage(TppPage* aPage) {
  if (!aPage) return;
  const TppPageDef* pageDef = aPage->PageDef();
  for (int i = 0; i < aPage->DrawCommandCount(); ++i) {
    TppDrawCommand* command = aPage->GetDrawCommand(i);
    // Only the top left corner is tested, edges included: on a page 200 wide, a command at left
    // 200 is drawn and one at 201 is not.
    if (command->Left() <= pageDef->mmWidth() && command->Top() <= pageDef->mmHeight()) command->Draw(this);
  }
}

String TppDeviceSubstitutions::SubstituteFontName(const String& aFontName) {
  if (aFontName == "Courier" || aFontName == "MS Serif") return "Courier New";
  for (const char* name : {"Fixedsys", "Modern", "MS Sans Serif", "Small Fonts", "System", "Terminal"})
    if (aFontName == name) return "Arial";
  return aFontName;
}

// ---- registry ----------------------------------------------------------------------------

void ppRegisterDeviceClass(TClass aDeviceClass, const String& aDeviceName, const TppDeviceClassTexts& aTexts) {
  if (!aDeviceClass) return;
  DeviceRegistry& r = DeviceClassRegistry();
  std::lock_guard guard(r.lock);
  // The first registration wins: a second one for the same class changes neither its name nor its
  // texts.
  for (const DeviceClass& entry : r.classes)
    if (entry.Class == aDeviceClass) return;
  RegisterClass(aDeviceClass);
  r.classes.push_back({aDeviceClass, aDeviceName.empty() ? aDeviceClass->ClassName() : aDeviceName, aTexts});
}

void ppUnregisterDeviceClass(TClass aDeviceClass) {
  if (!aDeviceClass) return;
  DeviceRegistry& r = DeviceClassRegistry();
  std::lock_guard guard(r.lock);
  UnRegisterClass(aDeviceClass);
  std::erase_if(r.classes, [aDeviceClass](const DeviceClass& entry) { return entry.Class == aDeviceClass; });
}

void ppGetDeviceClasses(TStrings& aList) {
  DeviceRegistry& r = DeviceClassRegistry();
  std::lock_guard guard(r.lock);
  // The item's object is really a class reference in disguise; cast it back to TClass and never
  // use or free it as an object.
  for (const DeviceClass& entry : r.classes)
    aList.AddObject(entry.Name, const_cast<TObject*>(reinterpret_cast<const TObject*>(entry.Class)));
}

TClass ppGetDeviceClass(const String& aDeviceName) {
  DeviceRegistry& r = DeviceClassRegistry();
  std::lock_guard guard(r.lock);
  // Names are not checked for uniqueness, so when two classes share one, the earlier registered is
  // returned.
  for (const DeviceClass& entry : r.classes)
    if (SameText(entry.Name, aDeviceName)) return entry.Class;
  return nullptr;
}

String ppGetDeviceName(TClass aDeviceClass) {
  DeviceRegistry& r = DeviceClassRegistry();
  std::lock_guard guard(r.lock);
  for (const DeviceClass& entry : r.classes)
    if (entry.Class == aDeviceClass) return entry.Name;
  return aDeviceClass ? aDeviceClass->ClassName() : String();
}

TppDeviceClassTexts ppGetDeviceClassTexts(TClass aDeviceClass) {
  DeviceRegistry& r = DeviceClassRegistry();
  std::lock_guard guard(r.lock);
  for (const DeviceClass& entry : r.classes)
    if (entry.Class == aDeviceClass) return entry.Texts;
  return {};
}
