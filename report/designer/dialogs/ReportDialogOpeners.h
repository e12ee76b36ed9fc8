// The report-wide dialogs the designer window's menus open (File > Page Setup, File > Print to File
// Setup, Report > Data, Groups, Outline Settings and Find Text Settings, Help > About), each made
// through the replaceable-dialog registry (`report/foundation/Forms.h`) by its abstract class, so
// the designer finds the form the library's start-up registered and never names it. Each answers
// false when no dialog is registered or the user cancels; the dialog itself writes the report on
// OK.
#pragma once

#include "report/foundation/Forms.h"

class TStrings;
class TppCustomReport;

// aReport is the report the designer edits at top level, aCurrentReport the one it shows (the
// top report or a subreport's child report); the dialog speaks aReport's language.
// Frees the dialog whether it released itself on close or not (as `ppShowGroupDialog` does).
bool ppShowPrintToFileSetupDialog(TppCustomReport* aReport, TppCustomReport* aCurrentReport);

// The host's field descriptions and their lookup are handed over when the host has any
// (aFieldDescriptions may be null). After true the caller lays the bands out again.
bool ppShowGroupDialog(TppCustomReport* aReport, TStrings* aFieldDescriptions = nullptr,
                       TppGetBreakDescriptionEvent aOnGetBreakDescription = {});

// The current report's page setup; it speaks the report's language.
bool ppShowPageSetupDialog(TppCustomReport* aReport);

// The report's data pipeline; after true the report holds the choice (a pipeline or none).
bool ppShowDataDialog(TppCustomReport* aReport);

// The outline settings of aReport and the text search settings of its preview, in the language
// of aLanguageReport (the report the designer shows).
bool ppShowOutlineSettingsDialog(TppCustomReport* aReport, TppCustomReport* aLanguageReport);
bool ppShowTextSearchSettingsDialog(TppCustomReport* aReport, TppCustomReport* aLanguageReport);
// Whether a text search settings dialog is registered (the menu offers it only then).
bool ppTextSearchSettingsDialogRegistered();

void ppShowAboutDialog();
