// Each file's share of the data-aware controls' foundation's start-up: what it registers and, where it undoes it, the
// reverse. Only ControlsFoundationStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// DBEdit.cpp
void RegisterDBEditClasses();
void UnregisterDBEditClasses();

// DBGrid.cpp
void RegisterDBGridClasses();
void UnregisterDBGridClasses();

// FileNameEdit.cpp
void RegisterFileNameEditClasses();
void UnregisterFileNameEditClasses();

// FilterDataSets.cpp
void RegisterFilterDataSetsClasses();
void UnregisterFilterDataSetsClasses();

// Intl.cpp
void RegisterIntlClasses();
void UnregisterIntlClasses();

// LibraryComponents.cpp
void RegisterLibraryComponentsClasses();
void UnregisterLibraryComponentsClasses();

// MemoDialog.cpp
void RegisterMemoDialog();
void UnregisterMemoDialog();

// QbeDataSet.cpp
void RegisterQbeClasses();
void UnregisterQbeClasses();

// RxSpeedButton.cpp
void RegisterRxSpeedButtonClasses();
void UnregisterRxSpeedButtonClasses();

// TableDataSet.cpp
void RegisterTableClasses();
void UnregisterTableClasses();

// WwSpeedButton.cpp
void RegisterWwSpeedButtonClasses();
void UnregisterWwSpeedButtonClasses();
