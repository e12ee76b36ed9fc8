// Helpers shared by the text-search tests.
#pragma once

#include <functional>

#include "platform/runtime/Exceptions.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"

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

// A one-line text command of 60 x 5 mm in Arial 10 at the place given, added to the page.
inline TppDrawText* AddText(TppPage& page, const String& text, Integer left, Integer top) {
  auto* command = new TppDrawText(nullptr);
  command->SetLeft(left);
  command->SetTop(top);
  command->SetWidth(60000);
  command->SetHeight(5000);
  command->Font()->SetName("Arial");
  command->Font()->SetSize(10);
  command->SetText(text);
  page.AddDrawCommand(command);
  return command;
}
