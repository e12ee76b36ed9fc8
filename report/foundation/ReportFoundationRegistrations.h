// Each file's share of the report writer's foundation's start-up: what it registers and, where it undoes it, the
// reverse. Only ReportFoundationStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// ArchiveDevice.cpp
void RegisterArchiveDeviceClasses();
void UnregisterArchiveDeviceClasses();

// ArchiveReader.cpp
void RegisterArchiveReaderClasses();
void UnregisterArchiveReaderClasses();

// BackgroundPrintSettings.cpp
void RegisterBackgroundPrintSettingsClasses();
void UnregisterBackgroundPrintSettingsClasses();

// Communicator.cpp
void RegisterCommunicatorRtti();

// ScriptRtti.cpp: the classes of the descriptions the scripting registry starts with.
void RegisterBaseScriptRtti();
void UnregisterBaseScriptRtti();

// DrawBarCode.cpp
void RegisterDrawBarCodeClasses();
void UnregisterDrawBarCodeClasses();

// DrawCommands.cpp
void RegisterDrawCommandClasses();
void UnregisterDrawCommandClasses();

// DrawImage.cpp
void RegisterDrawImageClasses();
void UnregisterDrawImageClasses();

// DrawRichText.cpp
void RegisterDrawRichTextClasses();
void UnregisterDrawRichTextClasses();

// Forms.cpp
void RegisterFormClasses();

// OutlineDrawCommand.cpp
void RegisterOutlineClasses();
void UnregisterOutlineClasses();

// OutlineSettings.cpp
void RegisterOutlineSettingsClasses();
void UnregisterOutlineSettingsClasses();

// OutlineTreeRtti.cpp
void RegisterTreeNodeRtti();

// Page.cpp
void RegisterPageClasses();
void UnregisterPageClasses();

// PreviewFormSettings.cpp
void RegisterPreviewFormSettingsClasses();
void UnregisterPreviewFormSettingsClasses();

// PrinterDevice.cpp
void RegisterPrinterDeviceClasses();
void UnregisterPrinterDeviceClasses();

// PrinterSetup.cpp
void RegisterPrinterSetupRtti();

// Producer.cpp
void RegisterProducerClasses();
void UnregisterProducerClasses();

// ProducerRtti.cpp
void RegisterProducerRtti();

// Relative.cpp
void RegisterRelativeRtti();

// ReportPrinter.cpp
void InstallSharedPrinterHooks();

// ReportTextFileDevice.cpp
void RegisterReportTextFileDeviceClasses();
void UnregisterReportTextFileDeviceClasses();

// RichTextEngine.cpp
void RegisterReportRichEditClasses();

// ScreenDevice.cpp
void RegisterScreenDeviceClasses();
void UnregisterScreenDeviceClasses();

// TextFileDevice.cpp
void RegisterTextFileDeviceClasses();
void UnregisterTextFileDeviceClasses();

// TextSearchSettings.cpp
void RegisterTextSearchSettingsClasses();
void UnregisterTextSearchSettingsClasses();
