// The client side of a server's event connections: a sink is one dispatch object advised on
// one event interface of one server object, turning each event call into a call of its
// handler with the arguments first to last; an adapter keeps a component's sinks on one server
// object, at most one per event interface, and unadvises them all when it goes.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/components/Events.h"
#include "platform/runtime/Exceptions.h"

KOVAR_DECLARE_EXCEPTION(EEventSinkException, Exception);

// An event's arguments, first to last, valid during the handler's call. A by-reference
// argument (a Cancel flag) still points at the server's value, so the handler can answer it.
using TOpEventParams = std::vector<Variant>;
using TOpEventHandler = TMethodRef<void(const IID& EventIID, DISPID DispId, TOpEventParams& Params)>;

// Hands an event handler's exception to the application's exception handler.
void ReportEventHandlerFailure(std::exception_ptr failure);

// Not counted: AddRef and Release answer 1; the adapter that made it frees it.
class TOpEventSink final : public IDispatch {
 public:
  // Advises at once; EEventSinkException "Cannot Register Events" when the server refuses.
  TOpEventSink(IUnknown* Source, const IID& EventIID, TOpEventHandler Handler);
  ~TOpEventSink();
  TOpEventSink(const TOpEventSink&) = delete;
  TOpEventSink& operator=(const TOpEventSink&) = delete;

  // Mode 0 advises, 1 unadvises; false when any step failed or for another mode.
  bool SetAdvise(int Mode);
  const IID& EventIID() const { return eventIID_; }
  Cardinal Cookie() const { return cookie_; }

  HRESULT QueryInterface(const IID& iid, void** object) override;
  Cardinal AddRef() override { return 1; }
  Cardinal Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const IID& iid, const String* names, UINT count, LCID locale, DISPID* ids) override;
  // Always S_OK: a handler's exception goes to the application's exception handler, not into
  // the server, which is in the middle of its own operation.
  HRESULT Invoke(DISPID id, const IID& iid, LCID locale, Word flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;

 private:
  ComPtr<IUnknown> source_;
  Cardinal cookie_ = 0;
  TOpEventHandler handler_;
  IID eventIID_;
};

class TOpEventAdapter {
 public:
  TOpEventAdapter(IUnknown* Source, TOpEventHandler Handler);
  // Frees every sink (each unadvises), then lets the source go.
  ~TOpEventAdapter();
  TOpEventAdapter(const TOpEventAdapter&) = delete;
  TOpEventAdapter& operator=(const TOpEventAdapter&) = delete;

  // A sink for the interface unless one is there; the sink's refusal leaves the list as it was.
  void AddSink(const IID& EventIID);
  bool HasSink(const IID& EventIID) const { return IndexOfSink(EventIID) != -1; }
  // The last sink for the interface, -1 when none.
  int IndexOfSink(const IID& EventIID) const;
  int SinkCount() const { return static_cast<int>(sinks_.size()); }
  TOpEventSink* Sink(int index) const { return sinks_.at(static_cast<size_t>(index)).get(); }

 private:
  ComPtr<IUnknown> source_;
  TOpEventHandler handler_;
  std::vector<std::unique_ptr<TOpEventSink>> sinks_;
};
