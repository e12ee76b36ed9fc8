/*
 * Pairs process-wide start-up with shutdown behind one flag, so repeating either call does
 * nothing. A static object runs the shutdown at exit for a process that never asked for it.
 */
#include "office/OfficeLibrary.h"

#include "office/InvokeByDispId.h"
#include "platform/automation/DispatchCallSlot.h"

namespace {

bool gStarted = false;
CoCreateInstanceExProc gCreateEx = nullptr;

void InstalledRoutine(IDispatch* target, DISPID id, Word kind, TVarType resultType, const std::vector<Variant>& args,
                      Variant* result) {
  InvokeByDispId(target, id, kind, resultType, args, result);
}

struct ShutdownAtExit {
  ~ShutdownAtExit() { OfficeLibraryShutdown(); }
} gShutdownAtExit;

}  // namespace

void OfficeLibraryStartup() {
  if (gStarted) return;
  gCreateEx = reinterpret_cast<CoCreateInstanceExProc>(GetOleProcAddress("CoCreateInstanceEx"));
  SetDispatchCallProc(&InstalledRoutine);
  OleInitialize(nullptr);
  gStarted = true;
}

void OfficeLibraryShutdown() {
  if (!gStarted) return;
  // Clears the slot only while it still holds this routine, so one installed by other code since
  // start-up stays in place.
  if (GetDispatchCallProc() == &InstalledRoutine) SetDispatchCallProc(nullptr);
  OleUninitialize();
  gCreateEx = nullptr;
  gStarted = false;
}

bool OfficeLibraryStarted() { return gStarted; }
CoCreateInstanceExProc OfficeCoCreateInstanceEx() { return gCreateEx; }
