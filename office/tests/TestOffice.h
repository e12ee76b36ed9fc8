// A small server component for the tests of the component base: its connection is modelled
// on the spreadsheet component's (create, sheets per new workbook, alerts off, application
// events, events on), its settings push sends Visible, and it records what reaches it.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "office/OfficeComponent.h"
#include "office/OfficeLibrary.h"
#include "platform/automation/Application.h"
#include "platform/automation/Workbook.h"
#include "platform/automation/ServerTrace.h"
#include "platform/components/ClassRegistry.h"
#include "platform/gui/Form.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

class TTestOffice : public TOpOfficeComponent {
  KOVAR_CLASS(TTestOffice, TOpOfficeComponent)
  explicit TTestOffice(TComponent* AOwner) : TOpOfficeComponent(AOwner) {}

  ComPtr<Application> App() const { return app_; }
  // The log of the connection's steps, each with the state flags it saw ("C" connecting,
  // "D" disconnecting, "E" handling an event).
  std::vector<String> steps;
  // What HandleServerEvent received: "<id>: <argument>, ..." (arguments as the trace shows them).
  std::vector<String> events;
  std::function<void(TOpEventParams&)> onEvent;
  // The event interface DoConnect advises on (one the server lacks makes it refuse the sink).
  IID eventsIID = Application::kEventsIID;
  bool visible = false;
  int ownerComponentsAtConnect = -1;

  void DoConnect() override {
    Step("DoConnect");
    if (Owner()) ownerComponentsAtConnect = Owner()->ComponentCount();
    app_.Reset();
    ComPtr<IDispatch> instance;
    const HRESULT hr = CreateServerInstance(Application::kCLSID, Application::kIID, instance);
    if (Failed(hr)) throw EOleSysError(hr);
    app_ = ServerCast<Application>(instance.Get());
    OleCheck(app_->put_SheetsInNewWorkbook(1));
    OleCheck(app_->put_DisplayAlerts(kWordFalse));
    ConnectEvents(app_.Get(), eventsIID);
    OleCheck(app_->put_EnableEvents(kWordTrue));
  }
  void DoDisconnect() override {
    Step("DoDisconnect");
    FreeEventAdapter();
    const ComPtr<Application> app = std::move(app_);
    OleCheck(app->Quit());
  }
  void SyncServerProperties() override {
    Step("SyncServerProperties");
    OleCheck(app_->put_Visible(visible ? kWordTrue : kWordFalse));
  }
  void DoOpConnect() override {
    Step("DoOpConnect");
    TOpOfficeComponent::DoOpConnect();
  }
  void DoOpDisconnect() override {
    Step("DoOpDisconnect");
    TOpOfficeComponent::DoOpDisconnect();
  }
  bool GetConnected() const override { return static_cast<bool>(app_); }
  String GetOfficeVersionText() override {
    String version;
    OleCheck(app_->get_Version(&version));
    return version;
  }
  void GetItemInterface(TOpNestedCollectionItem*, ComPtr<IDispatch>& Intf) override { Intf.Reset(); }
  void GetServerInfo(TStrings* Lines) override {
    if (Lines) Lines->Clear();
  }
  void HandleServerEvent(const IID& EventIID, DISPID DispId, TOpEventParams& Params) override {
    TEventScope scope(*this);
    String line = IntToStr(DispId) + (EventIID == Application::kEventsIID ? String() : String(" other")) + ":";
    for (size_t i = 0; i < Params.size(); ++i) line += (i ? ", " : " ") + TraceArg(Params[i]);
    events.push_back(line);
    if (onEvent) onEvent(Params);
  }

  static void Publish(TPublisher<TTestOffice>& p) {
    p.Property("Connected", &TTestOffice::Connected, &TTestOffice::SetConnected).Default(false);
    p.Property("MachineName", &TTestOffice::MachineName, &TTestOffice::SetMachineName);
    p.Property("PropDirection", &TTestOffice::PropDirection, &TTestOffice::SetPropDirection).Default(pdToServer);
    p.Property("OnOpConnect", &TTestOffice::OnOpConnect);
    p.Property("OnOpDisconnect", &TTestOffice::OnOpDisconnect);
    p.Property("OnGetInstance", &TTestOffice::OnGetInstance);
  }

 private:
  void Step(const char* name) {
    String flags = String(Connecting() ? "C" : "") + (Disconnecting() ? "D" : "") + (HandlingEvent() ? "E" : "");
    steps.push_back(String(name) + (flags.empty() ? String() : " " + flags));
  }
  ComPtr<Application> app_;
};

// A root the component streams are read into and written from, as a data module is.
class TTestRoot : public TComponent {
  KOVAR_CLASS(TTestRoot, TComponent)
  explicit TTestRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    if (Root != this) return;
    for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
};

inline void RegisterOfficeTestClasses() {
  RegisterClasses({TTestOffice::StaticClass(), TTestRoot::StaticClass(), TOpBaseComponent::StaticClass()});
}

// Every test starts with the library started, no failures armed, the system's host name and
// the extended creation available, and ends with no live server left.
class OfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOfficeTestClasses();
    OfficeLibraryStartup();
    ClearErrorInfo();
    alive_ = Application::AliveCount();
  }
  void TearDown() override {
    ServerTestClearFailures();
    SetTestHostName("");
    SetTestWithholdCoCreateInstanceEx(false);
    EXPECT_EQ(Application::AliveCount(), alive_) << "a server was left alive";
  }
  int alive_ = 0;
};

// A form's design surface that counts how often it was told of a change.
struct TDesignerCount : IDesignerHook {
  int modified = 0;
  void Modified() override { ++modified; }
};

// The trace lines that start with `prefix`.
inline std::vector<String> LinesStarting(const std::vector<String>& lines, const String& prefix) {
  std::vector<String> out;
  for (const String& l : lines) {
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  }
  return out;
}
