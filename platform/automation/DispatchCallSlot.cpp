/*
 * Holds one replaceable routine in an atomic pointer and forwards dispatch calls to it.
 */
#include "platform/automation/DispatchCallSlot.h"

#include <atomic>

#include "platform/automation/OleErrors.h"

namespace {
std::atomic<DispatchCallProc> gProc{nullptr};
}

DispatchCallProc SetDispatchCallProc(DispatchCallProc proc) { return gProc.exchange(proc); }
DispatchCallProc GetDispatchCallProc() { return gProc.load(); }

void DispatchCall(IDispatch* target, DISPID id, Word kind, TVarType resultType, const std::vector<Variant>& args,
                  Variant* result) {
  // Loaded once, so the null check and the call use the same routine even if another thread swaps
  // it in between.
  const DispatchCallProc proc = gProc.load();
  if (!proc) throw EOleError("No routine for dispatch interface calls is installed");
  proc(target, id, kind, resultType, args, result);
}
