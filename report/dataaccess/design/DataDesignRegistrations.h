// Each file's share of the data-access design library's start-up and its reverse. Only
// DataDesignStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// LinkDataViewDialog.cpp
void RegisterLinkDataViewDialog();
void UnregisterLinkDataViewDialog();

// JoinTableDialog.cpp
void RegisterJoinTableDialog();
void UnregisterJoinTableDialog();

// QueryWizard.cpp: the wizard by name and as a data wizard, before the designer.
void RegisterQueryWizard();
void UnregisterQueryWizard();
// QueryWizardGlyphs.cpp: the pictures stay registered for the rest of the run.
void RegisterQueryWizardGlyphs();

// QueryDesigner.cpp: the designer's class by name, and the designer as a data wizard.
void RegisterQueryDesigner();
void UnregisterQueryDesigner();
// DataViewGlyph.cpp: the picture stays registered for the rest of the run.
void RegisterDataViewGlyph();
// DataViewToolGlyphs.cpp: the pictures stay registered for the rest of the run.
void RegisterDataViewToolGlyphs();
