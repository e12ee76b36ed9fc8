// Each file's share of the data-access design library's start-up and its reverse. Only
// DataDesignStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// LinkDataViewDialog.cpp
void RegisterLinkDataViewDialog();
void UnregisterLinkDataViewDialog();

// JoinTableDialog.cpp
void RegisterJoinTableDialog();
void UnregisterJoinTableDialog();

// DataViewGlyph.cpp: the picture stays registered for the rest of the run.
void RegisterDataViewGlyph();
