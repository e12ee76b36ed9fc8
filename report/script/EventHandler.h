// TraEventHandler: a program bound to one event of one report component (a label's OnGetText).
// It finds its component by user name through its code module, takes the event's id and
// parameter list from the class manager, and is always named component name + event name;
// its declaration line is built from the event's parameters. A private receiver subscribes to
// exactly the handler's event of the component; when the event comes the handler runs with the
// event's parameters and writes the var ones back, so the component sees the script's answer.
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
  // Whether the bound component's class describes the event with an id (false unbound).
  bool EventDescribed() const { return eventDescribed_; }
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

  // Runs the compiled handler of a module with the event's parameters (nothing otherwise);
  // errors come as ECodeError "Could not run program: <name>".
  void ExecuteEvent();
  // The parameter list of the event being delivered; null between deliveries.
  TraParamList* EventParams() const { return eventParams_; }
  // Loads the parameters from the event's list after clearing.
  void ClearValues() override;

 private:
  friend class TraEventReceiver;
  // One delivery: the list is the handler's for the run only, also when the run raises.
  void DeliverEvent(TraParamList* aParams);
  // Takes the event's id from the component's class; false when it describes no such event.
  bool ApplyEventName();
  // Leaves the bound component's subscribers.
  void LeaveComponent();
  void WriteBackVarParams();
  // The event's parameter list from the class manager; null when not described.
  std::unique_ptr<TraParamList> DescribedParams(TppCommunicator* aComponent) const;

  TppCommunicator* component_ = nullptr;
  String componentName_;
  bool needsResolve_ = false;
  mutable String signatureCache_;
  String eventName_;
  Integer eventID_ = -1;
  bool eventDescribed_ = false;
  TraParamList* eventParams_ = nullptr;
  std::unique_ptr<TraEventReceiver> receiver_;
};
