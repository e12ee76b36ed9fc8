// No print server of the user's for the test programs. A server or default printer the
// environment names (CUPS_SERVER, as scripts/cups-test-daemon's start suggests exporting; PRINTER;
// LPDEST) or the machine's own client settings name would give the tests the user's printers, and
// pages measured at their resolution. The tests see no printer unless one starts the private
// daemon itself (platform/gui/tests/PrintTestSupport.h). The benchmarks keep the inherited server:
// theirs is the developer's choice.
#pragma once

// Points the program at a server that does not answer, and forgets the default printer named in
// the environment.
void CloseInheritedPrintServer();
