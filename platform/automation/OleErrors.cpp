/*
 * Turns a failed HRESULT into an exception: OleCheck takes the error information the failing
 * member left in the calling thread's slot and throws it as EOleException, or throws EOleSysError
 * with the bare code when the slot is empty.
 */
#include "platform/automation/OleErrors.h"

#include <optional>

EOleSysError::EOleSysError(HRESULT code, String message, int helpContext)
    : EOleError(message.empty() ? HResultText(code) : std::move(message), helpContext), code_(code) {}

EOleException::EOleException(String message, HRESULT code, String source, String helpFile, int helpContext)
    : EOleSysError(code, std::move(message), helpContext), source_(std::move(source)), helpFile_(std::move(helpFile)) {}

namespace {
thread_local std::optional<ErrorInfo> tErrorInfo;
}

void SetErrorInfo(const ErrorInfo& info) { tErrorInfo = info; }
void ClearErrorInfo() { tErrorInfo.reset(); }

bool TakeErrorInfo(ErrorInfo& info) {
  if (!tErrorInfo) return false;
  info = std::move(*tErrorInfo);
  // A moved-from optional still counts as set, so without this a later failure would take the slot
  // again.
  tErrorInfo.reset();
  return true;
}

void OleCheck(HRESULT hr) {
  if (Succeeded(hr)) return;
  ErrorInfo info;
  if (TakeErrorInfo(info)) {
    throw EOleException(info.description, hr, info.source, info.helpFile, static_cast<int>(info.helpContext));
  }
  throw EOleSysError(hr);
}
