/*
 * Keeps the sinks connected for one event interface and sends them events. Advise stores a sink's
 * dispatch pointer under a new cookie, Unadvise removes it by that cookie, and Fire invokes one
 * member on the sinks stored at that moment. The reference count is the owner's, so holding a
 * point holds the object it lives in.
 */
#include "platform/automation/ConnectionPoints.h"

#include "platform/automation/ServerTrace.h"
#include "platform/runtime/SysUtils.h"

const IID IID_IConnectionPoint = StringToGUID("{B196B286-BAB4-101A-B69C-00AA00341D07}");
const IID IID_IConnectionPointContainer = StringToGUID("{B196B284-BAB4-101A-B69C-00AA00341D07}");

HRESULT ConnectionPoint::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  // Asking for IUnknown here yields the point itself, and the owner's other interfaces can't be
  // reached from it.
  if (iid == IID_IConnectionPoint || iid == IID_IUnknown) {
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, Cardinal* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  void* out = nullptr;
  HRESULT hr = sink->QueryInterface(iid_, &out);
  if (Failed(hr) || !out) {
    // Whatever the sink answered, the caller gets this one code and a cookie of 0, which can't be
    // mistaken for the first connection because numbering starts at 1.
    hr = CONNECT_E_CANNOTCONNECT;
  } else {
    // The event interface is a dispatch interface: the answer is the sink's IDispatch.
    sinks_.push_back({nextCookie_, ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(out))});
    *cookie = nextCookie_++;
    hr = S_OK;
  }
  ServerTrace(String("Advise ") + name_ + " " + IntToStr(static_cast<Int64>(*cookie)) + " -> 0x" +
              IntToHex(static_cast<Integer>(hr), 8));
  return hr;
}

HRESULT ConnectionPoint::Unadvise(Cardinal cookie) {
  // This result stands when no stored sink has the cookie, as after a second Unadvise with the
  // same one.
  HRESULT hr = CONNECT_E_NOCONNECTION;
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->cookie == cookie) {
      ComPtr<IDispatch> keep = std::move(it->sink);  // released after the list is consistent
      sinks_.erase(it);
      hr = S_OK;
      break;
    }
  }
  ServerTrace(String("Unadvise ") + name_ + " " + IntToStr(static_cast<Int64>(cookie)) + " -> 0x" +
              IntToHex(static_cast<Integer>(hr), 8));
  return hr;
}

void ConnectionPoint::Fire(DISPID id, const std::vector<Variant>& args, const NamedArgs& named) {
  // The line formats all arguments, so it is built only while tracing is on.
  if (ServerTracing()) {
    String line = String("Event ") + name_ + " " + IntToStr(id) + " (";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + TraceArg(args[i]);
    for (size_t i = 0; i < named.size(); ++i) {
      line += (i || !args.empty() ? ", " : "") + IntToStr(named[i].first) + ": " + TraceArg(named[i].second);
    }
    ServerTrace(line + ")");
  }
  std::vector<Variant> platform;
  std::vector<DISPID> namedIds;
  for (const auto& [at, value] : named) {
    platform.push_back(value);
    namedIds.push_back(at);
  }
  // Positional arguments go in reversed after the named ones: args (a, b) with one named value n
  // become n, b, a.
  platform.insert(platform.end(), args.rbegin(), args.rend());
  // A sink may unadvise itself or others while called: call the ones advised now.
  const std::vector<Sink> sinks = sinks_;
  for (const Sink& s : sinks) {
    DISPPARAMS params;
    params.rgvarg = platform.data();
    params.cArgs = static_cast<UINT>(platform.size());
    params.rgdispidNamedArgs = namedIds.empty() ? nullptr : namedIds.data();
    params.cNamedArgs = static_cast<UINT>(namedIds.size());
    EXCEPINFO info;
    UINT argErr = 0;
    Variant result;
    try {
      // The returned code is dropped, and the result and exception record are fresh for each sink,
      // so nothing from one call reaches the next through them.
      s.sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &info, &argErr);
    } catch (...) {
      // A sink's exception is that sink's failed call; the others and the operation go on.
    }
  }
}
