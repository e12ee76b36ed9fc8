/*
 * Binds a script program to one event of one report component and runs it when that event comes.
 * Setting the component name renames the program, looks the component up through the code module,
 * subscribes a private receiver to it and rewrites the declaration line; the event name decides
 * which event id the receiver's mask lets in. On an event the receiver hands the parameter list to
 * DeliverEvent, which keeps it only while the script runs; ClearValues loads the entries into the
 * script's parameters and WriteBackVarParams stores the var ones back. When the component ends,
 * the receiver deletes the handler, and itself with it.
 */
#include "report/script/EventHandler.h"

#include <algorithm>

#include "report/foundation/Communicator.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/ClassManager.h"
#include "report/script/CodeModule.h"

// The handler's own link to its component: its event mask holds the handler's event id, and it
// hears the component's events, its rename and its end.
class TraEventReceiver : public TppCommunicator {
  KOVAR_CLASS(TraEventReceiver, TppCommunicator)
  using OwnerType = TComponent;

  explicit TraEventReceiver(TraEventHandler* aHandler = nullptr) : TppCommunicator(nullptr), handler_(aHandler) {}

  // The handler is going: nothing reaches it any more.
  void Detach() { handler_ = nullptr; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override {
    inherited::Notify(aCommunicator, aOperation);
    if (!handler_ || aCommunicator != handler_->component_) return;
    if (aOperation == ppopRemove) {
      // A handler lives no longer than its component; this receiver goes with it.
      delete handler_;
      // The handler owns this receiver, so the delete has destroyed it as well: no member may be
      // read from here on.
      return;
    }
    if (aOperation == ppopUserNameChange) handler_->SetComponentName(aCommunicator->UserName());
  }

  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    inherited::EventNotify(aSender, aEventID, aParams);
    if (handler_ && aEventID == handler_->eventID_) handler_->DeliverEvent(aParams);
  }

 private:
  TraEventHandler* handler_;
};

namespace {

// How a declaration names a parameter's type.
String ParamTypeName(const TraParamRec& aParam) {
  if ((aParam.DataType == daObject || aParam.DataType == daClass) && aParam.ClassType) return aParam.ClassType->ClassName();
  if (aParam.DataType == daEnum) return aParam.TypeName;
  return raDataTypeToString(aParam.DataType);
}

bool HasResultParam(const TraParamList& aParams) {
  for (int i = 0; i < aParams.Count(); ++i)
    if (aParams.ParamRec(i)->Name == "Result") return true;
  return false;
}

}  // namespace

TraEventHandler::TraEventHandler() : receiver_(std::make_unique<TraEventReceiver>(this)) {}

TraEventHandler::~TraEventHandler() {
  // Detached first, so that nothing sent during the teardown can reach a half-destroyed handler.
  // The base SetCodeModule is named outright because this class's own version calls GetComponent,
  // which could look the component up and subscribe again.
  receiver_->Detach();
  TraProgram::SetCodeModule(nullptr);
  LeaveComponent();
}

void TraEventHandler::Publish(TPublisher<TraEventHandler>& p) {
  p.Property("ComponentName", &TraEventHandler::ComponentName, &TraEventHandler::SetComponentName);
  p.Property("EventName", &TraEventHandler::EventName, &TraEventHandler::SetEventName);
  // Written always, -1 too.
  p.Property("EventID", &TraEventHandler::EventID, &TraEventHandler::SetEventID);
}

void TraEventHandler::LeaveComponent() {
  // Leaving as subscriber drops the link too.
  if (component_) component_->RemoveEventNotify(receiver_.get());
  component_ = nullptr;
}

TppCommunicator* TraEventHandler::GetComponent() {
  if (Loading()) return nullptr;
  if (!needsResolve_) return component_;
  // The old component is left before the search, so a name that is not found leaves the handler
  // unbound. needsResolve_ then stays true and later calls search again, for instance once
  // SetCodeModule has supplied a module.
  LeaveComponent();
  component_ = CodeModule() ? CodeModule()->FindUserName(componentName_) : nullptr;
  if (component_) {
    needsResolve_ = false;
    component_->AddEventNotify(receiver_.get());
    // An event the class does not describe leaves the handler deaf; binding drops it with a
    // message instead of failing the whole load.
    ApplyEventName();
  }
  return component_;
}

// Three outcomes: with no event name or no component the stored id is used as it is and the answer
// is true; a described event supplies its own id; an undescribed one, or one whose id is -1,
// empties the mask, keeps the old eventID_ and gives false.
bool TraEventHandler::ApplyEventName() {
  eventDescribed_ = false;
  if (!eventName_.empty() && component_) {
    TraPropRec rec;
    if (!TraClassManager::GetPropRec(component_->ClassType(), eventName_, rec) || rec.EventID == -1) {
      receiver_->EventNotifies() = TppEventIds();
      return false;
    }
    eventID_ = rec.EventID;
    eventDescribed_ = true;
  }
  TppEventIds mask;
  mask.Include(eventID_);
  receiver_->EventNotifies() = mask;
  return true;
}

void TraEventHandler::SetEventName(const String& aName) {
  if (!eventName_.empty()) receiver_->EventNotifies() = TppEventIds();
  eventName_ = aName;
  if (!ApplyEventName())
    throw EDozudoDeduzuvError("TraEventHandler.SetEventName: No RTTI for event " + aName + " exists.");
}

void TraEventHandler::SetComponentName(const String& aName) {
  componentName_ = aName;
  if (Loading()) return;
  // The program name must be set before the signature is built from it: component "Label1" and
  // event "OnGetText" give "Label1OnGetText".
  SetProgramName(componentName_ + eventName_);
  needsResolve_ = true;
  GetComponent();
  // Without a component there is no declaration line to put first: the source keeps its own
  // (a stored handler waiting for its component would lose a line at each attempt).
  if (const String signature = GetSignature(); !signature.empty()) SetSource(signature + GetTextAfterHeader());
  SendNotify(raopRename);
}

void TraEventHandler::UpdateName() { SetComponentName(componentName_); }

void TraEventHandler::SetCodeModule(TraCodeModule* aModule) {
  TraProgram::SetCodeModule(aModule);
  GetComponent();
}

void TraEventHandler::DeliverEvent(TraParamList* aParams) {
  eventParams_ = aParams;
  try {
    ExecuteEvent();
  } catch (...) {
    eventParams_ = nullptr;
    throw;
  }
  eventParams_ = nullptr;
}

void TraEventHandler::ExecuteEvent() {
  if (!Compiled() || !CodeModule()) return;
  CodeModule()->RunProgram(this);
  WriteBackVarParams();
}

void TraEventHandler::ClearValues() {
  // Clearing comes first, or it would wipe the values loaded below. Entries are paired by
  // position, not by name, and only as many as both sides have: an event with three entries and a
  // script declaring two loads the first two.
  TraProgram::ClearValues();
  if (!eventParams_) return;
  const int count = std::min(GetParamCount(), eventParams_->Count());
  for (int i = 0; i < count; ++i) raLoadParamEntry(*eventParams_->ParamRec(i), GetParam(i)->Value());
}

void TraEventHandler::WriteBackVarParams() {
  if (!eventParams_) return;
  const int count = std::min(GetParamCount(), eventParams_->Count());
  for (int i = 0; i < count; ++i)
    if (const TraParamRec& entry = *eventParams_->ParamRec(i); entry.IsVar) raStoreParamEntry(GetParam(i)->Value(), entry);
}

std::unique_ptr<TraParamList> TraEventHandler::DescribedParams(TppCommunicator* aComponent) const {
  TraPropRec rec;
  if (!aComponent || !TraClassManager::GetPropRec(aComponent->ClassType(), eventName_, rec)) return nullptr;
  return rec.Params ? std::move(rec.Params) : std::make_unique<TraParamList>();
}

String TraEventHandler::GetSignature() const {
  if (componentName_.empty() || eventName_.empty()) return signatureCache_;
  // Resolving the component only fills the cache behind the name.
  TppCommunicator* component = const_cast<TraEventHandler*>(this)->GetComponent();
  if (!component) return signatureCache_;
  const std::unique_ptr<TraParamList> params = DescribedParams(component);
  signatureCache_ = (params ? BuildSignature(*params) : "procedure " + ProgramName() + ";") + "\r\n";
  return signatureCache_;
}

// A parameter named Result turns the declaration into a function and is expected to be the last
// entry: the listing stops one short and the return type is read from the end. For Label1's
// OnGetText a var entry Text followed by Result gives "function Label1OnGetText(var Text: A):B;",
// with A and B from ParamTypeName.
String TraEventHandler::BuildSignature(const TraParamList& aParams) const {
  const bool isFunction = HasResultParam(aParams);
  const int listed = isFunction ? aParams.Count() - 1 : aParams.Count();
  String text = (isFunction ? "function " : "procedure ") + ProgramName();
  if (listed > 0) {
    text += "(";
    for (int i = 0; i < listed; ++i) {
      const TraParamRec& param = *aParams.ParamRec(i);
      if (i > 0) text += "; ";
      if (param.IsConst) text += "const ";
      else if (param.IsVar) text += "var ";
      text += param.Name + ": " + ParamTypeName(param);
    }
    text += ")";
  }
  if (isFunction) text += ":" + ParamTypeName(*aParams.ParamRec(aParams.Count() - 1));
  return text + ";";
}

void TraEventHandler::BuildDefaultSource() {
  String text = GetSignature() + "begin\r\n\r\n";
  bool assigned = false;
  if (const std::unique_ptr<TraParamList> params = DescribedParams(GetComponent())) {
    for (int i = 0; i < params->Count(); ++i) {
      const TraParamRec& param = *params->ParamRec(i);
      // Each remaining var parameter gets an open assignment, such as "Text := ", for the script's
      // writer to complete.
      if (param.Name == "Result" || !param.IsVar) continue;
      text += "  " + param.Name + " := \r\n";
      assigned = true;
    }
  }
  if (assigned) text += "\r\n";
  SetSource(text + "end;");
}
