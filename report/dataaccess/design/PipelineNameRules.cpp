/*
 * Proposes a free pipeline name and words the refusal of a bad one, both by asking the caller's
 * check whether the report would take it.
 */
#include "report/dataaccess/design/PipelineNameRules.h"

#include "platform/runtime/SysUtils.h"
#include "report/foundation/ResourceManager.h"

String daUniquePipelineName(const String& aName, const TdaPipelineNameCheck& aIsFree) {
  if (aIsFree(aName)) return aName;
  // The report holds finitely many names: one of the next few is free.
  for (int n = 2;; ++n) {
    const String candidate = aName + IntToStr(n);
    if (aIsFree(candidate)) return candidate;
  }
}

String daPipelineNameError(const String& aName, const TdaPipelineNameCheck& aIsFree) {
  // Tested first, so that an empty name gets its own message rather than the identifier one.
  if (aName.empty()) return ppLoadStr(805);
  if (!IsValidIdent(aName)) return ppLoadStrFormat(712, {aName});
  if (!aIsFree(aName)) return ppLoadStrFormat(859, {aName});
  return String();
}
