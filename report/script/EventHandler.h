// TraEventHandler: a program bound to one event of one report component (a label's OnGetText).
// It finds its component by user name through its code module, takes the event's id and
// parameter list from the class manager, and is always named component name + event name;
// its declaration line is built from the event's parameters.
#pragma once

#include <memory>

#include "report/script/Program.h"

class TppCommunicator;
class TraEventReceiver;
class TraParamList;

class TraEventHandler : public TraProgram {
  KOVAR_CLASS(TraEventHandler, TraProgram)

  TraEventHandler();
  ~TraEventHandler() override;

  static void Publish(TPublisher<TraEventHandler>& p);

  const String& ComponentName() const { return componentName_; }
  // Renames the program, resolves the component again and rewrites the declaration line,
  // keeping the rest of the source; only stores the name while loading.
  void SetComponentName(const String& aName);
  const String& EventName() const { return eventName_; }
  // With the component known, raises EDozudoDeduzuvError when its class describes no such
  // event (or one without an id).
  void SetEventName(const String& aName);
  Integer EventID() const { return eventID_; }
  void SetEventID(Integer value) { eventID_ = value; }

  // The bound component: nil while loading; resolved by the module's FindUserName when a new
  // name asks for it.
  TppCommunicator* GetComponent();
  // The declaration line with its CR LF, built from the event's parameters when the component
  // and the event are known; the last line built otherwise.
  String GetSignature() const override;
  // "procedure <name>(...);" or, with a Result parameter, "function <name>(...):<type>;".
  String BuildSignature(const TraParamList& aParams) const;
  void BuildDefaultSource() override;
  // Re-applies the component name.
  void UpdateName() override;
  void SetCodeModule(TraCodeModule* aModule) override;

 private:
  friend class TraEventReceiver;
  void ComponentGone();
  // The event's parameter list from the class manager; null when not described.
  std::unique_ptr<TraParamList> EventParams(TppCommunicator* aComponent) const;

  TppCommunicator* component_ = nullptr;
  String componentName_;
  bool needsResolve_ = false;
  mutable String signatureCache_;
  String eventName_;
  Integer eventID_ = -1;
  std::unique_ptr<TraEventReceiver> receiver_;
};
