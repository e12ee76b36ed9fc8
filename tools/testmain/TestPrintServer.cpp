#include "tools/testmain/TestPrintServer.h"

#include <stdlib.h>

namespace {

// Nothing listens on this port: the client gets a refusal at once, as the tests' closed server.
constexpr const char* kClosedServer = "127.0.0.1:1";

}  // namespace

void CloseInheritedPrintServer() {
  setenv("CUPS_SERVER", kClosedServer, 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
}
