// The objects scripts constructed without an owner: the only ones a script may free. Each is
// listed under a serial number (never reused) and the program that made it, process-wide
// behind a lock, since reports are produced on other threads than the one that shows them.
// An object value holding such an object keeps its serial and reads no object once the
// object is gone; the objects a program made and never freed are freed with the program.
#pragma once

#include <cstdint>

#include "platform/runtime/ObjectBase.h"

class TraProgram;

// Lists a new object; answers its serial.
std::uint64_t raRegisterScriptObject(TObject* aObject, const TraProgram* aMaker);
// The serial of a listed object, 0 for any other.
std::uint64_t raScriptObjectSerial(const TObject* aObject);
// Frees a listed object and answers true; false (nothing freed) for any other object.
bool raFreeScriptObject(TObject* aObject);
// Frees what the program made and did not free.
void raFreeScriptObjectsOf(const TraProgram* aMaker);
