// The report designer's library's start-up: InitializeDesignerLibrary registers what the library has (classes for
// the streams, descriptions, dialogs, devices, hooks), after the libraries below it; a program
// calls it before its first use of the library and FinalizeDesignerLibrary at its end. The calls
// are counted: only the first Initialize registers and only the matching last Finalize undoes it.
#pragma once

void InitializeDesignerLibrary();
void FinalizeDesignerLibrary();
