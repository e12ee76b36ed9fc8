// The report-wide dialogs the designer window's menus open (File > Page Setup, File > Print to
// File Setup, Report > Data, Groups, Outline Settings and Find Text Settings, Help > About), each made through the replaceable-dialog registry by its abstract class.
// Both answer false when no dialog is registered or the user cancels; the dialog itself writes
// the report on OK.
//
// The designer's dialogs over report objects live in `report/designer/` (library
// `report_designer`), one file per dialog class, and each is registered by the library's start-up
// as the form of its abstract class in the replaceable-dialog registry
// (`report/foundation/Forms.h`), so the engine's and the designer's openers find it by the abstract
// class and never name it. The abstract classes carry the exchanged values (beside the position
// dialogs' `Values`); a stretchable adds its offsets and stop position to the position dialog's
// values (`TppStretchable::PreparePositionDialog`). The group dialog (`TppGroupDialog`) and the
// print-to-file setup dialog (`TppPrintToFileSetupDialog`) edit copies (`TppGroupOptions`,
// `TppSaveSetting`) and touch the report only on OK, so Cancel leaves it as it was; the group
// dialog makes new groups with their header and footer bands through `ppCreateReportComponent` and
// frees the groups deleted in it, and the print-to-file dialog keeps its settings per band object,
// so two bands with one description do not share them; its save-length edit is enabled only while
// an entry of the selected list is chosen, since the length belongs to that entry. The window's
// File > Print to File Setup and Report > Groups commands open them through
// `ppShowPrintToFileSetupDialog` and `ppShowGroupDialog` (`report/designer/dialogs/ReportDialogOpeners.h`),
// which free the dialog whether it released itself on close or not and answer whether the user
// chose OK. The position, band position and barcode dialogs share their number rows (label, edit,
// arrows) and the arrow step per unit (`report/designer/dialogs/PositionDialog.h`: `TppNumberRow`,
// `ppPositionStep`); they hand their values back through the abstract class's apply event, on Apply
// and on OK. The small property dialogs (`TppGridDialog`, `TppShiftDialog`, `TppDrillDownDialog`,
// `TppFormatDialog`, `TppMemoDialog`, `TppDBCalcDialog`, `TppDBTextDialog`, `TppMailMergeDialog`,
// `TppDataDialog`, `TppCalcTimingDialog`, `TppAboutDialog`) only exchange values with their opener,
// which changes the report object after OK; the DB calc and DB text dialogs share the check of a
// typed reset group (`ppCheckResetGroupCombo`). The DB calc, DB text, shift, drill-down and calc
// timing dialogs are laid out alike, by `ppPlaceLabelledCombo` and `ppPlaceOKCancel`
// (`report/designer/dialogs/ChoiceDialogLayout.h`). The calc timing dialog hands back each side's component
// by its event: the list's choice for the pipeline and group events, the report's detail band for
// traversal, the report for the page, column and report events. The about box shows the project
// version CMake passes as `KOVAR_VERSION`.
//
// The main menu (`DesignerMenus.cpp`) is one table of rows (parent, item name, message number,
// shortcut, command, tag): the menus are built from it and a language change walks the same rows
// for the captions (`LoadMenuCaptions`). File 10 … Help 50 carry GroupIndex for menu merging; the
// outline settings item is inserted at position 12 of Report. The file commands
// (`DesignerWindowFiles.cpp`) go through the report's template: Save turns into Save As for a name
// holding "New Report" or a read-only file (warning 51); Save To File writes the Report in text
// form; Load From File, Save To File and a history click put the template's storage kind, offset,
// file name and name back through a scope guard, also when the load raises, so a damaged file
// leaves the old layout and the old name. Help files are not shipped: the help request hands the
// file "DIrazade.hlp" and the keyphrase to the window layer's help call, which has no viewer. The
// dialog commands, F1's keyphrase and the reload of every text when the Report's language changes
// live in `DesignerWindowDialogs.cpp`; the dialogs are opened through `ReportDialogOpeners.h`, and
// Find Text Settings is offered only when a text search settings dialog is registered.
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
