// Starting the spreadsheet server: contexts and server names, failures before it exists, the computer
// name and the extended creation found by name.
#include "platform/automation/Activation.h"

#include <gtest/gtest.h>

#include "platform/automation/Application.h"

namespace {

// An initialised thread and a fixed host name for each test.
class Activation : public ::testing::Test {
 protected:
  // The fixed name keeps the choice between local and remote independent of the machine the tests
  // run on. The initialisation adds one to a count that TearDown takes down again, so a test must
  // leave that count as it found it.
  void SetUp() override {
    OleInitialize(nullptr);
    SetTestHostName("payroll-pc.example.org");
  }
  void TearDown() override {
    OleUninitialize();
    SetTestHostName("");
    SetTestWithholdCoCreateInstanceEx(false);
  }
};

}  // namespace

TEST_F(Activation, ContextsAndServerNames) {
  struct Case {
    const char* host;  // the machine's name through the hook
    // A sum of CLSCTX bits: 5 is in-process (1) plus local server (4), 21 adds remote server (16),
    // and 16 is remote alone.
    Cardinal context;
    const char* server;  // null: no server information
    HRESULT hr;
  };
  // A server name means this machine when it equals the first label of the host name, whatever its
  // case. The last two rows show that a label of 16 characters is compared whole, so its first 15
  // characters name another machine.
  const Case cases[] = {
      {"payroll-pc.example.org", 5, nullptr, S_OK},
      {"payroll-pc.example.org", 21, nullptr, S_OK},
      {"payroll-pc.example.org", 21, "", S_OK},
      {"payroll-pc.example.org", 21, "payroll-pc", S_OK},
      {"payroll-pc.example.org", 21, "PAYROLL-PC", S_OK},
      {"payroll-pc.example.org", 21, "ledger-server", RPC_S_SERVER_UNAVAILABLE_HR},
      {"payroll-pc.example.org", 16, nullptr, RPC_S_SERVER_UNAVAILABLE_HR},
      {"sixteen-chars-pc", 21, "sixteen-chars-pc", S_OK},
      {"sixteen-chars-pc", 21, "sixteen-chars-p", RPC_S_SERVER_UNAVAILABLE_HR},
  };
  for (const Case& c : cases) {
    SetTestHostName(c.host);
    COSERVERINFO info;
    if (c.server) info.pwszName = c.server;
    MULTI_QI qi[2];
    qi[0].pIID = &IID_IDispatch;
    qi[1].pIID = &Application::kIID;
    const HRESULT hr = CoCreateInstanceEx(Application::kCLSID, nullptr, c.context, c.server ? &info : nullptr, 2, qi);
    EXPECT_EQ(hr, c.hr) << c.context << " " << (c.server ? c.server : "-");
    // Both entries carry the overall result: on failure each pointer is null, on success each
    // holds a reference of its own to release.
    for (MULTI_QI& q : qi) {
      EXPECT_EQ(q.hr, c.hr);
      EXPECT_EQ(q.pItf != nullptr, c.hr == S_OK);
      if (q.pItf) q.pItf->Release();
    }
  }
}

TEST_F(Activation, FailuresBeforeCreation) {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(StringToGUID("{00000000-1111-2222-3333-444444444444}"), nullptr, 5, IID_IDispatch, &object),
            REGDB_E_CLASSNOTREG);
  // Starts as a real class, so the check below shows that a failed lookup clears it.
  CLSID clsid = Application::kCLSID;
  EXPECT_EQ(CLSIDFromProgID("Word.Basic", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, CLSID{});

  // Compared with the count before, so objects left alive elsewhere do not matter.
  const int alive = Application::AliveCount();
  ASSERT_EQ(CoCreateInstance(Application::kCLSID, nullptr, 5, IID_IDispatch, &object), S_OK);
  EXPECT_EQ(Application::AliveCount(), alive + 1);
  static_cast<IDispatch*>(object)->Release();
  EXPECT_EQ(Application::AliveCount(), alive);

  // Takes off the initialisation made in SetUp, so both ways of creating must now refuse.
  OleUninitialize();
  EXPECT_EQ(CoCreateInstance(Application::kCLSID, nullptr, 5, IID_IDispatch, &object), CO_E_NOTINITIALIZED);
  MULTI_QI qi;
  qi.pIID = &IID_IDispatch;
  EXPECT_EQ(CoCreateInstanceEx(Application::kCLSID, nullptr, 21, nullptr, 1, &qi), CO_E_NOTINITIALIZED);
  EXPECT_EQ(qi.hr, CO_E_NOTINITIALIZED);
  // Initialisation is counted.
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  // Two initialisations less this one leave one for TearDown.
  OleUninitialize();
}

TEST_F(Activation, ComputerNameInASixteenCharacterBuffer) {
  struct Case {
    const char* host;
    bool fits;
    const char* name;
    Cardinal size;
  };
  // The 16-byte buffer holds 15 characters and a terminator. On success the size is the length
  // without the terminator, 15; on failure it is the room needed with it, 16 + 1 = 17.
  const Case cases[] = {
      {"fifteen-chars-p.local", true, "FIFTEEN-CHARS-P", 15},
      {"sixteen-chars-pc", false, "", 17},
  };
  for (const Case& c : cases) {
    SetTestHostName(c.host);
    char buffer[16] = {};
    Cardinal size = sizeof buffer;
    EXPECT_EQ(GetComputerNameA(buffer, &size), c.fits) << c.host;
    EXPECT_EQ(String(buffer), c.name);
    EXPECT_EQ(size, c.size);
    if (!c.fits) {
      EXPECT_EQ(LastActivationError(), ERROR_BUFFER_OVERFLOW);
    }
  }
}

TEST_F(Activation, TheExtendedCreationIsFoundByNameUnlessWithheld) {
  EXPECT_EQ(GetOleProcAddress("CoCreateInstanceEx"), reinterpret_cast<void*>(&CoCreateInstanceEx));
  // The lookup takes the exact name only.
  EXPECT_EQ(GetOleProcAddress("CoCreateInstanceExA"), nullptr);
  SetTestWithholdCoCreateInstanceEx(true);
  EXPECT_EQ(GetOleProcAddress("CoCreateInstanceEx"), nullptr);
}
