// Failures of object-protocol calls as exceptions, the per-thread error information a failing
// server member leaves, and the check that early-bound calls pass their result through.
#pragma once

#include "platform/runtime/Com.h"
#include "platform/runtime/Exceptions.h"

KOVAR_DECLARE_EXCEPTION(EOleError, Exception);

class EOleSysError : public EOleError {
 public:
  // The message is the code's text unless one is given.
  explicit EOleSysError(HRESULT code, String message = String(), int helpContext = 0);
  HRESULT ErrorCode() const { return code_; }

 private:
  HRESULT code_;
};

class EOleException : public EOleSysError {
 public:
  EOleException(String message, HRESULT code, String source, String helpFile, int helpContext);
  const String& Source() const { return source_; }
  const String& HelpFile() const { return helpFile_; }

 private:
  String source_;
  String helpFile_;
};

struct ErrorInfo {
  String source;
  String description;
  String helpFile;
  Cardinal helpContext = 0;
};

// The calling thread's error-information slot: set by a failing member, taken (and cleared)
// by whoever reports the failure.
void SetErrorInfo(const ErrorInfo& info);
void ClearErrorInfo();
bool TakeErrorInfo(ErrorInfo& info);

// Raises EOleException from the thread's error information when it is set, else EOleSysError.
void OleCheck(HRESULT hr);
