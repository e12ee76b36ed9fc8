/*
 * Creates server objects in this process from a table that maps class ids to factories, and
 * answers the questions about host and locale that go with it. Both creation calls go through one
 * helper that checks the thread's initialisation, the context and the table; they then query the
 * new object for the requested interfaces and trace the result, failures included. A thread must
 * call OleInitialize before it creates anything. The initialisation count and last error belong to
 * each thread, while the table and the two test settings are shared by the process without a lock.
 */
#include "platform/automation/Activation.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/automation/Application.h"
#include "platform/automation/ServerTrace.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

thread_local int tInitCount = 0;
// Set only when the name doesn't fit its buffer. Later successes don't clear it, so it tells
// something only right after such a failure.
thread_local Cardinal tLastError = 0;
String gTestHostName;
bool gWithholdEx = false;

struct ClassEntry {
  CLSID clsid;
  ServerClassFactory factory;
};

std::vector<ClassEntry>& Classes() {
  // Built on first use, so a class can be registered from another file's static initialiser
  // whatever the order. The factory's Detach gives its one reference to the caller.
  static std::vector<ClassEntry> classes{
      {Application::kCLSID, [] { return static_cast<IUnknown*>(Application::Create().Detach()); }},
  };
  return classes;
}

// The test name is cut and capitalised like the real one: "box.lan" gives "BOX". If the system
// call fails, the result is empty.
String HostName() {
  String name = gTestHostName;
  if (name.empty()) {
    // The zeroed buffer and the length one short of it keep the text terminated even when a long
    // name is cut.
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) == 0) name = buffer;
  }
  const size_t dot = name.find('.');
  return UpperCase(dot == String::npos ? name : name.substr(0, dot));
}

bool IsThisComputer(const String& server) { return server.empty() || SameText(server, HostName()); }

// "CoCreateInstance {…} context 5 -> 0x00000000"; the extended call adds its server name.
HRESULT TraceCreation(const char* function, const CLSID& clsid, Cardinal context, const String* server, HRESULT hr) {
  // The result is returned unchanged whether or not tracing is on, so callers can wrap their
  // return values in this call.
  if (ServerTracing()) {
    String line = String(function) + " " + GUIDToString(clsid) + " context " + IntToStr(static_cast<Int64>(context));
    if (server) line += " server '" + *server + "'";
    ServerTrace(line + " -> 0x" + IntToHex(static_cast<Integer>(hr), 8));
  }
  return hr;
}

HRESULT Create(const CLSID& clsid, IUnknown* outer, Cardinal context, ComPtr<IUnknown>& object) {
  // The checks run in a fixed order, so an uninitialised thread gets this error whatever else is
  // wrong.
  if (tInitCount == 0) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  // One local flag is enough: 5 (1 and 4) or 20 (4 and 16) creates here. With 16 alone the server
  // counts as unavailable, and 2 alone is an invalid argument.
  if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) {
    return context & CLSCTX_REMOTE_SERVER ? RPC_S_SERVER_UNAVAILABLE_HR : E_INVALIDARG;
  }
  for (const ClassEntry& entry : Classes()) {
    if (entry.clsid == clsid) {
      // Attach takes over the factory's reference without adding another, which would leak the
      // object.
      object = ComPtr<IUnknown>::Attach(entry.factory());
      return S_OK;
    }
  }
  return REGDB_E_CLASSNOTREG;
}

}  // namespace

HRESULT OleInitialize(void*) {
  ++tInitCount;
  // S_FALSE is still a success and has been counted, so it needs its own OleUninitialize.
  return tInitCount == 1 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  if (tInitCount > 0) --tInitCount;
}

void RegisterServerClass(const CLSID& clsid, ServerClassFactory factory) {
  for (ClassEntry& entry : Classes()) {
    // Registering a known class id replaces its factory, so the table holds one entry per id.
    if (entry.clsid == clsid) {
      entry.factory = factory;
      return;
    }
  }
  Classes().push_back({clsid, factory});
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, Cardinal context, const IID& iid, void** object) {
  if (!object) return TraceCreation("CoCreateInstance", clsid, context, nullptr, E_POINTER);
  *object = nullptr;
  ComPtr<IUnknown> created;
  const HRESULT hr = Create(clsid, outer, context, created);
  if (Failed(hr)) return TraceCreation("CoCreateInstance", clsid, context, nullptr, hr);
  // The caller's reference comes from QueryInterface. The local one is released on return, so a
  // refused interface leaves no object behind.
  return TraceCreation("CoCreateInstance", clsid, context, nullptr, created->QueryInterface(iid, object));
}

HRESULT CoCreateInstanceEx(const CLSID& clsid, IUnknown* outer, Cardinal context, COSERVERINFO* server,
                           Cardinal count, MULTI_QI* results) {
  const String serverName = server ? server->pwszName : String();
  const auto traced = [&](HRESULT hr) {
    return TraceCreation("CoCreateInstanceEx", clsid, context, server ? &serverName : nullptr, hr);
  };
  if (count == 0 || !results) return traced(E_INVALIDARG);
  for (Cardinal i = 0; i < count; ++i) {
    results[i].pItf = nullptr;
    results[i].hr = E_NOINTERFACE;
  }
  HRESULT hr;
  ComPtr<IUnknown> created;
  // A foreign server name bypasses Create, so the initialisation check is repeated here.
  if (server && !IsThisComputer(server->pwszName)) hr = tInitCount == 0 ? CO_E_NOTINITIALIZED : RPC_S_SERVER_UNAVAILABLE_HR;
  else hr = Create(clsid, outer, context, created);
  if (Failed(hr)) {
    for (Cardinal i = 0; i < count; ++i) results[i].hr = hr;
    return traced(hr);
  }
  Cardinal found = 0;
  for (Cardinal i = 0; i < count; ++i) {
    void* out = nullptr;
    results[i].hr = results[i].pIID ? created->QueryInterface(*results[i].pIID, &out) : E_POINTER;
    results[i].pItf = static_cast<IUnknown*>(static_cast<IDispatch*>(out));
    if (Succeeded(results[i].hr)) ++found;
  }
  // With two queries and one found, the result is a success code, so callers must check each
  // entry's hr.
  return traced(found == count ? S_OK : found == 0 ? E_NOINTERFACE : MakeHResult(0x00080012));  // CO_S_NOTALLINTERFACES
}

HRESULT CLSIDFromProgID(const String&, CLSID* clsid) {
  if (clsid) *clsid = CLSID{};
  return CO_E_CLASSSTRING;
}

bool GetComputerNameA(char* buffer, Cardinal* size) {
  if (!buffer || !size) return false;
  const String name = HostName();
  // The extra one is for the terminating zero: "BOX" needs 4, so a size of 3 fails and becomes 4,
  // while a success reports 3.
  if (name.size() + 1 > *size) {
    *size = static_cast<Cardinal>(name.size() + 1);
    tLastError = ERROR_BUFFER_OVERFLOW;
    return false;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<Cardinal>(name.size());
  return true;
}

Cardinal LastActivationError() { return tLastError; }
void SetTestHostName(const String& name) { gTestHostName = name; }

// English (United States): the server follows the runtime's format settings, not this.
LCID GetUserDefaultLCID() { return 0x0409; }

void* GetOleProcAddress(const String& name) {
  if (name != "CoCreateInstanceEx" || gWithholdEx) return nullptr;
  // The inner cast lets the compiler check the function against the published pointer type before
  // void* hides it.
  return reinterpret_cast<void*>(static_cast<CoCreateInstanceExProc>(&CoCreateInstanceEx));
}

void SetTestWithholdCoCreateInstanceEx(bool withhold) { gWithholdEx = withhold; }
