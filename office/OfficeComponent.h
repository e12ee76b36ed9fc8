// The base of every office automation component, and of those that drive a server: the
// connection (switched through Connected, applied after a stream's load), the creation of the
// server's application here, on a named machine or from the program's OnGetInstance, the
// event adapter that routes the server's events to HandleServerEvent, the cached server
// version and the checks items make before they talk to the server.
#pragma once

#include <memory>

#include "office/EventSink.h"
#include "platform/components/Component.h"
#include "platform/components/TypInfo.h"

KOVAR_DECLARE_EXCEPTION(EOpOfficeError, Exception);
// "You must be connected in order to access this property." (IsProperty) or "... to call
// this method.".
[[noreturn]] void RaiseNotConnected(bool IsProperty);
KOVAR_ENUM_TYPE(TOpPropDirection, pdToServer, pdFromServer)

using TOpGetInstanceEvent =
    TMethodRef<void(TObject* Sender, ComPtr<IDispatch>& Instance, const GUID& ClassId, const GUID& InterfaceId)>;

class TOpNestedCollectionItem;
class TStrings;

class TOpBaseComponent : public TComponent {
  KOVAR_CLASS(TOpBaseComponent, TComponent)
  explicit TOpBaseComponent(TComponent* AOwner);

  // The library's version; a stored value is read and ignored.
  String Version() const;
  void SetVersion(const String&) {}

  static void Publish(TPublisher<TOpBaseComponent>& p);
};

class TOpOfficeComponent : public TOpBaseComponent {
  KOVAR_CLASS(TOpOfficeComponent, TOpBaseComponent)
  explicit TOpOfficeComponent(TComponent* AOwner);
  ~TOpOfficeComponent() override;

  bool Connected() const { return GetConnected(); }
  // While the component loads only the request is kept (Loaded applies it). A failed connect
  // leaves nothing connected: the half-made server is told to quit and let go.
  void SetConnected(bool Value);
  const WideString& MachineName() const { return machineName_; }
  // Equal ignoring case: nothing. Another name while connected raises EOpOfficeError.
  void SetMachineName(const WideString& Value);
  TOpPropDirection PropDirection() const { return propDirection_; }
  void SetPropDirection(TOpPropDirection Value) { propDirection_ = Value; }

  bool Connecting() const { return connecting_; }
  bool Disconnecting() const { return disconnecting_; }
  bool HandlingEvent() const { return handlingEvent_; }
  TOpEventAdapter* EventAdapter() const { return eventAdapter_.get(); }

  // GetConnected; when not connected and asked to, raises "You must be connected in order to
  // access this property." (IsProperty) or "... to call this method.".
  bool CheckConnected(bool RaiseIfNot, bool IsProperty) const;
  // Tells the form's design surface, when the owner is a form that has one.
  void NotifyFormDesigner();
  void Loaded() override;

  // The sixteen operations of a server component, in their order.
  virtual Integer VersionFromString(const String& Text) const;
  virtual void DoConnect() = 0;
  // Must let go of the application even when telling it to quit fails.
  virtual void DoDisconnect() = 0;
  virtual void DoOpConnect();
  virtual void DoOpDisconnect();
  virtual void DoGetInstance(ComPtr<IDispatch>& Instance, const GUID& ClassId, const GUID& InterfaceId);
  virtual void SyncServerProperties() {}
  virtual Integer GetOfficeVersion();
  virtual String GetOfficeVersionText() { return String(); }
  // Makes the event adapter on Source with HandleServerEvent as handler and a sink on the
  // interface; EEventSinkException when the server refuses it.
  virtual void ConnectEvents(IUnknown* Source, const IID& EventIID);
  virtual bool GetConnected() const = 0;
  // OnGetInstance first; else created here (context 5) or, with a machine name, through the
  // extended creation (16 for another machine, 21 for this one). The creation's result.
  virtual HRESULT CreateServerInstance(const CLSID& ClassId, const IID& InterfaceId, ComPtr<IDispatch>& Instance);
  virtual void GetItemInterface(TOpNestedCollectionItem* Item, ComPtr<IDispatch>& Intf) = 0;
  virtual void GetServerInfo(TStrings* Lines) = 0;
  virtual void GetFileFilters(String& Filter, String& DefaultExt);
  virtual void HandleServerEvent(const IID& EventIID, DISPID DispId, TOpEventParams& Params) = 0;

  TNotifyEvent OnOpConnect;
  TNotifyEvent OnOpDisconnect;
  TOpGetInstanceEvent OnGetInstance;

 protected:
  // The full disconnect runs here, where the subclass's operations still run.
  void BeforeDestruction() override;
  void FreeEventAdapter() { eventAdapter_.reset(); }
  // For HandleServerEvent: set while it dispatches, cleared even when a handler raises.
  class TEventScope {
   public:
    explicit TEventScope(TOpOfficeComponent& owner) : owner_(owner) { owner_.handlingEvent_ = true; }
    ~TEventScope() { owner_.handlingEvent_ = false; }
    TEventScope(const TEventScope&) = delete;
    TEventScope& operator=(const TEventScope&) = delete;

   private:
    TOpOfficeComponent& owner_;
  };

 private:
  void Connect();
  void Disconnect();
  // The subclass's disconnect with its failures ignored, and the event adapter freed.
  void LetServerGo();
  void EventEntry(const IID& EventIID, DISPID DispId, TOpEventParams& Params) {
    HandleServerEvent(EventIID, DispId, Params);
  }

  bool connecting_ = false;
  bool disconnecting_ = false;
  bool handlingEvent_ = false;
  std::unique_ptr<TOpEventAdapter> eventAdapter_;
  WideString machineName_;
  TOpPropDirection propDirection_ = pdToServer;
  bool storedConnected_ = false;
  Integer officeVersion_ = 0;
};
