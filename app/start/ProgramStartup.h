// The program's start: every library a user reaches from the program, started in the order
// their start-up routines need, and the program's own registrations (ProgramRegistrations.h);
// the stop undoes it all in reverse. The program and its tests both call these, so they start
// the same thing. The calls are counted: the first start does the work and the matching last
// stop undoes it, from any thread.
#pragma once

void StartPayrollProgram();
void StopPayrollProgram();

// Called first by the program: a write past the process's file-size limit (ulimit -f) then
// fails with "File too large" and takes the road of every failed write, its message and its
// old file kept, instead of the limit's signal ending the program without a word.
void IgnoreFileSizeSignal();
