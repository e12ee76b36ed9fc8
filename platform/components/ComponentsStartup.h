// The component streams' start-up: InitializeComponentsLibrary registers what the library has
// (the stream form of string lists, which every layout, form and query text with a list of
// lines needs), after the runtime below it; a program calls it before its first stream and
// FinalizeComponentsLibrary at its end. The calls are counted: only the first Initialize
// registers and only the matching last Finalize undoes it.
#pragma once

void InitializeComponentsLibrary();
void FinalizeComponentsLibrary();
