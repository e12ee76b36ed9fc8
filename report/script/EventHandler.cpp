#include "report/script/EventHandler.h"

#include "report/foundation/Communicator.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/ClassManager.h"
#include "report/script/CodeModule.h"

// The handler's own link to its component: it hears the component go, and its event mask holds
// the handler's event id.
class TraEventReceiver : public TppCommunicator {
  KOVAR_CLASS(TraEventReceiver, TppCommunicator)
  using OwnerType = TComponent;

  explicit TraEventReceiver(TraEventHandler* aHandler = nullptr) : TppCommunicator(nullptr), handler_(aHandler) {}

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override {
    inherited::Notify(aCommunicator, aOperation);
    if (handler_ && aOperation == ppopRemove && aCommunicator == handler_->component_) handler_->ComponentGone();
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
  TraProgram::SetCodeModule(nullptr);
  if (component_) receiver_->RemoveNotify(component_);
  component_ = nullptr;
}

void TraEventHandler::Publish(TPublisher<TraEventHandler>& p) {
  p.Property("ComponentName", &TraEventHandler::ComponentName, &TraEventHandler::SetComponentName);
  p.Property("EventName", &TraEventHandler::EventName, &TraEventHandler::SetEventName);
  // Written always, -1 too.
  p.Property("EventID", &TraEventHandler::EventID, &TraEventHandler::SetEventID);
}

void TraEventHandler::ComponentGone() {
  component_ = nullptr;
  needsResolve_ = true;
}

TppCommunicator* TraEventHandler::GetComponent() {
  if (Loading()) return nullptr;
  if (!needsResolve_) return component_;
  if (component_) receiver_->RemoveNotify(component_);
  component_ = CodeModule() ? CodeModule()->FindUserName(componentName_) : nullptr;
  if (component_) {
    needsResolve_ = false;
    receiver_->AddNotify(component_);
    SetEventName(eventName_);
  }
  return component_;
}

void TraEventHandler::SetEventName(const String& aName) {
  if (!eventName_.empty()) receiver_->EventNotifies() = TppEventIds();
  eventName_ = aName;
  if (!aName.empty() && component_) {
    TraPropRec rec;
    if (!TraClassManager::GetPropRec(component_->ClassType(), aName, rec) || rec.EventID == -1)
      throw EDozudoDeduzuvError("TraEventHandler.SetEventName: No RTTI for event " + aName + " exists.");
    eventID_ = rec.EventID;
  }
  TppEventIds mask;
  mask.Include(eventID_);
  receiver_->EventNotifies() = mask;
}

void TraEventHandler::SetComponentName(const String& aName) {
  componentName_ = aName;
  if (Loading()) return;
  SetProgramName(componentName_ + eventName_);
  needsResolve_ = true;
  GetComponent();
  SetSource(GetSignature() + GetTextAfterHeader());
  SendNotify(raopRename);
}

void TraEventHandler::UpdateName() { SetComponentName(componentName_); }

void TraEventHandler::SetCodeModule(TraCodeModule* aModule) {
  TraProgram::SetCodeModule(aModule);
  GetComponent();
}

std::unique_ptr<TraParamList> TraEventHandler::EventParams(TppCommunicator* aComponent) const {
  TraPropRec rec;
  if (!aComponent || !TraClassManager::GetPropRec(aComponent->ClassType(), eventName_, rec)) return nullptr;
  return rec.Params ? std::move(rec.Params) : std::make_unique<TraParamList>();
}

String TraEventHandler::GetSignature() const {
  if (componentName_.empty() || eventName_.empty()) return signatureCache_;
  // Resolving the component only fills the cache behind the name.
  TppCommunicator* component = const_cast<TraEventHandler*>(this)->GetComponent();
  if (!component) return signatureCache_;
  const std::unique_ptr<TraParamList> params = EventParams(component);
  signatureCache_ = (params ? BuildSignature(*params) : "procedure " + ProgramName() + ";") + "\r\n";
  return signatureCache_;
}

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
  if (const std::unique_ptr<TraParamList> params = EventParams(GetComponent())) {
    for (int i = 0; i < params->Count(); ++i) {
      const TraParamRec& param = *params->ParamRec(i);
      if (param.Name == "Result" || !param.IsVar) continue;
      text += "  " + param.Name + " := \r\n";
      assigned = true;
    }
  }
  if (assigned) text += "\r\n";
  SetSource(text + "end;");
}
