// The data-aware controls' foundation's start-up: InitializeControlsFoundationLibrary registers what the library has (classes for
// the streams, descriptions, dialogs, devices, hooks), after the libraries below it; a program
// calls it before its first use of the library and FinalizeControlsFoundationLibrary at its end. The calls
// are counted: only the first Initialize registers and only the matching last Finalize undoes it.
#pragma once

void InitializeControlsFoundationLibrary();
void FinalizeControlsFoundationLibrary();
