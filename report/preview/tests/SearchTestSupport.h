// Helpers shared by the text-search tests.
#pragma once

#include <functional>

#include "platform/runtime/Exceptions.h"

// The message of the E the call raises; "(nothing raised)" or "(other error)" otherwise.
template <class E>
String RaisedMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& e) {
    return e.Message();
  } catch (...) {
    return "(other error)";
  }
  return "(nothing raised)";
}
