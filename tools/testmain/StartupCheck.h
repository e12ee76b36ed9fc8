// The one check every start-up test program makes of its library's routines: each name is
// absent before the start-up, present after two Initialize calls and still after the first of
// two Finalize calls, and gone after the last one where that Finalize takes it back. A name no
// Finalize takes back is checked absent in a fresh run of the program (a child process), since
// an earlier test of the same program may have started the library.
#pragma once

#include <span>

struct StartupRegistration {
  bool (*found)(const char* name);  // how the registry in question is asked
  const char* name;
  bool undone;  // whether the last Finalize takes it back
};

void ExpectStartupRegistersOnce(void (*initialize)(), void (*finalize)(),
                                std::span<const StartupRegistration> registrations);
