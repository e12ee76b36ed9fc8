// The report-wide dialogs the designer window's menus open (File > Print to File Setup,
// Report > Groups), each made through the replaceable-dialog registry by its abstract class.
// Both answer false when no dialog is registered or the user cancels; the dialog itself writes
// the report on OK.
#pragma once

#include "report/foundation/Forms.h"

class TStrings;
class TppCustomReport;

// aReport is the report the designer edits at top level, aCurrentReport the one it shows (the
// top report or a subreport's child report); the dialog speaks aReport's language.
bool ppShowPrintToFileSetupDialog(TppCustomReport* aReport, TppCustomReport* aCurrentReport);

// The host's field descriptions and their lookup are handed over when the host has any
// (aFieldDescriptions may be null). After true the caller lays the bands out again.
bool ppShowGroupDialog(TppCustomReport* aReport, TStrings* aFieldDescriptions = nullptr,
                       TppGetBreakDescriptionEvent aOnGetBreakDescription = {});
