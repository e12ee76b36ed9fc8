// The composite library's start-up: registers the library's classes for the form streams, its
// named pictures, and puts its classes into the foundation's class slots (CompositeClassSlots.h).
// InitializeCompositeLibrary starts the controls' foundation first. The payroll program calls it
// when it starts, and so does every test program of the library; the calls are counted, and
// FinalizeCompositeLibrary undoes the first one's work at the matching last call.
#pragma once

#include <vector>

#include "platform/runtime/ObjectBase.h"

void InitializeCompositeLibrary();
void FinalizeCompositeLibrary();

// What the start-up puts in place: the classes registered for streams and the classes of the
// foundation's slots (null leaves a slot empty).
struct TCompositeStartupClasses {
  std::vector<TClass> Registered;
  TClass GridRichEdit = nullptr;
  TClass GridDateTimePicker = nullptr;
};
// The library's own classes.
TCompositeStartupClasses CompositeLibraryClasses();

// Tests: the next start-up takes Classes instead of the library's own; the start-up counts as
// not run yet. ResetCompositeStartupForTest undoes what the start-up did (registrations and
// slots) and goes back to the library's own classes.
void UseCompositeStartupClassesForTest(const TCompositeStartupClasses& Classes);
void ResetCompositeStartupForTest();
