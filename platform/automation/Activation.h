// Object activation as the platform offers it: per-thread initialisation, creation of
// registered classes by class id (the spreadsheet server's application is registered), the
// extended creation with a server name and several interface queries, the computer name and
// the user's locale. Nothing on another machine is reachable.
#pragma once

#include "platform/automation/Dispatch.h"

enum : Cardinal {
  CLSCTX_INPROC_SERVER = 1,
  CLSCTX_INPROC_HANDLER = 2,
  CLSCTX_LOCAL_SERVER = 4,
  CLSCTX_REMOTE_SERVER = 16,
};
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr Cardinal ERROR_BUFFER_OVERFLOW = 111;

struct COSERVERINFO {
  Cardinal dwReserved1 = 0;
  String pwszName;
  void* pAuthInfo = nullptr;
  Cardinal dwReserved2 = 0;
};

struct MULTI_QI {
  const IID* pIID = nullptr;
  IUnknown* pItf = nullptr;  // a counted reference the caller releases
  HRESULT hr = S_OK;
};

// Counted per thread: each successful OleInitialize needs one OleUninitialize.
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

// A class the activation table creates: returns a new object holding one reference.
using ServerClassFactory = IUnknown* (*)();
void RegisterServerClass(const CLSID& clsid, ServerClassFactory factory);

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, Cardinal context, const IID& iid, void** object);
HRESULT CoCreateInstanceEx(const CLSID& clsid, IUnknown* outer, Cardinal context, COSERVERINFO* server,
                           Cardinal count, MULTI_QI* results);
// No program ids are registered here: every one gives CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(const String& progId, CLSID* clsid);

// This machine's host name up to its first dot, in capitals. `size` holds the buffer's
// length; on success it receives the name's length, when the name and its terminating zero do
// not fit the call fails, `size` receives the length needed and LastActivationError() tells
// ERROR_BUFFER_OVERFLOW.
bool GetComputerNameA(char* buffer, Cardinal* size);
Cardinal LastActivationError();
// Test hook: the host name the above reads ("" restores the system's).
void SetTestHostName(const String& name);

LCID GetUserDefaultLCID();

// The start-up look-up of the extended creation by name ("CoCreateInstanceEx"); null for any
// other name, and while the test switch withholds it.
using CoCreateInstanceExProc = HRESULT (*)(const CLSID&, IUnknown*, Cardinal, COSERVERINFO*, Cardinal, MULTI_QI*);
void* GetOleProcAddress(const String& name);
void SetTestWithholdCoCreateInstanceEx(bool withhold);
