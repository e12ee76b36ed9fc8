// Each file's share of the report designer's library's start-up: what it registers and, where it undoes it, the
// reverse. Only DesignerStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// AboutDialog.cpp
void RegisterAboutDialogClasses();
void UnregisterAboutDialogClasses();

// BandPositionDialog.cpp
void RegisterBandPositionDialogClasses();
void UnregisterBandPositionDialogClasses();

// BarCodeDialog.cpp
void RegisterBarCodeDialogClasses();
void UnregisterBarCodeDialogClasses();

// CalcDialog.cpp
void RegisterCalcDialogClasses();
void UnregisterCalcDialogClasses();

// CalcTimingDialog.cpp
void RegisterCalcTimingDialogClasses();
void UnregisterCalcTimingDialogClasses();

// CodeManager.cpp: the code page registered for the designer window, and the scripting
// language's messages ("rwRSL") added to the resource manager
void RegisterCodeManager();
void UnregisterCodeManager();

// CodeToolboxSlot.cpp: every Calc page built from now on holds the code toolbox
void RegisterCodeToolbox();
void UnregisterCodeToolbox();

// DBCalcDialog.cpp
void RegisterDBCalcDialogClasses();
void UnregisterDBCalcDialogClasses();

// DBTextDialog.cpp
void RegisterDBTextDialogClasses();
void UnregisterDBTextDialogClasses();

// DataDialog.cpp
void RegisterDataDialogClasses();
void UnregisterDataDialogClasses();

// DesignerClipboard.cpp (registered once; clipboard formats are never unregistered)
void RegisterDesignerClipboardFormat();

// Designer.cpp: TppDesigner (declared in Designer.h)

// DesignerWindowStartup.cpp: the designer's messages ("rwIDE") added to the resource manager and
// TppDesignerWindow to the class registry
void RegisterDesignerWindow();
void UnregisterDesignerWindow();

// Dock97.cpp
void RegisterDockClasses();
void UnregisterDockClasses();

// DropDownPanel.cpp (the finalization also frees the tear-off hint's timers and window)
void RegisterDropDownPanelClasses();
void UnregisterDropDownPanelClasses();

// PageSettingDialog.cpp
void RegisterPageSettingDialogClasses();
void UnregisterPageSettingDialogClasses();
// OutlineSettingsDialog.cpp
void RegisterOutlineSettingsDialogClasses();
void UnregisterOutlineSettingsDialogClasses();
// CalcOrderDialog.cpp
void RegisterCalcOrderDialogClasses();
void UnregisterCalcOrderDialogClasses();
// DrillDownDialog.cpp
void RegisterDrillDownDialogClasses();
void UnregisterDrillDownDialogClasses();

// FormatDialog.cpp
void RegisterFormatDialogClasses();
void UnregisterFormatDialogClasses();

// GridDialog.cpp
void RegisterGridDialogClasses();
void UnregisterGridDialogClasses();

// GroupDialog.cpp
void RegisterGroupDialogClasses();
void UnregisterGroupDialogClasses();

// MailMergeDialog.cpp
void RegisterMailMergeDialogClasses();
void UnregisterMailMergeDialogClasses();

// MemoDialog.cpp
void RegisterMemoDialogClass();
void UnregisterMemoDialogClass();

// NewDialog.cpp
void RegisterNewDialogClasses();
void UnregisterNewDialogClasses();

// PageSetupDialog.cpp
void RegisterPageSetupDialogClasses();
void UnregisterPageSetupDialogClasses();

// PositionDialog.cpp
void RegisterPositionDialogClasses();
void UnregisterPositionDialogClasses();

// PrintToFileSetupDialog.cpp
void RegisterPrintToFileSetupDialogClasses();
void UnregisterPrintToFileSetupDialogClasses();

// RTFEditor.cpp
void RegisterRTFEditorClasses();
void UnregisterRTFEditorClasses();

// ShiftDialog.cpp
void RegisterShiftDialogClasses();
void UnregisterShiftDialogClasses();

// ToolWindowsStartup.cpp: the report outline and the data tree, for every toolbar manager to make
void RegisterDesignerToolWindows();
void UnregisterDesignerToolWindows();

// ToolbarButton97.cpp
void RegisterToolbarButtonClasses();
void UnregisterToolbarButtonClasses();

// ToolbarButton.cpp: TppToolbar and TppToolbarButton
void RegisterToolbarDesignerClasses();
void UnregisterToolbarDesignerClasses();

// Toolbar97.cpp
void RegisterToolbarClasses();
void UnregisterToolbarClasses();

// ClassPictures.cpp (the resource table has no removal; the pictures stay registered)
void RegisterClassPictures();

// PaletteGlyphs.cpp (stay registered, as the class pictures)
void RegisterPaletteGlyphs();

// ToolbarGlyphs.cpp (stay registered, as the class pictures)
void RegisterToolbarGlyphs();

// WizardGlyphs.cpp (stay registered, as the class pictures)
void RegisterWizardGlyphs();

// ReportWizard.cpp (declared in ReportWizard.h): RegisterReportWizards, UnregisterReportWizards
