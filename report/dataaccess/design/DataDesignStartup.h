// The data-access design library's start-up and its reverse: the data workspace's dialogs.
// Counted: only the first Initialize registers and only the matching last Finalize undoes it.
#pragma once

void InitializeDataDesignLibrary();
void FinalizeDataDesignLibrary();
