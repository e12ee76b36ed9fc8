// Event handlers of the tests' own: each forwards to the function a test puts in it.
#pragma once

#include <functional>

#include "platform/runtime/ObjectBase.h"

struct TTestHandlers : TObject {
  std::function<void(TObject*)> notify;
  std::function<void(TObject*, const String&, bool&)> tabChange;
  std::function<void(TObject*, String&, String&, bool&)> help;

  void Notify(TObject* Sender) {
    if (notify) notify(Sender);
  }
  void TabChange(TObject* Sender, const String& NewTab, bool& AllowChange) {
    if (tabChange) tabChange(Sender, NewTab, AllowChange);
  }
  void Help(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp) {
    if (help) help(Sender, aHelpFile, aKeyphrase, aCallHelp);
  }
};
