// Event connections: a container finds the point for an event interface; a point keeps the
// advised sinks in Advise order and calls each one's Invoke for an event.
#pragma once

#include <utility>
#include <vector>

#include "platform/automation/Dispatch.h"

extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
 public:
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT Advise(IUnknown* sink, Cardinal* cookie) = 0;
  virtual HRESULT Unadvise(Cardinal cookie) = 0;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;
};

// A connection point that lives inside its owner and shares the owner's count.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IUnknown& owner, const IID& iid, const char* name) : owner_(owner), iid_(iid), name_(name) {}
  HRESULT QueryInterface(const IID& iid, void** object) override;
  Cardinal AddRef() override { return owner_.AddRef(); }
  Cardinal Release() override { return owner_.Release(); }
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT Advise(IUnknown* sink, Cardinal* cookie) override;
  HRESULT Unadvise(Cardinal cookie) override;

  const IID& Iid() const { return iid_; }
  bool HasSinks() const { return !sinks_.empty(); }
  // Calls every sink with `args` in natural order, and the `named` arguments (id, value)
  // first in the platform's array; a sink's failure or exception does not stop the others.
  using NamedArgs = std::vector<std::pair<DISPID, Variant>>;
  void Fire(DISPID id, const std::vector<Variant>& args, const NamedArgs& named = {});
  void Clear() { sinks_.clear(); }

 private:
  struct Sink {
    Cardinal cookie;
    ComPtr<IDispatch> sink;
  };
  IUnknown& owner_;
  IID iid_;
  const char* name_;
  std::vector<Sink> sinks_;
  Cardinal nextCookie_ = 1;
};
