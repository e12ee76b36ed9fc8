// Each file's share of the report engine's start-up: what it registers and, where it undoes it, the
// reverse. Only ReportEngineStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// BarCode.cpp
void RegisterBarCodeRtti();
void UnregisterBarCodeRtti();

// Cache.cpp
void RegisterCacheableRtti();

// Component.cpp
void RegisterComponentRtti();

// DBCalc.cpp
void RegisterDBCalcRtti();

// DBImage.cpp
void RegisterDBImageRtti();

// DBText.cpp
void RegisterDBTextRtti();

// Graphics.cpp
void RegisterGraphicsClasses();

// Image.cpp
void RegisterImageRtti();

// Line.cpp
void RegisterLineRtti();

// Printable.cpp
void RegisterPrintableRtti();

// RichTextRtti.cpp
void RegisterRichTextRtti();

// Shape.cpp
void RegisterShapeRtti();

// StretchableRtti.cpp
void RegisterStretchableRtti();

// SubReportRtti.cpp
void RegisterSubReportRtti();

// SystemVariable.cpp
void RegisterSystemVariableRtti();

// Text.cpp
void RegisterTextRtti();

// Variable.cpp
void RegisterVariableRtti();
