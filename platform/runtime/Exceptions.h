// The exception family of the class library's runtime, and the application-level handler
// that unhandled exceptions are handed to (the GUI installs a message box there later).
#pragma once

#include <exception>
#include <functional>

#include "platform/runtime/Types.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message, int helpContext = 0)
      : message_(std::move(message)), helpContext_(helpContext) {}
  ~Exception() override = default;

  const String& Message() const { return message_; }
  void SetMessage(String message) { message_ = std::move(message); }
  int HelpContext() const { return helpContext_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
  int helpContext_;
};

#define KOVAR_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {                \
   public:                                  \
    using Base::Base;                       \
  }

// The silent exception: it unwinds like any other but no handler shows it.
KOVAR_DECLARE_EXCEPTION(EAbort, Exception);
KOVAR_DECLARE_EXCEPTION(EConvertError, Exception);
KOVAR_DECLARE_EXCEPTION(EStreamError, Exception);
KOVAR_DECLARE_EXCEPTION(EFilerError, EStreamError);
KOVAR_DECLARE_EXCEPTION(EReadError, EFilerError);
KOVAR_DECLARE_EXCEPTION(EWriteError, EFilerError);
KOVAR_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
KOVAR_DECLARE_EXCEPTION(EMethodNotFound, EFilerError);
KOVAR_DECLARE_EXCEPTION(EInvalidImage, EFilerError);
KOVAR_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KOVAR_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KOVAR_DECLARE_EXCEPTION(EListError, Exception);
KOVAR_DECLARE_EXCEPTION(EStringListError, Exception);
KOVAR_DECLARE_EXCEPTION(EBitsError, Exception);
KOVAR_DECLARE_EXCEPTION(EAbstractError, Exception);
KOVAR_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KOVAR_DECLARE_EXCEPTION(EInvalidPointer, Exception);
KOVAR_DECLARE_EXCEPTION(EInvalidCast, Exception);
KOVAR_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KOVAR_DECLARE_EXCEPTION(EInvalidArgument, Exception);
KOVAR_DECLARE_EXCEPTION(EIntError, Exception);
KOVAR_DECLARE_EXCEPTION(EDivByZero, EIntError);
KOVAR_DECLARE_EXCEPTION(ERangeError, EIntError);
KOVAR_DECLARE_EXCEPTION(EIntOverflow, EIntError);
KOVAR_DECLARE_EXCEPTION(EMathError, Exception);
KOVAR_DECLARE_EXCEPTION(EZeroDivide, EMathError);
KOVAR_DECLARE_EXCEPTION(EOverflow, EMathError);
KOVAR_DECLARE_EXCEPTION(EUnderflow, EMathError);
KOVAR_DECLARE_EXCEPTION(EInvalidOp, EMathError);
KOVAR_DECLARE_EXCEPTION(EVariantError, Exception);
KOVAR_DECLARE_EXCEPTION(EPropertyError, Exception);
KOVAR_DECLARE_EXCEPTION(EComponentError, Exception);
KOVAR_DECLARE_EXCEPTION(EThread, Exception);

// Input/output errors of text files carry the operating-system error number.
class EInOutError : public Exception {
 public:
  EInOutError(String message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

class EOSError : public Exception {
 public:
  EOSError(String message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
  int ErrorCode;
};

// Raises EAbort.
[[noreturn]] void Abort();

// The application's exception handler: receives what no other handler caught.
// The default writes the message to standard error; EAbort is never shown.
using ApplicationExceptionHandler = std::function<void(std::exception_ptr)>;
void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);
// A handler for the calling thread alone, taking precedence over the application's there;
// returns the previous one. A worker uses it to keep its errors apart from the main thread's.
ApplicationExceptionHandler SetThreadExceptionHandler(ApplicationExceptionHandler handler);

// Hands the exception in flight to the application's handler. Call inside a catch block.
void HandleApplicationException();
// Hands the given exception to the application's handler.
void HandleApplicationException(std::exception_ptr error);

// The message of any exception: Exception's Message, std::exception's what(), or a fixed text.
String ExceptionMessage(std::exception_ptr error);
