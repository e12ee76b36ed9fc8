/*
 * Connects a handler to a server's event interface and turns the server's Invoke calls into
 * handler calls. A sink finds the server's connection point, advises itself on construction and
 * unadvises on destruction with the cookie it was given. The adapter creates sinks on one source
 * and shares its handler with them.
 */
#include "office/EventSink.h"

#include <exception>

#include "platform/automation/ConnectionPoints.h"

TOpEventSink::TOpEventSink(IUnknown* Source, const IID& EventIID, TOpEventHandler Handler)
    : source_(Source), handler_(std::move(Handler)), eventIID_(EventIID) {
  // Members are set before this call because the server may use the sink as soon as it is advised.
  // After a throw the destructor does not run, so nothing is unadvised.
  if (!SetAdvise(0)) throw EEventSinkException("Cannot Register Events");
}

TOpEventSink::~TOpEventSink() { SetAdvise(1); }

// Both modes look the connection point up afresh; only the cookie is kept between them.
bool TOpEventSink::SetAdvise(int Mode) {
  if (Mode != 0 && Mode != 1) return false;
  auto container = QueryAs<IConnectionPointContainer>(source_.Get(), IID_IConnectionPointContainer);
  if (!container) return false;
  IConnectionPoint* found = nullptr;
  if (Failed(container->FindConnectionPoint(eventIID_, &found)) || !found) return false;
  // Attach takes over the reference FindConnectionPoint returned, so it is released on either
  // return.
  const auto point = ComPtr<IConnectionPoint>::Attach(found);
  if (Mode == 0) return Succeeded(point->Advise(static_cast<IDispatch*>(this), &cookie_));
  return Succeeded(point->Unadvise(cookie_));
}

HRESULT TOpEventSink::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  // The event interface is answered with the IDispatch pointer, since its events arrive through
  // Invoke.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == eventIID_) {
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT TOpEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT TOpEventSink::GetTypeInfo(UINT, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TOpEventSink::GetIDsOfNames(const IID&, const String*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT TOpEventSink::Invoke(DISPID id, const IID&, LCID, Word, DISPPARAMS* params, Variant*, EXCEPINFO*, UINT*) {
  // Held outside the inner block so that the arguments are destroyed before the failure is
  // reported.
  std::exception_ptr failure;
  {
    const UINT count = params && params->rgvarg ? params->cArgs : 0;
    TOpEventParams args(count);
    // The platform passes the arguments last first; named ones lead its array and go to the
    // slot their id gives (an id outside the arguments has no slot and is dropped).
    for (UINT k = 0; k < count; ++k) args[k] = params->rgvarg[count - 1 - k];
    // Capped at count, so the loop below stays inside rgvarg.
    const UINT named = params && params->rgdispidNamedArgs ? std::min(params->cNamedArgs, count) : 0;
    for (UINT j = 0; j < named; ++j) {
      const DISPID at = params->rgdispidNamedArgs[j];
      if (at >= 0 && static_cast<UINT>(at) < count) args[static_cast<size_t>(at)] = params->rgvarg[j];
    }
    try {
      handler_.CallIfAssigned(eventIID_, id, args);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) ReportEventHandlerFailure(failure);
  return S_OK;
}

TOpEventAdapter::TOpEventAdapter(IUnknown* Source, TOpEventHandler Handler)
    : source_(Source), handler_(std::move(Handler)) {}

TOpEventAdapter::~TOpEventAdapter() {
  // The sinks unadvise while the source is still held.
  sinks_.clear();
  source_.Reset();
}

void TOpEventAdapter::AddSink(const IID& EventIID) {
  if (HasSink(EventIID)) return;
  sinks_.push_back(std::make_unique<TOpEventSink>(source_.Get(), EventIID, handler_));
}

int TOpEventAdapter::IndexOfSink(const IID& EventIID) const {
  for (int i = SinkCount() - 1; i >= 0; --i) {
    if (sinks_[static_cast<size_t>(i)]->EventIID() == EventIID) return i;
  }
  return -1;
}
