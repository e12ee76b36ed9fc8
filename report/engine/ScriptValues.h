// Small helpers the engine's script descriptions share: adding names to a list once, the one-byte
// form in which Boolean values travel through value buffers, and the parameters of indexed
// functions. Helpers in a description file's unnamed namespace must not repeat another file's
// names, since the engine compiles in batches: shared ones go here.
#pragma once

#include <initializer_list>
#include <memory>

#include "report/foundation/ScriptParams.h"

inline void ppAddScriptNames(TraPropList* list, std::initializer_list<const char*> names) {
  if (!list) return;
  for (const char* name : names)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

inline void ppWriteScriptBoolean(void* value, bool flag) { *static_cast<Byte*>(value) = flag ? 1 : 0; }
inline bool ppReadScriptBoolean(const void* value) { return *static_cast<const Byte*>(value) != 0; }

// The parameters of an indexed function: Index (Integer) and Result (an object of the class).
inline std::unique_ptr<TraParamList> ppIndexedFunctionParams(TClass resultClass) {
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Index", daInteger, nullptr, String(), false, false);
  params->AddParam("Result", daClass, resultClass, String(), false, false);
  return params;
}
