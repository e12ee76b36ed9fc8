// Late-bound calls by dispatch id with typed arguments and result, the routine the library
// installs in the dispatch-call slot. Texts cross to the server as wide strings: an 8-bit
// argument is read as Windows-1252, and a result asked for as varString comes back in it.
#pragma once

#include <vector>

#include "platform/automation/Dispatch.h"

// `Args` in natural order; a put's value is the last one (sent as the named argument
// DISPID_PROPERTYPUT, by reference when it is an object). `ResultType`: varEmpty (none),
// varInteger, varDouble, varOleStr, varString, varDispatch or varVariant. An empty target
// raises EOleSysError E_POINTER; a refusal EOleException with the server's exception record;
// any other failure EOleSysError with its code.
void InvokeByDispId(IDispatch* Target, DISPID DispId, Word CallKind, TVarType ResultType,
                    const std::vector<Variant>& Args, Variant* Result);
Variant InvokeByDispId(IDispatch* Target, DISPID DispId, Word CallKind, TVarType ResultType,
                       const std::vector<Variant>& Args = {});
