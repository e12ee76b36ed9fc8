// The program's start: every library a user reaches from the program, started in the order
// their start-up routines need, and the program's own registrations for them; the stop undoes
// it all in reverse. The program and its tests both call these, so they start the same thing.
#pragma once

void StartPayrollProgram();
void StopPayrollProgram();
