// The process-wide routine through which code calls a dispatch member by id with typed
// arguments. Empty until a library installs one; a call while it is empty raises EOleError.
#pragma once

#include <vector>

#include "platform/automation/Dispatch.h"

// `args` in natural order; `resultType` is the kind the caller wants back (varEmpty: none).
using DispatchCallProc = void (*)(IDispatch* target, DISPID id, Word kind, TVarType resultType,
                                  const std::vector<Variant>& args, Variant* result);

// Installs `proc` (null removes it) and returns the routine it replaces.
DispatchCallProc SetDispatchCallProc(DispatchCallProc proc);
DispatchCallProc GetDispatchCallProc();
void DispatchCall(IDispatch* target, DISPID id, Word kind, TVarType resultType, const std::vector<Variant>& args,
                  Variant* result = nullptr);
