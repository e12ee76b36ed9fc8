// The spreadsheet component's connection: connect and disconnect steps in order, the server
// quit when a connected component goes, failed connects and streamed connections.
#include <gtest/gtest.h>

#include "office/tests/TestOffice.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Form.h"

namespace {

// Handlers for the component's events; each logs what it saw.
class THandlers : public TObject {
  KOVAR_CLASS(THandlers, TObject)
  std::vector<String> log;
  TTestOffice* office = nullptr;
  // What GetInstance hands out; left null, it makes the component go on to create the server
  // itself.
  ComPtr<IDispatch> supply;

  void Connected(TObject* Sender) { log.push_back("OnOpConnect " + Flags(Sender)); }
  void Disconnected(TObject* Sender) {
    // The server is still there: its version can be read.
    log.push_back("OnOpDisconnect " + Flags(Sender) + " " + static_cast<TTestOffice*>(Sender)->GetOfficeVersionText());
  }
  void GetInstance(TObject*, ComPtr<IDispatch>& Instance, const GUID& ClassId, const GUID& InterfaceId) {
    log.push_back("OnGetInstance " + GUIDToString(ClassId) + " " + GUIDToString(InterfaceId));
    Instance = supply;
  }

 private:
  // One character for each flag, a dash when it is off: "C-" means the handler ran inside a
  // connect, "-D" inside a disconnect.
  static String Flags(TObject* sender) {
    auto* o = static_cast<TTestOffice*>(sender);
    return String(o->Connecting() ? "C" : "-") + (o->Disconnecting() ? "D" : "-");
  }
};

class TRaiser : public TObject {
  KOVAR_CLASS(TRaiser, TObject)
  void Raise(TObject*) { throw EOpOfficeError("handler failed"); }
};

const String kAppClass = "{00024500-0000-0000-C000-000000000046}";
const String kAppIID = "{000208D5-0000-0000-C000-000000000046}";

class Connection : public OfficeTest {
 protected:
  // Held by pointer so that a test can free the component early and watch what its destruction
  // does to the server.
  std::unique_ptr<TTestOffice> office = std::make_unique<TTestOffice>(nullptr);
  THandlers handlers;
  void Hook() {
    office->OnOpConnect = TNotifyEvent(&handlers, &THandlers::Connected);
    office->OnOpDisconnect = TNotifyEvent(&handlers, &THandlers::Disconnected);
  }
  // Frees the component while the handlers still exist. They are declared after it and so
  // destroyed before it; a component still connected at that point would fire OnOpDisconnect into
  // a dead object.
  void TearDown() override {
    office.reset();
    OfficeTest::TearDown();
  }
};

}  // namespace

TEST_F(Connection, ConnectAndDisconnectRunTheirStepsInOrderWithTheirFlags) {
  Hook();
  ServerTraceScope trace;
  office->SetConnected(true);
  EXPECT_TRUE(office->Connected());
  // The C on each step shows that the connecting flag stays set until DoOpConnect, the last of
  // them, has run.
  EXPECT_EQ(office->steps, (std::vector<String>{"DoConnect C", "SyncServerProperties C", "DoOpConnect C"}));
  EXPECT_EQ(handlers.log, (std::vector<String>{"OnOpConnect C-"}));
  EXPECT_FALSE(office->Connecting());
  // The sink is advised before EnableEvents is switched on, and Visible comes last. Smallint -1 is
  // automation's True and 0 its False.
  EXPECT_EQ(trace.Lines(), (std::vector<String>{
                               "CoCreateInstance " + kAppClass + " context 5 -> 0x00000000",
                               "Application.SheetsInNewWorkbook 993 put (Integer 1) -> 0x00000000",
                               "Application.DisplayAlerts 343 put (Smallint 0) -> 0x00000000",
                               "Advise AppEvents 1 -> 0x00000000",
                               "Application.EnableEvents 1212 put (Smallint -1) -> 0x00000000",
                               "Application.Visible 558 put (Smallint 0) -> 0x00000000",
                           }));

  // The current value again: no call, no event.
  trace.Clear();
  office->SetConnected(true);
  EXPECT_TRUE(trace.Lines().empty());
  // The first ask reads the version from the server, a call of its own. It therefore comes after
  // the check for an empty trace, and the trace is cleared again before the disconnect.
  EXPECT_EQ(office->GetOfficeVersion(), 4);

  office->steps.clear();
  trace.Clear();
  office->SetConnected(false);
  EXPECT_FALSE(office->Connected());
  // DoOpDisconnect comes before DoDisconnect, so the program's handler still has a live server to
  // talk to.
  EXPECT_EQ(office->steps, (std::vector<String>{"DoOpDisconnect D", "DoDisconnect D"}));
  EXPECT_EQ(handlers.log.back(), "OnOpDisconnect -D 10.0");
  EXPECT_FALSE(office->Disconnecting());
  EXPECT_EQ(office->GetOfficeVersion(), 0);
  // The Version line comes from the Disconnected handler, which asks for the text; only the number
  // made from it is cached. The sink is withdrawn before Quit is sent.
  EXPECT_EQ(trace.Lines(), (std::vector<String>{
                               "Application.Version 392 get () -> 0x00000000",
                               "Unadvise AppEvents 1 -> 0x00000000",
                               "Application.Quit 302 method () -> 0x00000000",
                           }));
  trace.Clear();
  office->SetConnected(false);
  EXPECT_TRUE(trace.Lines().empty());
  // One entry from the connect and one from the disconnect: the two repeated calls fired nothing.
  EXPECT_EQ(handlers.log.size(), 2u);
}

TEST_F(Connection, FreeingAConnectedComponentQuitsItsServer) {
  const int before = Application::AliveCount();
  office->SetConnected(true);
  EXPECT_EQ(Application::AliveCount(), before + 1);
  ServerTraceScope trace;
  // No disconnect is asked for here. BeforeDestruction runs it while the subclass's DoDisconnect
  // can still be called; from the base destructor that operation would already be gone.
  office.reset();
  EXPECT_EQ(Application::AliveCount(), before);
  EXPECT_EQ(LinesStarting(trace.Lines(), "Application.Quit").size(), 1u);
}

TEST_F(Connection, OfficeVersionIsReadOncePerConnection) {
  EXPECT_EQ(office->GetOfficeVersion(), 0);
  ServerTraceScope trace;
  for (int round = 0; round < 2; ++round) {
    office->SetConnected(true);
    EXPECT_EQ(office->GetOfficeVersion(), 4);
    EXPECT_EQ(office->GetOfficeVersion(), 4);
    office->SetConnected(false);
    EXPECT_EQ(office->GetOfficeVersion(), 0);
  }
  // Two rounds with two asks each give two reads, not four. The second ask of a round is answered
  // from the cache, the disconnect empties it so that the next server is asked afresh, and the
  // asks made while disconnected give 0 without a call.
  EXPECT_EQ(LinesStarting(trace.Lines(), "Application.Version").size(), 2u);
}

TEST_F(Connection, AFailedConnectLeavesNothingConnected) {
  struct Case {
    const char* what;
    const char* member;  // the failing call, or null for a refused sink
  };
  // The failures strike at different depths: SheetsInNewWorkbook is the first call after the
  // creation, Visible the last of the connect, and the sink is advised between them.
  const Case cases[] = {
      {"a step of DoConnect", "Application.SheetsInNewWorkbook"},
      {"the settings push", "Application.Visible"},
      {"the event sink", nullptr},
  };
  Hook();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Application::AliveCount();
    // An interface id that the server does not offer gets the sink refused. The other cases need
    // the real id, so that the connect gets as far as the call that is meant to fail.
    office->eventsIID = c.member ? Application::kEventsIID : StringToGUID("{12345678-0000-0000-C000-000000000046}");
    if (c.member) ServerTestFailNextCall(c.member, DISP_E_EXCEPTION, "refused here");
    ServerTraceScope trace;
    try {
      office->SetConnected(true);
      ADD_FAILURE() << "no exception";
    } catch (const EOleException& e) {
      // The exception's type has to fit the case: a failing call arrives as EOleException with the
      // server's own text, a refused sink as EEventSinkException.
      EXPECT_TRUE(c.member);
      EXPECT_EQ(e.Message(), "refused here");
    } catch (const EEventSinkException& e) {
      EXPECT_FALSE(c.member);
      EXPECT_EQ(e.Message(), "Cannot Register Events");
    }
    EXPECT_FALSE(office->Connected());
    EXPECT_FALSE(office->Connecting());
    EXPECT_EQ(office->EventAdapter(), nullptr);
    EXPECT_EQ(Application::AliveCount(), before);
    // The half-made server is told to quit exactly once. Without that, each failed connect would
    // leave an application running that nobody holds.
    EXPECT_EQ(LinesStarting(trace.Lines(), "Application.Quit").size(), 1u);
    // Neither event fires: OnOpConnect would come only after the steps that failed, and the
    // clean-up does not announce a disconnect for a connection the program never heard of.
    EXPECT_TRUE(handlers.log.empty());
    EXPECT_EQ(office->GetOfficeVersion(), 0);
  }
  // A failure of the creation itself leaves no application to tell.
  office->eventsIID = Application::kEventsIID;
  // Another machine's server cannot be reached here, so the creation fails before there is any
  // object to quit.
  office->SetMachineName(u"ledger-server");
  EXPECT_THROW(office->SetConnected(true), EOleSysError);
  EXPECT_FALSE(office->Connected());
}

TEST_F(Connection, AnOnOpConnectThatRaisesLeavesTheConnectionStanding) {
  // Only OnOpConnect is bound to this local object. It is gone by the time TearDown disconnects
  // the component, so OnOpDisconnect must not point at it.
  TRaiser raiser;
  office->OnOpConnect = TNotifyEvent(&raiser, &TRaiser::Raise);
  EXPECT_THROW(office->SetConnected(true), EOpOfficeError);
  // OnOpConnect runs when the server is already made and set up, so an exception from the handler
  // reaches the caller without undoing the connection, unlike a failure in an earlier step. The
  // connecting flag is cleared all the same.
  EXPECT_TRUE(office->Connected());
  EXPECT_FALSE(office->Connecting());
}

TEST_F(Connection, AStreamedConnectionIsMadeInLoadedAfterEveryComponentExists) {
  // Connected is read for Office1 before Later has been created, so connecting at once would run
  // with a half-built module.
  const String text =
      "object Root: TTestRoot\r\n"
      "  object Office1: TTestOffice\r\n"
      "    Connected = True\r\n"
      "  end\r\n"
      "  object Later: TOpBaseComponent\r\n"
      "    Version = '9.99'\r\n"
      "  end\r\n"
      "end\r\n";
  std::unique_ptr<TComponent> root(ComponentFromText(text));
  auto* read = dynamic_cast<TTestOffice*>(root->FindComponent("Office1"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Connected());
  EXPECT_EQ(read->steps.front(), "DoConnect C");
  // A count of 2 covers Office1 and Later: the connect waited until both existed. Connecting while
  // the property was read would have given 1.
  EXPECT_EQ(read->ownerComponentsAtConnect, 2);
  // A stored version is read without error and changes nothing.
  EXPECT_EQ(GetStrProp(root->FindComponent("Later"), "Version"), "1.63");
  // Written back: the stored version gives way to the library's.
  EXPECT_EQ(ComponentToText(root.get()),
            "object Root: TTestRoot\r\n"
            "  object Office1: TTestOffice\r\n"
            "    Version = '1.63'\r\n"
            "    Connected = True\r\n"
            "  end\r\n"
            "  object Later: TOpBaseComponent\r\n"
            "    Version = '1.63'\r\n"
            "  end\r\n"
            "end\r\n");
}

TEST_F(Connection, TheFormDesignerIsToldOnlyWhenThereIsOne) {
  TDesignerCount designer;
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  // The form owns this component and frees it, so the pointer is not deleted here.
  auto* onForm = new TTestOffice(form.get());
  onForm->NotifyFormDesigner();  // a form without a design surface
  form->SetDesigner(&designer);
  onForm->NotifyFormDesigner();
  // Two calls but one count, as the first came before the form had a designer.
  EXPECT_EQ(designer.modified, 1);
  TTestRoot root(nullptr);
  auto* elsewhere = new TTestOffice(&root);
  elsewhere->NotifyFormDesigner();
  office->NotifyFormDesigner();
  // An owner that is no form, and no owner at all, both leave the count at 1.
  EXPECT_EQ(designer.modified, 1);
  form->SetDesigner(nullptr);
}

TEST_F(Connection, MachineNameChangesOnlyWhileDisconnected) {
  // The host's name carries a domain and the machine name set below is in capitals. They still
  // count as the same machine, so the connect creates the server here.
  SetTestHostName("payroll-pc.example.org");
  office->SetMachineName(u"PAYROLL-PC");
  office->SetConnected(true);
  // The comparison that ignores case must come before the check for a connection, or this call
  // would raise. The name counts as unchanged, so the old spelling in capitals stays.
  EXPECT_NO_THROW(office->SetMachineName(u"payroll-pc"));
  EXPECT_EQ(office->MachineName(), u"PAYROLL-PC");
  try {
    office->SetMachineName(u"ledger-server");
    ADD_FAILURE() << "no exception";
  } catch (const EOpOfficeError& e) {
    EXPECT_EQ(e.Message(), "This property cannot be set while the server is connected.");
  }
  office->SetConnected(false);
  office->SetMachineName(u"ledger-server");
  EXPECT_EQ(office->MachineName(), u"ledger-server");
}

TEST_F(Connection, CreateServerInstanceChoosesHowToCreate) {
  struct Case {
    const char* what;
    bool supplied;        // OnGetInstance hands an object
    const char* host;     // this machine's name (through the test hook)
    const char16_t* machine;
    bool withhold;        // the extended creation is not available
    HRESULT hr;
    const char* traceLine;  // the creation's trace line after the class id, or null for none
  };
  // The contexts are sums of COM's class context bits: 5 is in-process (1) plus local server (4),
  // 16 is remote server, and 21 is all three together.
  const Case cases[] = {
      {"supplied", true, "payroll-pc", u"", false, S_OK, nullptr},
      {"supplied with a machine", true, "payroll-pc", u"ledger-server", true, S_OK, nullptr},
      {"empty", false, "payroll-pc", u"", false, S_OK, "context 5 -> 0x00000000"},
      {"own name in lower case", false, "PAYROLL-PC.example.org", u"payroll-pc", false, S_OK,
       "context 21 server 'payroll-pc' -> 0x00000000"},
      {"another machine", false, "payroll-pc", u"ledger-server", false, RPC_S_SERVER_UNAVAILABLE_HR,
       "context 16 server 'ledger-server' -> 0x800706BA"},
      {"withheld", false, "payroll-pc", u"payroll-pc", true, E_FAIL, nullptr},
      {"long host, its name", false, "sixteen-chars-pc", u"sixteen-chars-pc", false, S_OK,
       "context 21 server 'sixteen-chars-pc' -> 0x00000000"},
      {"long host, another name", false, "sixteen-chars-pc", u"ledger-server", false, RPC_S_SERVER_UNAVAILABLE_HR,
       "context 21 server 'ledger-server' -> 0x800706BA"},
  };
  THandlers own;
  own.supply = Application::Create();
  office->OnGetInstance = TOpGetInstanceEvent(&own, &THandlers::GetInstance);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    own.log.clear();
    // A null supply leaves the instance empty after OnGetInstance, which sends the component on to
    // its own creation.
    own.supply = c.supplied ? ComPtr<IDispatch>(Application::Create()) : ComPtr<IDispatch>();
    SetTestHostName(c.host);
    SetTestWithholdCoCreateInstanceEx(c.withhold);
    OfficeLibraryShutdown();  // the look-up happens at start-up
    // Start-up returns at once when it has already run, so only the shutdown before it makes this
    // row's withheld or restored creation function count.
    OfficeLibraryStartup();
    // Allowed in each round because the component is never connected here; CreateServerInstance is
    // called directly.
    office->SetMachineName(c.machine);
    const int created = Application::CreatedCount();
    ServerTraceScope trace;
    ComPtr<IDispatch> instance;
    // Withholding matters only when the component has to create the server itself. The row
    // "supplied with a machine" is withheld too and still succeeds, because OnGetInstance is asked
    // first.
    if (c.withhold && !c.supplied) {
      try {
        office->CreateServerInstance(Application::kCLSID, Application::kIID, instance);
        ADD_FAILURE() << "no exception";
      } catch (const EOpOfficeError& e) {
        EXPECT_EQ(e.Message(), "You must install DCOM in order to run objects remotely.");
      }
      EXPECT_TRUE(trace.Lines().empty());
      continue;
    }
    EXPECT_EQ(office->CreateServerInstance(Application::kCLSID, Application::kIID, instance), c.hr);
    // The handler is asked exactly once, with the class before the interface, also in the rows
    // where it supplies nothing.
    EXPECT_EQ(own.log, (std::vector<String>{"OnGetInstance " + kAppClass + " " + kAppIID}));
    EXPECT_EQ(static_cast<bool>(instance), c.hr == S_OK);
    if (c.supplied) {
      EXPECT_EQ(instance, own.supply);
      EXPECT_EQ(Application::CreatedCount(), created);
      EXPECT_TRUE(trace.Lines().empty());
    } else {
      // A creation that fails must not leave an application behind, so the count rises only with
      // S_OK.
      EXPECT_EQ(Application::CreatedCount(), created + (c.hr == S_OK ? 1 : 0));
      const String function = c.machine[0] ? "CoCreateInstanceEx " : "CoCreateInstance ";
      EXPECT_EQ(trace.Lines(), (std::vector<String>{function + kAppClass + " " + c.traceLine}));
    }
    // No connection was made, so no disconnect will quit these applications; the test has to do
    // it.
    if (instance) ServerCast<Application>(instance.Get())->Quit();
    if (own.supply) ServerCast<Application>(own.supply.Get())->Quit();
  }
  // The handler object ends with this test while the component lives on until TearDown, so the
  // binding is cleared first.
  office->OnGetInstance = nullptr;
}

TEST_F(Connection, ChecksVersionFiltersAndTheFormDesigner) {
  struct VersionCase {
    const char* text;
    Integer value;
  };
  // The part before the dot decides: "9" and "9.0" both give 3, and "10.0" gives 4. Empty text
  // gives 0, and the other texts here give 1, the later "11.0" included.
  for (const VersionCase& c : std::initializer_list<VersionCase>{
           {"9.0", 3}, {"10.0", 4}, {"9", 3}, {"8.0", 1}, {".5", 1}, {"", 0}, {"ab", 1}, {"11.0", 1}}) {
    EXPECT_EQ(office->VersionFromString(c.text), c.value) << c.text;
  }
  EXPECT_EQ(office->Version(), "1.63");
  // Filled beforehand, so that the empty extension is seen to be assigned and not merely left
  // alone.
  String filter = "x", ext = "y";
  office->GetFileFilters(filter, ext);
  EXPECT_EQ(filter, "All Files|*.*");
  EXPECT_EQ(ext, "");

  // CheckConnected over each pair of flags, disconnected then connected.
  const String property = "You must be connected in order to access this property.";
  const String method = "You must be connected in order to call this method.";
  // Without the first flag a missing connection is only reported as false. The second flag matters
  // only when raising, where it picks the message.
  EXPECT_FALSE(office->CheckConnected(false, false));
  EXPECT_FALSE(office->CheckConnected(false, true));
  for (bool isProperty : {true, false}) {
    try {
      office->CheckConnected(true, isProperty);
      ADD_FAILURE() << "no exception";
    } catch (const EOpOfficeError& e) {
      EXPECT_EQ(e.Message(), isProperty ? property : method);
    }
  }
  office->SetConnected(true);
  for (bool raise : {false, true}) {
    for (bool isProperty : {false, true}) EXPECT_TRUE(office->CheckConnected(raise, isProperty));
  }
  office->SetConnected(false);
}
