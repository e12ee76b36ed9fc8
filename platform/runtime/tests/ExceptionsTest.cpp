// Unhandled exceptions reach the installed handler and never abort the program.
#include "platform/runtime/Exceptions.h"

#include <gtest/gtest.h>

// Throws three exceptions and passes each from its catch block to the application handler, which
// records the message. Abort is filtered out, so two texts remain.
TEST(ApplicationExceptionHandler, ReceivesUnhandledExceptionsButNeverAbort) {
  std::vector<String> seen;
  SetApplicationExceptionHandler([&](std::exception_ptr e) { seen.push_back(ExceptionMessage(e)); });
  try {
    throw EConvertError("'x' is not a valid integer value");
  } catch (...) {
    HandleApplicationException();
  }
  try {
    Abort();
  } catch (...) {
    HandleApplicationException();
  }
  try {
    throw std::runtime_error("plain");
  } catch (...) {
    HandleApplicationException();
  }
  // The handler holds a reference to the local list and must be removed before that goes away.
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<String>{"'x' is not a valid integer value", "plain"}));
}
