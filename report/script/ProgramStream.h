// The stored form of a code module's programs (its binary property "ProgramStream"): program
// records in the component stream's value encoding, then one end-of-list byte. A record is a
// list holding the program's class name as a string and its stored published properties. Only
// source text travels; nothing compiled does.
#pragma once

#include <functional>
#include <vector>

#include "platform/runtime/Streams.h"

class TraProgram;

// Writes a record for each program, in the order given, and the final 0.
void raWriteProgramStream(const std::vector<TraProgram*>& aPrograms, TStream& aStream);

// Reads records until the final 0, handing each program to aAccept, which takes it or raises;
// a program it refuses is freed and its message raised as EReadError. An integer value before
// a record is skipped; "TraOnCalcEventHandler" reads as an event handler. Anything else the
// stream cannot hold (an unknown class name, a wrong value type, a truncated or garbled
// stream) raises EReadError; the programs accepted before stay with their taker.
void raReadProgramStream(TStream& aStream, const std::function<void(TraProgram*)>& aAccept);
