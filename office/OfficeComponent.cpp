/*
 * Runs the life of a server connection. SetConnected is the gate: it stores the wish while loading
 * and otherwise leads to Connect or Disconnect, which wrap the server-specific steps and the
 * user's events and keep the connecting and disconnecting flags right on failure.
 * CreateServerInstance obtains the server object from a handler, this computer or a named one.
 */
#include "office/OfficeComponent.h"

#include "office/OfficeLibrary.h"
#include "platform/automation/OleErrors.h"
#include "platform/gui/Form.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/SysUtils.h"

namespace {

const char* const kVersionText = "1.63";
const char* const kAllFilesFilter = "All Files|*.*";
const char* const kNotConnectedProperty = "You must be connected in order to access this property.";
const char* const kNotConnectedMethod = "You must be connected in order to call this method.";
const char* const kMachineWhileConnected = "This property cannot be set while the server is connected.";
const char* const kNoRemoteCreation = "You must install DCOM in order to run objects remotely.";

// The extended creation with the computer name read into a 16-character buffer: a name
// that does not fit (or cannot be read) counts as this computer.
bool IsRemote(const String& machine) {
  char buffer[16] = {};
  Cardinal size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size)) return false;
  return !SameText(machine, String(buffer, size));
}

}  // namespace

void RaiseNotConnected(bool IsProperty) {
  throw EOpOfficeError(IsProperty ? kNotConnectedProperty : kNotConnectedMethod);
}

TOpBaseComponent::TOpBaseComponent(TComponent* AOwner) : TComponent(AOwner) { OfficeLibraryStartup(); }

String TOpBaseComponent::Version() const { return kVersionText; }

void TOpBaseComponent::Publish(TPublisher<TOpBaseComponent>& p) {
  p.Property("Version", &TOpBaseComponent::Version, &TOpBaseComponent::SetVersion);
}

TOpOfficeComponent::TOpOfficeComponent(TComponent* AOwner) : TOpBaseComponent(AOwner) {}

TOpOfficeComponent::~TOpOfficeComponent() = default;

// Disconnects here because by the time this class's destructor runs, the derived part of the
// object is already gone.
void TOpOfficeComponent::BeforeDestruction() {
  try {
    SetConnected(false);
  } catch (...) {
    // Nobody is left to hear of it; the server is let go all the same.
    LetServerGo();
  }
  TOpBaseComponent::BeforeDestruction();
}

void TOpOfficeComponent::SetConnected(bool Value) {
  if (IsLoading()) {
    storedConnected_ = Value;
    return;
  }
  // Setting the present state again does nothing, so neither the server steps nor the events run
  // twice.
  if (Value == GetConnected()) return;
  if (Value) Connect();
  else Disconnect();
}

void TOpOfficeComponent::Connect() {
  connecting_ = true;
  try {
    // Only the server steps are undone on failure. An exception from the connect event below
    // passes the inner block by, so it resets the flag and reaches the caller with the server
    // still connected.
    try {
      DoConnect();
      SyncServerProperties();
    } catch (...) {
      // Nothing half made stays behind: the server is told to quit and let go.
      LetServerGo();
      officeVersion_ = 0;
      throw;
    }
    DoOpConnect();
  } catch (...) {
    connecting_ = false;
    throw;
  }
  connecting_ = false;
}

void TOpOfficeComponent::LetServerGo() {
  if (GetConnected()) {
    try {
      DoDisconnect();
    } catch (...) {
      // Its own failure changes nothing: the first one is what the caller hears of.
    }
  }
  // Runs even when DoDisconnect failed, so the event adapter is freed either way.
  FreeEventAdapter();
}

void TOpOfficeComponent::Disconnect() {
  disconnecting_ = true;
  try {
    // The event comes first, so its handlers can still use the server. If it raises, DoDisconnect
    // isn't reached and the component stays connected.
    DoOpDisconnect();
    DoDisconnect();
  } catch (...) {
    disconnecting_ = false;
    throw;
  }
  // Zero means not read yet, which makes GetOfficeVersion ask again after the next connect.
  officeVersion_ = 0;
  disconnecting_ = false;
}

void TOpOfficeComponent::Loaded() {
  // Must come before SetConnected, which would merely store the value again if the component still
  // counted as loading.
  TOpBaseComponent::Loaded();
  SetConnected(storedConnected_);
}

void TOpOfficeComponent::SetMachineName(const WideString& Value) {
  // Compared without regard to case and before the connection check, so setting the same name is
  // accepted while connected; a change of case alone isn't kept.
  if (SameText(WideToAnsi(Value), WideToAnsi(machineName_))) return;
  if (GetConnected()) throw EOpOfficeError(kMachineWhileConnected);
  machineName_ = Value;
}

bool TOpOfficeComponent::CheckConnected(bool RaiseIfNot, bool IsProperty) const {
  const bool connected = GetConnected();
  if (!connected && RaiseIfNot) RaiseNotConnected(IsProperty);
  return connected;
}

void TOpOfficeComponent::NotifyFormDesigner() {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (form && form->Designer()) form->Designer()->Modified();
}

// Maps the major number to a version code: "9.0" gives 3, "10.0" gives 4, and "11.0" or text that
// is no number gives 1. Empty text gives 0.
Integer TOpOfficeComponent::VersionFromString(const String& Text) const {
  if (Text.empty()) return 0;
  const size_t dot = Text.find('.');
  const String major = dot == String::npos || dot == 0 ? Text : Text.substr(0, dot);
  Integer value = 0;
  if (!TryStrToInt(major, value)) return 1;
  return value == 9 ? 3 : value == 10 ? 4 : 1;
}

void TOpOfficeComponent::DoOpConnect() { OnOpConnect.CallIfAssigned(this); }
void TOpOfficeComponent::DoOpDisconnect() { OnOpDisconnect.CallIfAssigned(this); }

void TOpOfficeComponent::DoGetInstance(ComPtr<IDispatch>& Instance, const GUID& ClassId, const GUID& InterfaceId) {
  OnGetInstance.CallIfAssigned(this, Instance, ClassId, InterfaceId);
}

Integer TOpOfficeComponent::GetOfficeVersion() {
  if (GetConnected() && officeVersion_ == 0) officeVersion_ = VersionFromString(GetOfficeVersionText());
  return officeVersion_;
}

void TOpOfficeComponent::ConnectEvents(IUnknown* Source, const IID& EventIID) {
  // Replaces any earlier adapter, so one source at a time is listened to.
  eventAdapter_ = std::make_unique<TOpEventAdapter>(
      Source, TOpEventHandler(this, &TOpOfficeComponent::EventEntry, "HandleServerEvent"));
  eventAdapter_->AddSink(EventIID);
}

HRESULT TOpOfficeComponent::CreateServerInstance(const CLSID& ClassId, const IID& InterfaceId,
                                                 ComPtr<IDispatch>& Instance) {
  Instance.Reset();
  // A handler that supplies an instance ends the search, and the machine name is then not
  // consulted.
  DoGetInstance(Instance, ClassId, InterfaceId);
  if (Instance) return S_OK;
  if (machineName_.empty()) {
    void* out = nullptr;
    const HRESULT hr = CoCreateInstance(ClassId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, InterfaceId, &out);
    // Attach takes over the reference the creation returned without adding another.
    if (Succeeded(hr) && out) Instance = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out));
    return hr;
  }
  const CoCreateInstanceExProc createEx = OfficeCoCreateInstanceEx();
  if (!createEx) throw EOpOfficeError(kNoRemoteCreation);
  const String machine = WideToAnsi(machineName_);
  // When the name is this computer's own, in-process and local servers are allowed too.
  const Cardinal context = IsRemote(machine) ? CLSCTX_REMOTE_SERVER
                                             : CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
  COSERVERINFO server;
  server.pwszName = machine;
  MULTI_QI query;
  query.pIID = &InterfaceId;
  HRESULT hr = createEx(ClassId, nullptr, context, &server, 1, &query);
  // The call as a whole can succeed while the requested interface was refused, so the interface's
  // own result decides.
  if (Succeeded(hr)) hr = query.hr;
  // Attached before the result is tested, so a pointer that isn't handed on is still released.
  auto got = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(query.pItf));
  if (Succeeded(hr)) Instance = std::move(got);
  return hr;
}

void TOpOfficeComponent::GetFileFilters(String& Filter, String& DefaultExt) {
  Filter = kAllFilesFilter;
  DefaultExt.clear();
}
