// The application-level exception handler and Abort.
#include "platform/runtime/Exceptions.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// Hands exceptions to the calling thread's own handler if it has one, otherwise to the
// application-wide handler, otherwise to standard error. The application-wide handler is shared
// between threads and accessed under this mutex; both are function-local statics, so they exist by
// the time they are first used.
std::mutex& HandlerLock() {
  static std::mutex lock;
  return lock;
}

ApplicationExceptionHandler& Handler() {
  static ApplicationExceptionHandler handler;
  return handler;
}

void WriteToStandardError(std::exception_ptr error) {
  String message = ExceptionMessage(error);
  std::fprintf(stderr, "%s\n", message.c_str());
}

bool IsAbort(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void Abort() { throw EAbort("Operation aborted"); }

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler) {
  std::lock_guard<std::mutex> guard(HandlerLock());
  Handler() = std::move(handler);
}

namespace {
thread_local ApplicationExceptionHandler threadHandler;
}

// An empty handler removes the thread's own one; passing the returned handler back restores the
// earlier state.
ApplicationExceptionHandler SetThreadExceptionHandler(ApplicationExceptionHandler handler) {
  std::swap(threadHandler, handler);
  return handler;
}

void HandleApplicationException() { HandleApplicationException(std::current_exception()); }

void HandleApplicationException(std::exception_ptr error) {
  if (!error || IsAbort(error)) return;
  if (threadHandler) {
    // Runs a copy, so the handler may replace itself while it is running.
    ApplicationExceptionHandler own = threadHandler;
    own(error);
    return;
  }
  // Copied under the lock but called outside it; otherwise a handler that calls
  // SetApplicationExceptionHandler would deadlock.
  ApplicationExceptionHandler handler;
  {
    std::lock_guard<std::mutex> guard(HandlerLock());
    handler = Handler();
  }
  if (handler)
    handler(error);
  else
    WriteToStandardError(error);
}

String ExceptionMessage(std::exception_ptr error) {
  if (!error) return String();
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}
